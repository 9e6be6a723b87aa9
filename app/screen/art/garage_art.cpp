/*
 * Builds pictures out of flat polygons and circles laid over a sprite's rect, all on the overlay
 * layer. The entry point at the end matches the sprite's name and hands a Brush to one painter,
 * which works mainly in unit coordinates while the Brush turns them into pixels and appends the
 * draw commands. Later commands cover earlier ones, so the order of calls inside a painter is its
 * layering and can't be shuffled freely. Positions stretch with the rect, but radii and stroke
 * widths are given in pixels, so painters derive those from sx() and sy().
 */
#include "app/screen/art/garage_art.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/screen/art/style.hpp"

namespace screen::art {

using engine::Color;

namespace {

constexpr float kPi = 3.14159265f;

// Unit space over the rect: x -1 (left) to 1 (right), y -1 (top) to 1 (bottom).
class Brush {
 public:
  // Holds a reference to the list and a pointer to the object, so a Brush must not outlive either;
  // it is made on the stack for one sprite.
  Brush(DrawList& out, const engine::GameObject& o, Rect r) : out_(out), o_(&o), r_(r) {}
  // Each axis scales on its own: over a rect at x 100, 200 wide, unit x of -1, 0 and 1 gives 100,
  // 200 and 300. Values beyond 1 land outside the rect.
  Point p(float x, float y) const { return {r_.x + (x + 1) * r_.w / 2, r_.y + (y + 1) * r_.h / 2}; }
  // Pixels per unit along each axis, for sizes that must not stretch with the rect.
  float sx() const { return r_.w / 2; }
  float sy() const { return r_.h / 2; }

  // Returns the command so a caller can finish it. With an empty list the count stays 0, and sun()
  // and sails() then write pixel points and the count themselves.
  DrawCommand& poly(std::initializer_list<Point> pts, Color fill, Color edge = {0, 0, 0, 0}) {
    DrawCommand& c = out_.add(DrawKind::Polygon, Layer::Overlay, o_);
    std::size_t i = 0;
    for (Point q : pts) {
      // Points past the eighth are dropped, which keeps the index within 0 to 7.
      if (i == 8) break;
      c.points[i++] = p(q.x, q.y);
    }
    c.count = static_cast<std::uint8_t>(i);
    c.fill = fill;
    c.outline = edge;
    return c;
  }
  void box(float x0, float y0, float x1, float y1, Color fill, Color edge = {0, 0, 0, 0}) {
    poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, fill, edge);
  }
  /// A circle of radius `r` pixels at unit point (x, y).
  void disc(float x, float y, float r, Color fill, Color edge = {0, 0, 0, 0}) {
    DrawCommand& c = out_.add(DrawKind::Circle, Layer::Overlay, o_);
    c.centre = p(x, y);
    c.radius = r;
    c.fill = fill;
    c.outline = edge;
  }
  /// A stroke between two unit points, `w` pixels wide.
  void bar(float x0, float y0, float x1, float y1, float w, Color fill) {
    // The ends go to pixels before the normal is taken: in a rect that isn't square, a right angle
    // in unit space would come out skewed.
    const Point a = p(x0, y0), b = p(x1, y1);
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    // A stroke this short has no usable direction, and dividing by its length would blow up.
    if (len < 1e-3f) return;
    // Half the width to each side along the normal. From (0, 0) to (10, 0) with w 4 the offset is
    // (0, 2), so the corners lie at y 2 and -2.
    const float nx = -dy / len * w / 2, ny = dx / len * w / 2;
    DrawCommand& c = out_.add(DrawKind::Polygon, Layer::Overlay, o_);
    c.points = {Point{a.x + nx, a.y + ny}, Point{b.x + nx, b.y + ny}, Point{b.x - nx, b.y - ny},
                Point{a.x - nx, a.y - ny}};
    c.count = 4;
    c.fill = fill;
  }

