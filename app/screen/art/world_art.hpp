#pragma once
// The farm's look: ground areas, roads, props, carts and checkpoint gates as draw commands,
// drawn in code for this game. Everything is laid out in a footprint's own frame (u across,
// w along its forward, both -1 to 1), so one drawing serves any size and heading.

#include <string_view>

#include "app/screen/art/world_view.hpp"
#include "app/screen/draw_commands.hpp"
#include "platform/map.hpp"

namespace engine {
class GameObject;
}

namespace screen::art {

/// A rectangle on the ground: its centre and its two half-extent axes (world units).
struct Footprint {
  engine::Vec3 centre{};
  engine::Vec3 ax{0.5f, 0, 0};  ///< Half the width, along the object's right.
  engine::Vec3 az{0, 0, 0.5f};  ///< Half the length, along the object's forward.
  float reach() const { return ax.length() + az.length(); }
};

/// What moves: the distance rolled (turns wheels and legs) and the ground speed (dust).
struct Motion {
  float rolled = 0;
  float speed = 0;
};

/// The colour a ground area of `kind` is drawn in.
engine::Color ground_color(engine::GroundKind kind);
/// The colour of the surface of a road of `kind`.
engine::Color road_color(engine::RoadKind kind);

void paint_ground(DrawList& out, const WorldView& v, const engine::GameObject& o,
                  const engine::GroundArea& g);
/// Roads draw in two passes, every verge of an order before any surface, so crossings read
/// as one surface.
enum class RoadPass : std::uint8_t { Verge, Surface };
void paint_road(DrawList& out, const WorldView& v, const engine::GameObject& o,
                const engine::RoadLine& r, RoadPass pass);
/// A prop of `kind` over footprint `f`; `base` (alpha 0: the kind's own) tints it.
void paint_prop(DrawList& out, const WorldView& v, const engine::GameObject& o,
                engine::PropKind kind, const Footprint& f, engine::Color base, Motion motion,
                int horses);
/// A checkpoint: its zone in `zone` colour, a chequered line across it and a flag post each side.
void paint_gate(DrawList& out, const WorldView& v, const engine::GameObject& o, const Footprint& f,
                engine::Color zone);

/// The start panel's picture of a level's task over `r`: the cart on a road, `gates` gates
/// ahead, `rivals` rival carts beside it, a clock.
void paint_goal_picture(DrawList& out, const engine::GameObject& o, Rect r, int gates, int rivals);

/// The picture of a 2D sprite the game names ("pause", "camera", "home", "video"), drawn
/// over `r` on `o`; false when the name has no picture here.
bool paint_icon(DrawList& out, const engine::GameObject& o, std::string_view sprite, Rect r);

}  // namespace screen::art
