/*
 * Paints the menus' pieces, such as title boards, ribbons, badges and locks, and the moving farm
 * scene. paint_menu_sprite() picks a painter by name, and the painters add shapes in screen
 * pixels, sized as fractions of the rect and layered in the order they are added.
 * paint_menu_farm() works differently: it lays the scene out in metres, sends it through a
 * WorldView and the world's own prop painter, and at the end moves the commands it added to the
 * overlay layer.
 */
#include "app/screen/art/menu_art.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/screen/art/icon_art.hpp"
#include "app/screen/art/style.hpp"
#include "app/screen/art/world_art.hpp"
#include "platform/map.hpp"

namespace screen::art {

using engine::Color;
using engine::Vec3;

namespace {

// Takes finished pixel positions, with no mapping from a unit space, and keeps the first eight
// points.
DrawCommand& poly(DrawList& out, const engine::GameObject& o, std::initializer_list<Point> pts, Color fill,
                  Color edge = {0, 0, 0, 0}) {
  DrawCommand& c = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  std::size_t i = 0;
  for (Point q : pts) {
    if (i == 8) break;
    c.points[i++] = q;
  }
  c.count = static_cast<std::uint8_t>(i);
  c.fill = fill;
  c.outline = edge;
  return c;
}

void rect(DrawList& out, const engine::GameObject& o, Rect r, Color fill, Color edge = {0, 0, 0, 0}) {
  poly(out, o, {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}, fill, edge);
}

// A ribbon across a title: a band over two darker tails that peek out at its ends.
void ribbon(DrawList& out, const engine::GameObject& o, Rect r, Color c) {
  // The tails' size follows the height. At 300 by 50 a tail unit is 35: the left tail runs from 0
  // to 49 and the band from 28 to 272, so 21 pixels of each tail lie hidden under the band.
  const float tail = r.h * 0.7f;
  const Color back = with_alpha(shade(c, 0.65f), c.a);
  // Each tail a fan from its inner top corner, which sees the whole notched shape.
  poly(out, o, {{r.x + tail * 1.4f, r.y + r.h * 0.3f}, {r.x + tail * 1.4f, r.y + r.h}, {r.x, r.y + r.h},
                {r.x + tail * 0.4f, r.y + r.h * 0.65f}, {r.x, r.y + r.h * 0.3f}},
       back);
  const float x1 = r.x + r.w;
  // The left tail mirrored, again starting from its inner top corner.
  poly(out, o, {{x1 - tail * 1.4f, r.y + r.h * 0.3f}, {x1, r.y + r.h * 0.3f}, {x1 - tail * 0.4f, r.y + r.h * 0.65f},
                {x1, r.y + r.h}, {x1 - tail * 1.4f, r.y + r.h}},
       back);
  // Added after the tails so that it covers their inner ends.
  DrawCommand& band = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(band, Rect{r.x + tail * 0.8f, r.y, r.w - tail * 1.6f, r.h * 0.8f}, r.h * 0.1f);
  band.fill = c;
  band.outline = with_alpha(shade(c, 0.5f), c.a);
  DrawCommand& top = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(top, Rect{r.x + tail, r.y + r.h * 0.08f, r.w - tail * 2, r.h * 0.18f}, r.h * 0.05f);
  // Half the ribbon's own alpha, so the shine fades together with it.
  top.fill = with_alpha(lighten(c, 0.3f), 0.5f * c.a);
}

// A fat arrow pointing down or right, the kind that bobs towards what to press.
void pointer(DrawList& out, const engine::GameObject& o, Rect r, Color c, bool down) {
  const Color edge = with_alpha(shade(c, 0.45f), c.a);
  const Point m = r.centre();
  if (down) {
    // The shaft ends at the middle and the head begins 5 percent before it; drawn second, the head
    // hides the outline across the shaft's end.
    poly(out, o, {{m.x - r.w * 0.22f, r.y}, {m.x + r.w * 0.22f, r.y}, {m.x + r.w * 0.22f, m.y}, {m.x - r.w * 0.22f, m.y}},
         c, edge);
    poly(out, o, {{r.x, m.y - r.h * 0.05f}, {r.x + r.w, m.y - r.h * 0.05f}, {m.x, r.y + r.h}}, c, edge);
  } else {
    poly(out, o, {{r.x, m.y - r.h * 0.22f}, {m.x, m.y - r.h * 0.22f}, {m.x, m.y + r.h * 0.22f}, {r.x, m.y + r.h * 0.22f}},
         c, edge);
    // The same overlap turned sideways, with the tip at the middle of the right edge.
    poly(out, o, {{m.x - r.w * 0.05f, r.y}, {r.x + r.w, m.y}, {m.x - r.w * 0.05f, r.y + r.h}}, c, edge);
  }
}

// A soft glow: rings of light fading outwards.
void glow(DrawList& out, const engine::GameObject& o, Rect r, Color c) {
  for (int i = 0; i < 4; ++i) {
    // Each layer is inset by another 7 percent of the shorter side, the first being the rect
    // itself. With ordinary blending, four layers at 0.3 add up to about 0.76 in the middle, while
    // the border stays at 0.3.
    const float g = static_cast<float>(i) * std::min(r.w, r.h) * 0.07f;
    DrawCommand& ring = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    chamfered(ring, Rect{r.x + g, r.y + g, r.w - 2 * g, r.h - 2 * g}, r.h * 0.3f);
    ring.fill = with_alpha(c, c.a * 0.3f);
  }
}

// The "new" badge: a red star-burst with the word on it.
void badge(DrawList& out, const engine::GameObject& o, Rect r, Color c) {
  const Point m = r.centre();
  const Color red = with_alpha(palette::kBarn, c.a);
  for (int i = 0; i < 2; ++i) {
    // The second octagon is turned by 0.39 radians, half of the 45 degrees between corners, so its
    // corners fall between those of the first and make sixteen points.
    const float a = static_cast<float>(i) * 0.39f;
    DrawCommand& s = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    for (int k = 0; k < 8; ++k) {
      const float t = a + static_cast<float>(k) * 0.785398f;
      // The reach is 0.6 of the width and 0.85 of the height from the centre, so the burst spills
      // over the rect on all sides.
      s.points[static_cast<std::size_t>(k)] = {m.x + std::cos(t) * r.w * 0.6f, m.y + std::sin(t) * r.h * 0.85f};
    }
    s.count = 8;
    s.fill = red;
  }
  // The word is added after both octagons so that it stays readable on top.
  DrawCommand& t = out.add(DrawKind::Text, Layer::Overlay, &o);
  t.text = "NEW";
  t.centre = m;
  t.text_height = r.h * 0.62f;
  t.fill = with_alpha(palette::kCream, c.a);
  t.font = TextFont::Title;
}

// A wooden frame round the cart chooser's window.
void frame(DrawList& out, const engine::GameObject& o, Rect r, Color c) {
  // Six percent of the height, but never under 4 pixels, which is what a frame lower than about 67
  // pixels gets.
  const float rim = std::max(4.0f, r.h * 0.06f);
  DrawCommand& wood = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(wood, r, rim * 1.5f);
  // Of the colour passed in, just the alpha counts, and it is raised to at least 0.9 so the wood
  // stays nearly solid.
  wood.fill = with_alpha(palette::kWood, std::max(c.a, 0.9f));
  wood.outline = palette::kInk;
  DrawCommand& window = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(window, Rect{r.x + rim, r.y + rim, r.w - 2 * rim, r.h - 2 * rim}, rim);
  window.fill = palette::kMeadow;
  // A strip of road across the window for the carts to stand on.
  rect(out, o, Rect{r.x + rim, r.y + r.h * 0.4f, r.w - 2 * rim, r.h * 0.3f}, palette::kRoad);
  // The two verges lie inside the road strip, on its first and last 3 percent: the road spans 0.4
  // to 0.7 of the height, the verges 0.4 to 0.43 and 0.67 to 0.7.
  rect(out, o, Rect{r.x + rim, r.y + r.h * 0.4f, r.w - 2 * rim, r.h * 0.03f}, shade(palette::kGrass, 0.8f));
  rect(out, o, Rect{r.x + rim, r.y + r.h * 0.67f, r.w - 2 * rim, r.h * 0.03f}, shade(palette::kGrass, 0.8f));
  for (float x : {0.2f, 0.8f}) {
    DrawCommand& nail = out.add(DrawKind::Circle, Layer::Overlay, &o);
    // Half a rim down from the top, so the nails sit in the middle of the upper rail.
    nail.centre = {r.x + r.w * x, r.y + rim / 2};
    nail.radius = rim * 0.25f;
    nail.fill = palette::kSilver;
  }
}

// A sign board for a title: planks on two posts.
void sign(DrawList& out, const engine::GameObject& o, Rect r) {
  // The board first: it is the sign's rect.
  DrawCommand& board = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(board, r, r.h * 0.16f);
  board.fill = palette::kWood;
  board.outline = palette::kInk;
  const Color post = shade(palette::kWood, 0.8f);
  for (float x : {0.15f, 0.85f}) {
    // The posts stick out below the rect by 12 percent of its height, so a layout has to leave
    // room under the sign.
    rect(out, o, Rect{r.x + r.w * x - r.h * 0.08f, r.y + r.h, r.h * 0.16f, r.h * 0.12f}, post, palette::kInk);
  }
  for (int i = 1; i < 3; ++i) {
    // Seams at one and two thirds of the height; taking off 1 centres the 2 pixel line on each.
    rect(out, o, Rect{r.x + r.h * 0.1f, r.y + r.h * static_cast<float>(i) / 3 - 1, r.w - r.h * 0.2f, 2},
         shade(palette::kWood, 0.7f));
  }
  DrawCommand& top = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(top, Rect{r.x + r.h * 0.12f, r.y + r.h * 0.07f, r.w - r.h * 0.24f, r.h * 0.16f}, r.h * 0.05f);
  top.fill = with_alpha(lighten(palette::kWood, 0.3f), 0.6f);
  for (float x : {0.04f, 0.96f}) {
    for (float y : {0.22f, 0.78f}) {
      DrawCommand& nail = out.add(DrawKind::Circle, Layer::Overlay, &o);
      nail.centre = {r.x + r.w * x, r.y + r.h * y};
      // A floor of 1.5 pixels keeps the nails visible on a small sign.
      nail.radius = std::max(1.5f, r.h * 0.035f);
      nail.fill = palette::kSilver;
    }
  }
}

// The lock over a closed level's card: the card dimmed, a padlock on it.
void lock(DrawList& out, const engine::GameObject& o, Rect r, Color c) {
  DrawCommand& veil = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(veil, r, std::min(r.w, r.h) * 0.08f);
  // The alpha is capped at 0.6, so the card can be made out through the veil even when the colour
  // is opaque.
  veil.fill = {c.r, c.g, c.b, std::min(0.6f, c.a)};
  // Over the goal's picture, clear of the name under it.
  const float side = std::min(r.w, r.h) * 0.3f;
  // A square centred at 46 percent of the card's height. On a 200 by 300 card it is 60 wide, from
  // y 108 to 168.
  const Rect at{r.centre().x - side / 2, r.y + r.h * 0.46f - side / 2, side, side};
  DrawCommand& back = out.add(DrawKind::Circle, Layer::Overlay, &o);
  back.centre = at.centre();
  back.radius = side * 0.68f;
  back.fill = with_alpha(palette::kCream, 0.9f);
  back.outline = palette::kInk;
  // The paper matches the disc behind, so the keyhole looks cut through the padlock.
  paint_ui_icon(out, o, "lock", at, palette::kInk, palette::kCream);
}

}  // namespace

// The pan is in pixels; dividing it by the scale gives metres along the road. The rect needs a
// height above zero, because that scale is a divisor throughout.
void paint_menu_farm(DrawList& out, const engine::GameObject& o, Rect r, float pan) {
  // Remembers where this scene's commands begin, for the change of layer at the end.
  const std::size_t first = out.commands().size();
  // The farm in metres, 55 to the rect's height, repeating every 60 along the road.
  WorldView v;
  // Pixels per metre: a rect 550 pixels high gives 10.
  v.scale = r.h / 55.0f;
  v.width = static_cast<float>(out.width());
  v.height = static_cast<float>(out.height());
  // The view's centre is pinned to the rect's left edge, so pan / scale is the metre shown there
  // and the visible range is measured from it.
  v.cx = r.x;
  v.cy = r.y + r.h / 2;
  v.centre = {pan / v.scale, 0, 0};
  // The part of the road on screen, in metres. If the rect starts 100 pixels left of the screen at
  // 10 pixels per metre, the range begins 10 metres further along.
  const float view_x0 = v.centre.x + (std::max(r.x, 0.0f) - r.x) / v.scale;
  const float view_x1 = v.centre.x + (std::min(r.x + r.w, v.width) - r.x) / v.scale;
  DrawCommand& grass = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  grass.points = {Point{r.x, r.y}, Point{r.x + r.w, r.y}, Point{r.x + r.w, r.y + r.h}, Point{r.x, r.y + r.h}};
  grass.count = 4;
  grass.fill = palette::kGrass;
  // Corners in metres on the ground. The far edge z1 comes first because a larger z lies higher on
  // the screen.
  auto quad = [&](float x0, float z0, float x1, float z1, Color fill) {
    DrawCommand& q = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    q.points = {v.to_screen({x0, 0, z1}), v.to_screen({x1, 0, z1}), v.to_screen({x1, 0, z0}), v.to_screen({x0, 0, z0})};
    q.count = 4;
    q.fill = fill;
  };
  // The footprint is a centre and two half extents turned about the vertical; with no turn they
  // are (w / 2, 0, 0) and (0, 0, l / 2).
  auto prop = [&](engine::PropKind kind, float x, float z, float w, float l, float turn, Color base = {}) {
    const float c = std::cos(turn), s = std::sin(turn);
    Footprint f{{x, 0, z}, {c * w / 2, 0, -s * w / 2}, {s * l / 2, 0, c * l / 2}};
    paint_prop(out, v, o, kind, f, base, {}, 0);
  };
  // One repeat extra on either side, so nothing pops in at the edges: a view from 50 to 170 metres
  // draws repeats -1 to 3. floor() rounds down for negative positions too, where a bare cast would
  // round towards zero.
  const int k0 = static_cast<int>(std::floor(view_x0 / 60.0f)) - 1;
  const int k1 = static_cast<int>(std::floor(view_x1 / 60.0f)) + 1;
  for (int k = k0; k <= k1; ++k) {
    const float x = static_cast<float>(k) * 60.0f;
    // Fields in rows above the road, a meadow and the farmyard below it.
    quad(x + 2, 4, x + 26, 14, palette::kSoil);
    for (int row = 0; row < 6; ++row) {
      // Six rows 1.6 apart, the last from 12.8 to 13.5, still inside the field that ends at 14.
      const float z = 4.8f + static_cast<float>(row) * 1.6f;
      quad(x + 2.5f, z, x + 25.5f, z + 0.7f, palette::kCrops);
    }
    quad(x + 30, 3.5f, x + 58, 14, palette::kMeadow);
    quad(x + 4, -14, x + 24, -4, ground_color(engine::GroundKind::Yard));
    quad(x + 34, -13, x + 56, -5, palette::kSoil);
    for (int row = 0; row < 5; ++row) {
      // Five rows, the last ending at -5.6, just short of the field's edge at -5.
      const float zz = -12.2f + static_cast<float>(row) * 1.5f;
      quad(x + 34.5f, zz, x + 55.5f, zz + 0.6f, shade(palette::kGrass, 0.85f));
    }
    // The road with its verges, straight along the farm.
    quad(x, -3.2f, x + 60, 3.2f, shade(palette::kRoad, 0.75f));
    // Laid over the darker strip, which is 0.6 metres wider on each side and shows as the verge.
    quad(x, -2.6f, x + 60, 2.6f, palette::kRoad);
    prop(engine::PropKind::Barn, x + 9, -9, 8, 6, 0.0f, palette::kBarn);
    prop(engine::PropKind::Silo, x + 18.5f, -8, 3.4f, 3.4f, 0.0f, palette::kSilver);
    prop(engine::PropKind::Tree, x + 28, 8, 4, 4, 0.0f, {0.28f, 0.48f, 0.2f, 1});
    prop(engine::PropKind::Tree, x + 44, 11, 5, 5, 0.0f, {0.3f, 0.52f, 0.22f, 1});
    prop(engine::PropKind::Cow, x + 38, 7, 1.2f, 2.4f, 1.2f);
    prop(engine::PropKind::Cow, x + 49, 9, 1.2f, 2.4f, -0.6f);
    prop(engine::PropKind::Bale, x + 14, 5.5f, 1.6f, 1.6f, 0.3f, palette::kStraw);
  }
  // A cart passing along the road, faster than the farm pans.
  const float cart_x = std::fmod(pan / v.scale * 2.4f, 120.0f) + v.centre.x - 20.0f;
  // The half extents make it 3.6 metres long along the road and 1.8 wide, centred on the road's
  // lower half.
  Footprint cart{{cart_x, 0, -1.2f}, {0, 0, -0.9f}, {1.8f, 0, 0}};
  paint_prop(out, v, o, engine::PropKind::Cart, cart, palette::kWood, {pan / v.scale * 2.4f, 4}, 2);
  // Everything of it belongs to the menu's layer, not to a world.
  auto cmds = out.edit();
  // Starting at first leaves the commands that were already in the list on their own layers.
  for (std::size_t i = first; i < cmds.size(); ++i) cmds[i].layer = Layer::Overlay;
}

// An unknown name returns false with nothing added. The logo ignores the colour, and the banner,
// the badge and the frame use just its alpha.
bool paint_menu_sprite(DrawList& out, const engine::GameObject& o, std::string_view name, Rect r, Color color) {
  if (name == "ribbon") {
    ribbon(out, o, r, color);
  } else if (name == "plate") {
    // A name plate under a text: a faint rounded strip.
    DrawCommand& c = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    chamfered(c, r, r.h * 0.3f);
    c.fill = color;
  } else if (name == "banner") {
    DrawCommand& c = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    chamfered(c, r, r.h * 0.3f);
    // At least 0.85 opaque, whatever alpha the sprite has, so what lies behind hardly shows
    // through.
    c.fill = with_alpha(shade(palette::kWood, 0.55f), std::max(color.a, 0.85f));
    c.outline = with_alpha(palette::kStraw, 0.8f);
  } else if (name == "arrow_down" || name == "arrow_right") {
    // Both arrows share one painter; the comparison tells it which way to point.
    pointer(out, o, r, color, name == "arrow_down");
  } else if (name == "glow") {
    glow(out, o, r, color);
  } else if (name == "new") {
    badge(out, o, r, color);
  } else if (name == "frame") {
    frame(out, o, r, color);
  } else if (name == "logo") {
    sign(out, o, r);
  } else if (name == "lock") {
    lock(out, o, r, color);
  } else {
    return false;
  }
  return true;
}

}  // namespace screen::art
