#pragma once
// The look every screen around the driving shares: colours taken from the farm seen from
// above, one button (a drawn face with an icon and a label, pressed and focused), panel
// frames and the sizes of titles and body texts. Drawn as draw commands, so any painter
// shows the same.

#include <string_view>

#include "app/screen/draw_commands.hpp"

namespace engine {
class GameObject;
}

namespace screen::art {

/// The farm's colours (the world art's grass, soil, roads, barns and water).
namespace palette {
inline constexpr engine::Color kGrass{0.45f, 0.62f, 0.30f, 1};
inline constexpr engine::Color kMeadow{0.52f, 0.70f, 0.33f, 1};
inline constexpr engine::Color kSoil{0.55f, 0.40f, 0.24f, 1};
inline constexpr engine::Color kCrops{0.74f, 0.70f, 0.30f, 1};
inline constexpr engine::Color kRoad{0.76f, 0.62f, 0.42f, 1};
inline constexpr engine::Color kWood{0.56f, 0.38f, 0.20f, 1};
inline constexpr engine::Color kBarn{0.70f, 0.18f, 0.14f, 1};
inline constexpr engine::Color kWater{0.22f, 0.47f, 0.78f, 1};
inline constexpr engine::Color kStraw{0.93f, 0.80f, 0.42f, 1};
inline constexpr engine::Color kCream{0.98f, 0.94f, 0.84f, 1};
inline constexpr engine::Color kSky{0.60f, 0.80f, 0.95f, 1};
/// Text and outlines on light faces: a dark brown, softer than black.
inline constexpr engine::Color kInk{0.24f, 0.15f, 0.08f, 1};
inline constexpr engine::Color kGold{0.98f, 0.78f, 0.18f, 1};
inline constexpr engine::Color kSilver{0.78f, 0.80f, 0.84f, 1};
inline constexpr engine::Color kBronze{0.80f, 0.50f, 0.25f, 1};
}  // namespace palette

/// Colour helpers shared by the art files.
engine::Color shade(engine::Color c, float k);
engine::Color lighten(engine::Color c, float k);
engine::Color with_alpha(engine::Color c, float a);
float luminance(engine::Color c);

/// Text heights on a screen `screen_h` pixels high (the 2D layers' height).
float title_px(float screen_h);
float body_px(float screen_h);
/// Labels at least this high (in the 2D layer's units) are titles, set in the display font.
inline constexpr float kTitleLabelSize = 0.55f;

/// A button's look now.
struct ButtonState {
  bool pressed = false;  ///< held down: the face sinks onto its shadow
  bool focused = false;  ///< the keyboard's choice: a bright rim
};

/// A button's parts over its face `face`: the icon's square at the left (empty without an
/// icon), the label's box, and the corner kept free for a key tag (top right, outside the
/// label's box).
struct ButtonLayout {
  Rect icon{};
  Rect label{};
  Rect tag{};
};
ButtonLayout button_layout(Rect face, bool has_icon);

/// The face colour a button of sprite colour `c` is drawn in: a plain white or grey sprite
/// takes the farm's straw, a coloured one keeps its hue.
engine::Color button_face_color(engine::Color c);
/// The colour of a label over a face of colour `face`.
engine::Color label_color(engine::Color face);
/// The outline round that label's glyphs (faint: the face behind it is plain).
engine::Color label_outline(engine::Color face);

/// The eight corners of `r` with its corners cut by `cut` pixels (the rounded look of faces
/// and frames), in winding order.
void chamfered(DrawCommand& c, Rect r, float cut);

/// A button's face over `r`: a shadow, the face (its first command covers `r` in `face`'s
/// colour), a lit top band and a rim; sunk while pressed, a bright rim while focused.
void paint_button_face(DrawList& out, const engine::GameObject& o, Rect r, engine::Color face,
                       ButtonState state);
/// A panel's frame over `r`: a wooden rim round a face of `fill` (its first command covers `r`).
void paint_panel(DrawList& out, const engine::GameObject& o, Rect r, engine::Color fill);

/// True when a button's sprite named `sprite` shows an icon beside its label.
bool has_button_icon(std::string_view sprite);

}  // namespace screen::art
