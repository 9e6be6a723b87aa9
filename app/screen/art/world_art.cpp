/*
 * Paints the farm from above as draw commands: ground areas, roads, gates, the small goal picture
 * and a few button icons. The world painters turn an object's placement into a Footprint, drop it
 * when the view can't see it, and then draw through a Pen whose coordinates run from -1 to 1
 * across (u) and along (w) the footprint. The goal picture and the icons skip that step and place
 * overlay shapes inside a pixel rectangle. Commands are added back to front, so the order of the
 * calls decides what covers what. Scattered details come from fixed index formulas and stay put
 * from frame to frame.
 */
#include "app/screen/art/world_art.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/screen/art/paint.hpp"
#include "app/screen/art/pen.hpp"
#include "platform/game_object.hpp"

namespace screen::art {

using engine::Color;
using engine::GroundKind;
using engine::PropKind;
using engine::RoadKind;
using engine::Vec3;

namespace {

// ---- Ground -------------------------------------------------------------------------------

void stripes(Pen& pen, float spacing_m, float width_share, Color color) {
  const float len = pen.length();
  // At least one stripe and at most 80, so a very long field gets wider spacing rather than more
  // commands. Length 20 with spacing 1.6 gives 12 stripes, each step being 2/12 of the -1 to 1
  // range.
  const int n = std::clamp(static_cast<int>(len / spacing_m), 1, 80);
  const float step = 2.0f / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    const float w0 = -1 + step * static_cast<float>(i);
    pen.quad(-0.97f, 0.97f, w0, w0 + step * width_share, color);
  }
}

}  // namespace

Color ground_color(GroundKind kind) {
  switch (kind) {
    case GroundKind::Grass:
      return rgb(0.45f, 0.62f, 0.30f);
    case GroundKind::Meadow:
      return rgb(0.52f, 0.70f, 0.33f);
    case GroundKind::Field:
      return rgb(0.55f, 0.40f, 0.24f);
    case GroundKind::Crops:
      return rgb(0.74f, 0.70f, 0.30f);
    case GroundKind::Yard:
      return rgb(0.66f, 0.58f, 0.44f);
    case GroundKind::Dirt:
      return rgb(0.60f, 0.47f, 0.31f);
    case GroundKind::Water:
      return rgb(0.22f, 0.47f, 0.78f);
    case GroundKind::Sand:
      return rgb(0.86f, 0.78f, 0.55f);
  }
  // A value outside the named kinds gets the grass colour.
  return rgb(0.45f, 0.62f, 0.30f);
}

Color road_color(RoadKind kind) {
  switch (kind) {
    case RoadKind::Dirt:
      return rgb(0.76f, 0.62f, 0.42f);
    case RoadKind::Gravel:
      return rgb(0.72f, 0.70f, 0.64f);
    case RoadKind::Track:
      return rgb(0.70f, 0.60f, 0.40f);
    case RoadKind::Bridge:
      return rgb(0.56f, 0.38f, 0.20f);
  }
  return rgb(0.76f, 0.62f, 0.42f);
}

