#pragma once
// What every painter shares: colour arithmetic and the corners of quads and rects.

#include <cstddef>

#include "app/screen/art/world_view.hpp"
#include "app/screen/draw_commands.hpp"
#include "platform/math.hpp"

namespace screen::art {

/// Darker by `k` (0 black, 1 as it is).
inline engine::Color shade(engine::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
/// Lighter by `k` (0 as it is, 1 white).
inline engine::Color lift(engine::Color c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
inline engine::Color times(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
inline engine::Color opaque(engine::Color c) { return {c.r, c.g, c.b, 1}; }
inline float luminance(engine::Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
/// Black behind light text, white behind dark text, so text reads on any background.
inline engine::Color contrast(engine::Color c) {
  return luminance(c) > 0.5f ? engine::Color{0, 0, 0, c.a * 0.85f} : engine::Color{1, 1, 1, c.a * 0.85f};
}

/// On the ground: `v` without its height.
inline engine::Vec3 flat(engine::Vec3 v) { return {v.x, 0, v.z}; }

/// The quad of corners (u, w) in [u0, u1] x [w0, w1] along the two half-extent axes round
/// `centre`, in winding order.
inline void set_quad(DrawCommand& c, const WorldView& v, engine::Vec3 centre, engine::Vec3 ax, engine::Vec3 az,
                     float u0, float u1, float w0, float w1) {
  const float us[4] = {u0, u1, u1, u0};
  const float ws[4] = {w1, w1, w0, w0};
  for (std::size_t i = 0; i < 4; ++i) c.points[i] = v.to_screen(centre + ax * us[i] + az * ws[i]);
  c.count = 4;
}

inline void set_rect(DrawCommand& c, Rect r) {
  c.points = {Point{r.x, r.y}, Point{r.x + r.w, r.y}, Point{r.x + r.w, r.y + r.h}, Point{r.x, r.y + r.h}};
  c.count = 4;
}

}  // namespace screen::art
