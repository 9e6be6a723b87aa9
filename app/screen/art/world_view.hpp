#pragma once
// The world seen from straight above: ground points to screen pixels.

#include "app/screen/draw_commands.hpp"
#include "platform/math.hpp"

namespace screen {

struct WorldView {
  engine::Vec3 centre{};
  engine::Vec3 right{1, 0, 0};  // screen right, on the ground
  engine::Vec3 ahead{0, 0, 1};  // screen up, on the ground
  float scale = 30;             // pixels per world unit
  float cx = 0, cy = 0;
  float width = 0, height = 0;

  Point to_screen(engine::Vec3 w) const {
    const engine::Vec3 d = w - centre;
    return {cx + (d.x * right.x + d.z * right.z) * scale,
            cy - (d.x * ahead.x + d.z * ahead.z) * scale};
  }
  /// False when a ground circle of `radius` round `w` is wholly off screen.
  bool may_see(engine::Vec3 w, float radius) const {
    const Point p = to_screen(w);
    const float r = radius * scale;
    return p.x + r >= 0 && p.y + r >= 0 && p.x - r <= width && p.y - r <= height;
  }
};

}  // namespace screen
