#pragma once
// Plain shapes, as the scene's components give them: a Renderer's mesh on the ground, stripes,
// particles, texts, the target markers, and the 2D toggles and sliders.

#include <array>
#include <string>

#include "app/screen/art/world_art.hpp"
#include "app/screen/art/world_view.hpp"
#include "app/screen/draw_commands.hpp"

namespace engine {
class GameObject;
class ParticleSystem;
class Renderer;
class Slider;
class TargetMarkers;
class Toggle;
}  // namespace engine

namespace screen::art {

/// The colour of the material a renderer shows (none: the default colour).
engine::Color first_material(const engine::Renderer& r);
/// The x of the shown material's texture offset (stripes slide by it).
float texture_offset_x(const engine::Renderer& r);

/// A renderer's shape over footprint `f` on the ground; a `body` (a cart) also shows its front.
void paint_shape(DrawList& out, const WorldView& v, const engine::GameObject& o, const engine::Renderer& r,
                 const Footprint& f, bool body);
/// A Stripes shape inside the convex quad of the first four `corners` (in winding order: top-left, top-right,
/// bottom-right, bottom-left): bands across its width, shifted by the texture offset's x.
void paint_stripes(DrawList& out, Layer layer, const engine::GameObject& o, const std::array<Point, 8>& corners,
                   engine::Color color, float offset);
/// A playing particle system: specks that fly out from `centre` up to `reach` pixels and fade,
/// each on its own repeating path, so the effect moves from frame to frame.
void paint_particles(DrawList& out, Layer layer, const engine::GameObject& o, const engine::ParticleSystem& ps,
                     Point centre, float reach);
/// A text `height` pixels high centred on `centre`, outlined to read on any background;
/// nothing when it is empty, too small or clear.
void paint_text(DrawList& out, Layer layer, const engine::GameObject& o, const std::string& text, Point centre,
                float height, engine::Color color);
/// The markers' targets: a pin over each one in view, a pointer with its distance on the
/// screen's edge towards each one out of it.
void paint_markers(DrawList& out, Layer layer, const WorldView& v, const engine::TargetMarkers& markers);
/// A toggle: a switch under its label, lit when on. Else the slider: its track over the
/// object's rect, filled up to its value, with a knob. Gives where a press or a drag lands.
ControlRegion paint_control(DrawList& out, const engine::GameObject& o, engine::Toggle* toggle,
                            engine::Slider* slider, Point c, Rect rect, float ppu);

}  // namespace screen::art