void paint_ground(DrawList& out, const WorldView& v, const engine::GameObject& o,
                  const engine::GroundArea& g) {
  const engine::Quat rot = o.rotation();
  Footprint f;
  f.centre = o.position();
  const Vec3 r = rot * Vec3::right(), fw = rot * Vec3::forward();
  // Tilt is dropped by zeroing y, and normalizing restores the length, so tilted ground is still
  // drawn at its full size.
  f.ax = Vec3{r.x, 0, r.z}.normalized() * (g.size.x / 2);
  f.az = Vec3{fw.x, 0, fw.z}.normalized() * (g.size.y / 2);
  // Tested before the Pen is made, so an area out of view adds no commands.
  if (!v.may_see(f.centre, f.reach())) return;
  Pen pen(out, v, o, f);
  const Color c = ground_color(g.kind);
  switch (g.kind) {
    case GroundKind::Water: {
      // A river or a pond: a muddy bank, the water, a few glints along it.
      const float bank_u = std::min(0.9f / std::max(pen.width(), 1.0f), 0.3f);
      const float bank_w = std::min(0.9f / std::max(pen.length(), 1.0f), 0.3f);
      pen.quad(-1, 1, -1, 1, rgb(0.5f, 0.42f, 0.26f));
      pen.quad(-1 + bank_u, 1 - bank_u, -1 + bank_w, 1 - bank_w, c);
      for (int i = 0; i < 10; ++i) {
        // Multiplying the index by 0.618 and keeping the fraction spreads the glints without
        // visible rows: index 1 lands at u 0.19, index 2 at -0.42.
        const float u = fract(static_cast<float>(i) * 0.618f) * 1.6f - 0.8f;
        const float w = fract(static_cast<float>(i) * 0.29f + 0.13f) * 1.4f - 0.7f;
        const bool across = pen.width() > pen.length();
        if (across) {
          pen.quad(u - 0.02f, u + 0.02f, w - 0.06f, w + 0.06f, lift(c, 0.3f));
        } else {
          pen.quad(u - 0.06f, u + 0.06f, w - 0.02f, w + 0.02f, lift(c, 0.3f));
        }
      }
      return;
    }
    case GroundKind::Field:
      pen.quad(-1, 1, -1, 1, c, shade(c, 0.7f));
      stripes(pen, 1.6f, 0.45f, shade(c, 0.78f));
      return;
    case GroundKind::Crops:
      pen.quad(-1, 1, -1, 1, c, shade(c, 0.7f));
      stripes(pen, 1.4f, 0.5f, rgb(0.42f, 0.58f, 0.22f));
      return;
    case GroundKind::Meadow:
      pen.quad(-1, 1, -1, 1, c);
      for (int i = 0; i < 12; ++i) {
        const float u = fract(static_cast<float>(i) * 0.618f) * 1.8f - 0.9f;
        const float w = fract(static_cast<float>(i) * 0.377f + 0.1f) * 1.8f - 0.9f;
        pen.disc(u, w, 0.25f, i % 3 == 0 ? rgb(0.95f, 0.9f, 0.3f) : rgb(0.95f, 0.95f, 0.95f));
      }
      return;
    case GroundKind::Yard:
      pen.quad(-1, 1, -1, 1, c, shade(c, 0.75f));
      return;
    // Grass, dirt and sand end up here as one plain quad.
    default:
      pen.quad(-1, 1, -1, 1, c);
      return;
  }
}

void paint_road(DrawList& out, const WorldView& v, const engine::GameObject& o,
                const engine::RoadLine& r, RoadPass road_pass) {
  // A line needs two points to have a segment, and the negated test also refuses a NaN width.
  if (r.points.size() < 2 || !(r.width > 0)) return;
  const Color surface = road_color(r.kind);
  const Color verge = r.kind == RoadKind::Bridge ? rgb(0.35f, 0.24f, 0.12f) : shade(surface, 0.8f);
  {
    // One call paints one pass. The verge is 0.35 wider on both sides, so it has to be in the list
    // before the surface or it would cover the road.
    const int pass = road_pass == RoadPass::Verge ? 0 : 1;
    const float half = r.width / 2 + (pass == 0 ? 0.35f : 0.0f);
    const Color color = pass == 0 ? verge : surface;
    for (std::size_t i = 0; i + 1 < r.points.size(); ++i) {
      const Vec3 a = o.transform_point(r.points[i]), b = o.transform_point(r.points[i + 1]);
      Vec3 d{b.x - a.x, 0, b.z - a.z};
      const float len = d.length();
      // Repeated points give a segment without direction; skipping it avoids dividing by zero
      // below.
      if (len < 1e-3f) continue;
      const Vec3 mid = (a + b) * 0.5f;
      // Half the length plus half the width is at least the distance from the middle to a corner,
      // so a segment with a corner in view isn't dropped.
      if (!v.may_see(mid, len / 2 + half)) continue;
      d = d * (1 / len);
      // (d.z, 0, -d.x) is the direction turned a quarter on the ground: a road along (0, 0, 1)
      // gets its width along (1, 0, 0).
      Footprint f{mid, Vec3{d.z, 0, -d.x} * half, d * (len / 2)};
      Pen pen(out, v, o, f);
      pen.quad(-1, 1, -1, 1, color);
      if (pass == 1 && r.kind == RoadKind::Bridge) {
        const int planks = std::clamp(static_cast<int>(len / 0.8f), 1, 60);
        for (int k = 0; k < planks; ++k) {
          // Lines sit in the middle of equal shares: a bridge 8.5 long has 10, the first at w
          // -0.9.
          const float w = -1 + 2 * (static_cast<float>(k) + 0.5f) / static_cast<float>(planks);
          pen.quad(-1, 1, w - 0.01f, w + 0.01f, shade(surface, 0.7f));
        }
        pen.quad(-1.05f, -0.9f, -1, 1, rgb(0.3f, 0.2f, 0.1f));
        pen.quad(0.9f, 1.05f, -1, 1, rgb(0.3f, 0.2f, 0.1f));
      } else if (pass == 1 && r.kind == RoadKind::Track) {
        // Wheel ruts along the track.
        pen.quad(-0.45f, -0.33f, -1, 1, shade(surface, 0.88f));
        pen.quad(0.33f, 0.45f, -1, 1, shade(surface, 0.88f));
      }
    }
    // A bridge gets no round joints, so its ends stay square.
    if (r.kind == RoadKind::Bridge) return;
    for (const Vec3& p : r.points) {  // round joints
      const Vec3 w = o.transform_point(p);
      // The discs have the strip's half width, so they fill the wedge left open at a bend and
      // round off both ends of the road.
      if (!v.may_see(w, half)) continue;
      DrawCommand& c = out.add(DrawKind::Circle, Layer::World, &o);
      c.centre = v.to_screen(w);
      c.radius = half * v.scale;
      c.fill = color;
    }
  }
}