 private:
  DrawList& out_;
  const engine::GameObject* o_;
  Rect r_;
};

void sun(Brush& b, Color c) {
  // The shorter half side keeps the sun round and inside a rect that isn't square.
  const float r = std::min(b.sx(), b.sy());
  const Point mid = b.p(0, 0);
  // The disc first (its bounds are the sun's), then rays round it and a glow inside.
  b.disc(0, 0, r * 0.62f, c);
  // Ten rays, 36 degrees apart. Each has its tip at r and its base corners at 0.68 r, 0.16 radians
  // to either side, which leaves a thin gap outside the 0.62 r disc.
  for (int i = 0; i < 10; ++i) {
    const float a = static_cast<float>(i) * kPi / 5;
    const float ca = std::cos(a), sa = std::sin(a), cn = std::cos(a + 0.16f), sn = std::sin(a + 0.16f);
    const float cp = std::cos(a - 0.16f), sp = std::sin(a - 0.16f);
    DrawCommand& ray = b.poly({}, with_alpha(lighten(c, 0.15f), c.a));
    // These points are already pixels, so they bypass p(), and the count has to be set by hand.
    ray.points = {Point{mid.x + ca * r, mid.y + sa * r}, Point{mid.x + cn * r * 0.68f, mid.y + sn * r * 0.68f},
                  Point{mid.x + cp * r * 0.68f, mid.y + sp * r * 0.68f}};
    ray.count = 3;
  }
  b.disc(0, 0, r * 0.5f, with_alpha(lighten(c, 0.35f), c.a));
}

void cloud(Brush& b, Color c) {
  // Puff radii follow the height alone, so a wider rect spreads the puffs instead of swelling
  // them. The left puff, at y 0.35 with radius 0.42, ends at 0.77, about level with the box's
  // bottom at 0.75.
  const float h = b.sy();
  // A flat-bottomed heap of puffs.
  b.box(-0.8f, 0.1f, 0.8f, 0.75f, c);
  b.disc(-0.6f, 0.35f, h * 0.42f, c);
  b.disc(0.62f, 0.38f, h * 0.38f, c);
  b.disc(-0.22f, -0.05f, h * 0.72f, c);
  b.disc(0.28f, 0.05f, h * 0.6f, c);
  // Painted last, so the shaded underside runs across the puffs as well as the box.
  b.box(-0.7f, 0.55f, 0.7f, 0.75f, with_alpha(shade(c, 0.9f), c.a));
}

void tower(Brush& b, Color c) {
  const Color edge = with_alpha(shade(c, 0.6f), c.a);
  // A tapering stone tower with a door, a window and a cap.
  b.poly({{-0.55f, -0.78f}, {0.55f, -0.78f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}, c, edge);
  b.box(-0.3f, 0.72f, 0.3f, 1.0f, palette::kWood);
  // The radius is the same pixel length as half the door's width, so the arch meets the door's
  // sides whatever the rect's shape.
  b.disc(0, 0.72f, b.sx() * 0.3f, palette::kWood);
  b.box(-0.22f, -0.05f, 0.22f, 0.12f, with_alpha(palette::kInk, 0.7f));
  // The cap's base at -0.74 reaches just below the wall's top at -0.78 and hides the join.
  b.poly({{-0.8f, -0.74f}, {0, -1.0f}, {0.8f, -0.74f}}, palette::kBarn, with_alpha(shade(palette::kBarn, 0.6f), 1));
}

void sails(Brush& b, Color c) {
  // Four lattice sails on a hub; the sprite is one sail's span, the others cross it.
  const float len = b.sx();
  // The whole height of the rect, while the length is half its width; the upright sails therefore
  // reach above and below a flat rect.
  const float wide = b.sy() * 2;  // a sail's width in pixels
  const Point mid = b.p(0, 0);
  const Color cloth = with_alpha(palette::kCream, 0.92f * c.a);
  for (int i = 0; i < 4; ++i) {
    // Quarter turns from pointing right. The across direction turns with the arm, so the cloth
    // hangs on the same side of each sail.
    const float a = static_cast<float>(i) * kPi / 2;
    const float ux = std::cos(a), uy = std::sin(a), nx = -uy, ny = ux;
    // Pixel position measured from the hub: so far out along the arm, so far sideways from its
    // middle line.
    auto at = [&](float along, float across) {
      return Point{mid.x + ux * along + nx * across, mid.y + uy * along + ny * across};
    };
    DrawCommand& arm = b.poly({}, c);
    arm.points = {at(0, -wide * 0.12f), at(len, -wide * 0.12f), at(len, wide * 0.12f), at(0, wide * 0.12f)};
    arm.count = 4;
    DrawCommand& sail = b.poly({}, cloth, with_alpha(shade(c, 0.7f), c.a));
    // The cloth starts where the arm's edge ends, at 0.12 of the width, and widens from 0.75 near
    // the hub to 0.95 at the tip.
    sail.points = {at(len * 0.22f, wide * 0.12f), at(len * 0.98f, wide * 0.12f), at(len * 0.98f, wide * 0.95f),
                   at(len * 0.22f, wide * 0.75f)};
    sail.count = 4;
    // Two rungs, each 2 pixels thick, laid over the cloth.
    for (float t : {0.45f, 0.7f}) {
      DrawCommand& rung = b.poly({}, c);
      rung.points = {at(len * t - 1, wide * 0.12f), at(len * t + 1, wide * 0.12f), at(len * t + 1, wide * 0.9f),
                     at(len * t - 1, wide * 0.9f)};
      rung.count = 4;
    }
  }
  // Last, so the hub covers the inner ends of the four arms.
  b.disc(0, 0, wide * 0.3f, shade(c, 0.8f));
}

void barn(Brush& b, Color paint) {
  const Color dark = shade(paint, 0.7f), trim = palette::kCream;
  // The wall, the gable roof, the big doors with their white cross-braces, a hay loft.
  b.box(-0.9f, -0.2f, 0.9f, 1.0f, paint, with_alpha(palette::kInk, 0.8f));
  // The eaves at -0.15 overlap the wall's top at -0.2, so the roof must follow the wall to hide
  // that edge.
  b.poly({{-1.0f, -0.15f}, {-0.55f, -0.75f}, {0, -1.0f}, {0.55f, -0.75f}, {1.0f, -0.15f}}, dark,
         with_alpha(palette::kInk, 0.8f));
  b.box(-0.42f, 0.25f, 0.42f, 1.0f, dark, trim);
  // The braces thin out with the barn but stop at 2 pixels, which is reached when the rect is 80
  // pixels wide.
  b.bar(-0.42f, 0.25f, 0.42f, 1.0f, std::max(2.0f, b.sx() * 0.05f), trim);
  b.bar(0.42f, 0.25f, -0.42f, 1.0f, std::max(2.0f, b.sx() * 0.05f), trim);
  b.box(-0.18f, -0.55f, 0.18f, -0.25f, palette::kStraw, trim);
}

void crack(Brush& b, Color c) {
  // A split in a board: a faint shadow over the whole crack (what a finger aims at), then a
  // jagged dark line along it with a few splinters off it.
  b.box(-1, -0.6f, 1, 0.6f, with_alpha(c, 0.18f * c.a));
  const float w = std::max(2.0f, b.sy() * 0.5f);
  static constexpr float kPath[][2] = {{-1.0f, 0.1f},  {-0.7f, -0.35f}, {-0.45f, 0.25f}, {-0.15f, -0.3f},
                                       {0.1f, 0.35f},  {0.35f, -0.2f},  {0.6f, 0.3f},    {0.85f, -0.25f},
                                       {1.0f, 0.05f}};
  for (std::size_t i = 0; i + 1 < std::size(kPath); ++i) {
    // Thickest in the middle, thin at both ends: strokes 3 and 4 get 0.9 of the width, strokes 0
    // and 7 get 0.3.
    const float taper = 1.0f - std::fabs(static_cast<float>(i) - 3.5f) / 5.0f;
    b.bar(kPath[i][0], kPath[i][1], kPath[i + 1][0], kPath[i + 1][1], w * taper, c);
  }
  // The splinters start at corners of kPath; if the path is moved, their first points must move
  // too.
  b.bar(-0.15f, -0.3f, -0.25f, -0.9f, w * 0.5f, c);
  b.bar(0.35f, -0.2f, 0.5f, -0.85f, w * 0.45f, c);
  b.bar(0.1f, 0.35f, 0.0f, 0.95f, w * 0.4f, c);
}

void hammer_head(Brush& b, Color steel) {
  const Color dark = shade(steel, 0.65f), light = lighten(steel, 0.45f);
  // Cutting the corners takes eight points, the limit of what poly() keeps.
  b.poly({{-0.95f, -0.8f}, {0.95f, -0.8f}, {1.0f, -0.6f}, {1.0f, 0.6f}, {0.95f, 0.8f}, {-0.95f, 0.8f},
          {-1.0f, 0.6f}, {-1.0f, -0.6f}},
         steel, with_alpha(palette::kInk, 0.9f));
  b.box(-1.0f, -0.55f, -0.78f, 0.55f, dark);  // the striking face
  b.box(0.78f, -0.45f, 1.0f, 0.45f, dark);
  b.box(-0.7f, -0.6f, 0.7f, -0.3f, light);
  b.box(-0.15f, 0.55f, 0.15f, 0.8f, shade(palette::kWood, 0.8f));  // the handle's end in its eye
}

void handle(Brush& b, Color wood) {
  b.box(-0.9f, -1.0f, 0.9f, 1.0f, wood, with_alpha(palette::kInk, 0.8f));
  b.box(-0.9f, 0.35f, 0.9f, 1.0f, shade(palette::kBarn, 0.8f));  // the grip
  // Grain lines of fixed pixel width, ending above the grip.
  b.bar(-0.3f, -0.9f, -0.3f, 0.3f, 1.5f, shade(wood, 0.75f));
  b.bar(0.35f, -0.7f, 0.35f, 0.2f, 1.2f, shade(wood, 0.8f));
}

}  // namespace

// Names must match exactly. An unknown name adds nothing to the list, since making the Brush draws
// nothing.
bool paint_garage_sprite(DrawList& out, const engine::GameObject& o, std::string_view name, Rect r, Color color,
                         Color tint) {
  Brush b(out, o, r);
  if (name == "sun") {
    sun(b, color);
  } else if (name == "cloud") {
    cloud(b, color);
  } else if (name == "tower") {
    tower(b, color);
  } else if (name == "blades") {
    sails(b, color);
  } else if (name == "barn") {
    // The barn is the one picture that takes the tint; the others ignore it.
    barn(b, tint.a > 0 ? tint : color);
  } else if (name == "crack") {
    crack(b, color);
  } else if (name == "hammer") {
    hammer_head(b, color);
  } else if (name == "handle") {
    handle(b, color);
  } else {
    return false;
  }
  return true;
}

}  // namespace screen::art
