#pragma once
// The world art's pen: draws in a footprint's own frame (u across, w along, -1 to 1), so one
// drawing serves any size and heading. For the world art's own files.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "app/screen/art/world_art.hpp"
#include "app/screen/art/world_view.hpp"
#include "app/screen/draw_commands.hpp"

namespace screen::art {

inline constexpr float kTau = 6.28318530718f;

inline engine::Color rgb(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
inline engine::Color alpha(engine::Color c, float a) { return {c.r, c.g, c.b, a}; }
inline constexpr engine::Color kNone{0, 0, 0, 0};
inline float fract(float x) { return x - std::floor(x); }

/// Draws in a footprint's frame: u across, w along, -1 to 1 over the footprint.
class Pen {
 public:
  Pen(DrawList& out, const WorldView& v, const engine::GameObject& o, const Footprint& f)
      : out_(out), v_(v), o_(&o), f_(f) {}

  engine::Vec3 at(float u, float w) const { return f_.centre + f_.ax * u + f_.az * w; }
  Point px(float u, float w) const { return v_.to_screen(at(u, w)); }

  void quad(float u0, float u1, float w0, float w1, engine::Color fill, engine::Color edge = kNone) {
    poly({{u0, w1}, {u1, w1}, {u1, w0}, {u0, w0}}, fill, edge);
  }
  void poly(std::initializer_list<std::pair<float, float>> uw, engine::Color fill, engine::Color edge = kNone) {
    DrawCommand& c = out_.add(DrawKind::Polygon, Layer::World, o_);
    std::uint8_t n = 0;
    for (const auto& [u, w] : uw) {
      if (n == c.points.size()) break;
      c.points[n++] = px(u, w);
    }
    c.count = n;
    c.fill = fill;
    c.outline = edge;
  }
  /// An ellipse of half-axes ru, rw (footprint units) round (u, w), as an octagon.
  void oval(float u, float w, float ru, float rw, engine::Color fill, engine::Color edge = kNone) {
    DrawCommand& c = out_.add(DrawKind::Polygon, Layer::World, o_);
    for (std::uint8_t i = 0; i < 8; ++i) {
      const float a = kTau * (static_cast<float>(i) + 0.5f) / 8;
      c.points[i] = px(u + std::cos(a) * ru, w + std::sin(a) * rw);
    }
    c.count = 8;
    c.fill = fill;
    c.outline = edge;
  }
  /// A circle of `metres` radius round (u, w).
  void disc(float u, float w, float metres, engine::Color fill, engine::Color edge = kNone) {
    DrawCommand& c = out_.add(DrawKind::Circle, Layer::World, o_);
    c.centre = px(u, w);
    c.radius = metres * v_.scale;
    c.fill = fill;
    c.outline = edge;
  }
  /// A pen for a footprint of its own, on the same object.
  Pen inner(const Footprint& f) const { return Pen(out_, v_, *o_, f); }
  /// Length of the footprint across and along, in metres.
  float width() const { return 2 * f_.ax.length(); }
  float length() const { return 2 * f_.az.length(); }

 private:
  DrawList& out_;
  const WorldView& v_;
  const engine::GameObject* o_;
  Footprint f_;
};

}  // namespace screen::art