void paint_gate(DrawList& out, const WorldView& v, const engine::GameObject& o, const Footprint& f,
                Color zone) {
  // The extra 2 allows for flags and posts that stick out past the footprint.
  if (!v.may_see(f.centre, f.reach() + 2)) return;
  Pen pen(out, v, o, f);
  const Color solid{zone.r, zone.g, zone.b, 1};
  pen.quad(-1, 1, -1, 1, zone, solid);
  // A chequered line across, like a finish line, between two flag posts.
  const int squares = 8;
  for (int k = 0; k < squares; ++k) {
    const float u0 = -1 + 2 * static_cast<float>(k) / squares, u1 = u0 + 2.0f / squares;
    // The two rows take opposite colours for the same k, which makes the chequer. Each square is
    // 0.25 wide, the first from -1 to -0.75.
    pen.quad(u0, u1, -0.1f, 0.0f, k % 2 ? rgb(0.1f, 0.1f, 0.1f) : rgb(0.97f, 0.97f, 0.97f));
    pen.quad(u0, u1, 0.0f, 0.1f, k % 2 ? rgb(0.97f, 0.97f, 0.97f) : rgb(0.1f, 0.1f, 0.1f));
  }
  for (float side : {-1.0f, 1.0f}) {
    // Multiplying by side mirrors the flag, so both point outwards, to 1.45 and -1.45. The post's
    // disc comes after it and covers the flag's foot where they overlap.
    pen.poly({{side, 0.05f}, {side + 0.45f * side, 0.3f}, {side, 0.55f}}, rgb(0.9f, 0.15f, 0.12f),
             rgb(0.4f, 0.05f, 0.05f));
    pen.disc(side, 0, 0.25f, rgb(0.95f, 0.95f, 0.95f), rgb(0.2f, 0.2f, 0.2f));
  }
}

// Positions are shares of the rectangle, 0 to 1 from its top left, so the picture stretches with
// it. A dot's radius is a share of the height alone, which keeps it round.
void paint_goal_picture(DrawList& out, const engine::GameObject& o, Rect r, int gates, int rivals) {
  auto box = [&](float x0, float y0, float x1, float y1, Color fill, Color edge = kNone) {
    DrawCommand& q = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    q.points = {Point{r.x + x0 * r.w, r.y + y0 * r.h}, Point{r.x + x1 * r.w, r.y + y0 * r.h},
                Point{r.x + x1 * r.w, r.y + y1 * r.h}, Point{r.x + x0 * r.w, r.y + y1 * r.h}};
    q.count = 4;
    q.fill = fill;
    q.outline = edge;
  };
  auto dot = [&](float x, float y, float radius, Color fill, Color edge = kNone) {
    DrawCommand& d = out.add(DrawKind::Circle, Layer::Overlay, &o);
    d.centre = {r.x + x * r.w, r.y + y * r.h};
    d.radius = radius * r.h;
    d.fill = fill;
    d.outline = edge;
  };
  box(0, 0, 1, 1, rgb(0.5f, 0.68f, 0.32f), rgb(0.25f, 0.35f, 0.15f));
  box(0.04f, 0.42f, 0.97f, 0.66f, rgb(0.76f, 0.62f, 0.42f));  // the road
  auto cart = [&](float x, float y, Color body) {
    box(x - 0.07f, y - 0.07f, x + 0.05f, y + 0.07f, body, shade(body, 0.5f));
    dot(x + 0.1f, y - 0.035f, 0.035f, rgb(0.45f, 0.28f, 0.14f));
    dot(x + 0.1f, y + 0.035f, 0.035f, rgb(0.45f, 0.28f, 0.14f));
  };
  cart(0.12f, 0.54f, rgb(0.6f, 0.4f, 0.2f));
  const Color rival_colors[] = {rgb(0.2f, 0.3f, 0.8f), rgb(0.8f, 0.3f, 0.2f)};
  // Two rivals at most, matching the two colours in the array; a larger count would read past its
  // end. Zero or a negative count draws none.
  for (int i = 0; i < std::min(rivals, 2); ++i)
    cart(0.12f + 0.06f * static_cast<float>(i + 1), i == 0 ? 0.3f : 0.78f, rival_colors[i]);
  // The gates along the road; a race has one, its finish.
  const int n = std::clamp(gates, 0, 10);
  for (int g = 0; g < n; ++g) {
    const float x =
        n == 1 ? 0.88f : 0.36f + 0.55f * static_cast<float>(g) / static_cast<float>(n - 1);
    for (int k = 0; k < 4; ++k) {
      // Four squares of 0.06 fill the road's height exactly, from 0.42 to 0.66.
      const float y0 = 0.42f + 0.06f * static_cast<float>(k);
      box(x - 0.012f, y0, x + 0.012f, y0 + 0.06f,
          k % 2 ? rgb(0.1f, 0.1f, 0.1f) : rgb(0.97f, 0.97f, 0.97f));
    }
    DrawCommand& flag = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    flag.points = {Point{r.x + x * r.w, r.y + 0.2f * r.h},
                   Point{r.x + (x + 0.05f) * r.w, r.y + 0.27f * r.h},
                   Point{r.x + x * r.w, r.y + 0.34f * r.h}};
    flag.count = 3;
    flag.fill = rgb(0.9f, 0.15f, 0.12f);
    // The pole runs from the flag's top down to the road's upper edge, where the chequer starts.
    box(x - 0.004f, 0.2f, x + 0.004f, 0.42f, rgb(0.3f, 0.2f, 0.1f));
  }
  // The clock in the corner.
  dot(0.9f, 0.83f, 0.11f, rgb(0.97f, 0.97f, 0.95f), rgb(0.2f, 0.2f, 0.2f));
  // The hands meet at the dial's centre, (0.9, 0.83), and come after the dial so that it doesn't
  // hide them.
  box(0.897f, 0.75f, 0.903f, 0.83f, rgb(0.2f, 0.2f, 0.2f));
  box(0.9f, 0.823f, 0.94f, 0.837f, rgb(0.2f, 0.2f, 0.2f));
}

bool paint_icon(DrawList& out, const engine::GameObject& o, std::string_view sprite, Rect r) {
  // Icon coordinates are multiples of s from the centre, and s follows the shorter side, so icons
  // keep their proportions. In a 100 by 50 rectangle s is 30 and the pause bars are 27 high.
  const float s = std::min(r.w, r.h) * 0.6f;
  const Point c = r.centre();
  const Color ink = rgb(0.15f, 0.17f, 0.2f);
  auto rect = [&](float x0, float y0, float x1, float y1, Color fill) {
    DrawCommand& q = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    q.points = {Point{c.x + x0 * s, c.y + y0 * s}, Point{c.x + x1 * s, c.y + y0 * s},
                Point{c.x + x1 * s, c.y + y1 * s}, Point{c.x + x0 * s, c.y + y1 * s}};
    q.count = 4;
    q.fill = fill;
  };
  auto tri = [&](Point a, Point b, Point d, Color fill) {
    DrawCommand& q = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    q.points = {Point{c.x + a.x * s, c.y + a.y * s}, Point{c.x + b.x * s, c.y + b.y * s},
                Point{c.x + d.x * s, c.y + d.y * s}};
    q.count = 3;
    q.fill = fill;
  };
  if (sprite == "pause") {
    rect(-0.35f, -0.45f, -0.1f, 0.45f, ink);
    rect(0.1f, -0.45f, 0.35f, 0.45f, ink);
  } else if (sprite == "camera") {
    rect(-0.5f, -0.25f, 0.5f, 0.4f, ink);
    rect(-0.2f, -0.38f, 0.15f, -0.25f, ink);
    DrawCommand& lens = out.add(DrawKind::Circle, Layer::Overlay, &o);
    lens.centre = {c.x, c.y + 0.07f * s};
    lens.radius = 0.2f * s;
    lens.fill = rgb(0.85f, 0.9f, 0.95f);
  } else if (sprite == "home") {
    tri({-0.5f, -0.05f}, {0, -0.5f}, {0.5f, -0.05f}, ink);
    rect(-0.35f, -0.05f, 0.35f, 0.45f, ink);
    // The pale door goes over the dark wall, so it must be added after it.
    rect(-0.1f, 0.15f, 0.1f, 0.45f, rgb(0.95f, 0.95f, 0.95f));
  } else if (sprite == "video") {
    rect(-0.5f, -0.3f, 0.5f, 0.3f, ink);
    tri({-0.12f, -0.18f}, {0.2f, 0}, {-0.12f, 0.18f}, rgb(0.95f, 0.95f, 0.95f));
  } else {
    // An unknown name returns before anything is added, so the caller can draw something else in
    // the same place.
    return false;
  }
  return true;
}

}  // namespace screen::art
