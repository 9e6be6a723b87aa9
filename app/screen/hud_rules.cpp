/*
 * Settles what the screen shows once the 2D layers are painted: an open panel on its own, or the
 * minimap together with target markers moved off the controls. While the layers are painted,
 * sprite_drawn notes the large sprites and the panel that is in view, so finish has to run after
 * the last of those calls. With a panel, finish strips the draw list and the buttons down to it
 * and stops. Without one, it adds the minimap when there is a followed object and no large sprite
 * overlaps the map's place, then moves the markers. The minimap's place comes from minimap_rect
 * and the same top_ at each step, which keeps the test, the painting and the marker clearance in
 * agreement.
 */
#include "app/screen/hud_rules.hpp"

#include <algorithm>
#include <cmath>

#include "app/screen/art/world_art.hpp"
#include "app/screen/text_fit.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/map.hpp"
#include "platform/render.hpp"
#include "platform/target_markers.hpp"

namespace screen {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

// Strict comparisons, so rects that merely share an edge do not overlap: x 0 to 10 against x 10 to
// 20 gives false.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Climbs the parents from `o`, which itself counts as within. A null `o` gives false even when
// `root` is null too, so commands without an object belong to no panel.
bool within(const GameObject* o, const GameObject* root) {
  for (; o; o = o->parent()) {
    if (o == root) return true;
  }
  return false;
}

Rect grow(Rect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

Rect unite(Rect a, Rect b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// A text is measured from its string, its widest extent by its line count, and centred on
// `centre`; other kinds give their own bounds.
Rect extent(const DrawCommand& c) {
  if (c.kind == DrawKind::Text) {
    const float w = text_width(c.text, c.text_height);
    const float h = c.text_height * static_cast<float>(text_lines(c.text));
    return {c.centre.x - w / 2, c.centre.y - h / 2, w, h};
  }
  return c.bounds();
}

/// The minimap's square over the ground round `centre`: 160 m across, north up.
struct MiniMap {
  // The scale follows the square's width: 96 px across gives 0.6 px a metre, 240 px gives 1.5.
  MiniMap(Rect rect, Vec3 centre_) : r(rect), ppm(rect.w / kMetres), centre(centre_), mid(rect.centre()) {}
  static constexpr float kMetres = 160;  // across
  Rect r;
  float ppm;
  Vec3 centre;
  Point mid;

  // World z grows northwards while screen y grows downwards, hence the minus on the second term.
  Point to_map(Vec3 w) const { return Point{mid.x + (w.x - centre.x) * ppm, mid.y - (w.z - centre.z) * ppm}; }
  // `inset` must not exceed half the side, or std::clamp gets its limits reversed. The callers
  // pass 4 and 6, and minimap_rect makes no side shorter than 96.
  Point clamp_in(Point p, float inset) const {
    return Point{std::clamp(p.x, r.x + inset, r.x + r.w - inset), std::clamp(p.y, r.y + inset, r.y + r.h - inset)};
  }
};

/// Clips the segment a-b to `r` (Liang-Barsky); false when none of it is inside.
bool clip_to(Rect r, Point& a, Point& b) {
  // The part still inside runs from t0 to t1, as fractions of a-b. Negative p means the segment
  // enters across that edge and raises t0; positive p means it leaves and lowers t1. For a square
  // 0 to 100, a = (-50, 50) and b = (50, 50): the left edge gives t = -50 / -100 = 0.5, the right
  // gives 1.5 and leaves t1 at 1, so a becomes (0, 50) and b stays.
  float t0 = 0, t1 = 1;
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {a.x - r.x, r.x + r.w - a.x, a.y - r.y, r.y + r.h - a.y};
  bool inside = true;
  for (int k = 0; k < 4 && inside; ++k) {
    if (p[k] == 0) {
      // Parallel to this edge there is no crossing to divide for: the whole segment is on one
      // side, and q tells which.
      inside = q[k] >= 0;
    } else {
      const float t = q[k] / p[k];
      if (p[k] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
      inside = t0 <= t1;
    }
  }
  if (!inside) return false;
  // Both ends are worked out from the old `a` before either is overwritten.
  const Point s{a.x + dx * t0, a.y + dy * t0}, e{a.x + dx * t1, a.y + dy * t1};
  a = s;
  b = e;
  return true;
}

/// A road on the map, clipped to the map's square in ground units, at least 3 px wide.
void paint_map_road(DrawList& out, const MiniMap& map, const GameObject& o, const engine::RoadLine& road) {
  const Color color = art::road_color(road.kind);
  // Written as i + 1 < size so that an empty road does not wrap the unsigned count below zero.
  for (std::size_t i = 0; i + 1 < road.points.size(); ++i) {
    Point s = map.to_map(o.transform_point(road.points[i])), e = map.to_map(o.transform_point(road.points[i + 1]));
    if (!clip_to(map.r, s, e)) continue;
    const float len = std::sqrt((e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y));
    // A piece this short would not show, and skipping it keeps the division by `len` below away
    // from zero.
    if (len < 0.5f) continue;
    // Half the width, as the corners go out to both sides of the line. At 0.6 px a metre a road 4
    // wide would be 2.4 px, so the 1.5 floor applies and it is drawn 3 px wide.
    const float half = std::max(1.5f, road.width * map.ppm / 2);
    const float nx = -(e.y - s.y) / len * half, ny = (e.x - s.x) / len * half;
    DrawCommand& c = out.add(DrawKind::Polygon, Layer::Minimap, &o);
    c.points = {Point{s.x + nx, s.y + ny}, Point{e.x + nx, e.y + ny},
                Point{e.x - nx, e.y - ny}, Point{s.x - nx, s.y - ny}};
    c.count = 4;
    c.fill = color;
  }
}

/// Another cart (a rival), as a dot in its colour.
void paint_map_rival(DrawList& out, const MiniMap& map, const engine::Prop& prop) {
  // The prop's own colour wins unless its alpha is zero or less; then the first material of the
  // object it sits on is used. The caller has already checked that `prop.on` is not null.
  Color color = prop.color;
  if (auto* rr = prop.on->get_component<engine::Renderer>(); rr && !rr->materials.empty() && color.a <= 0) {
    color = rr->materials.front().color;
  }
  DrawCommand& c = out.add(DrawKind::Circle, Layer::Minimap, prop.on);
  // A rival beyond the map's reach stays at the rim, showing roughly which way it is. The inset
  // equals the radius, so the dot stays whole inside the square.
  c.centre = map.clamp_in(map.to_map(prop.on->position()), 4);
  c.radius = 4;
  c.fill = {color.r, color.g, color.b, 1};
  c.outline = {0, 0, 0, 1};
}

/// The next targets: every marker the game shows.
void paint_map_targets(DrawList& out, const MiniMap& map, const engine::TargetMarkers& markers) {
  for (std::size_t i = 0; i < markers.targets.size(); ++i) {
    const GameObject* t = markers.targets[i];
    if (!t || t->destroyed() || !t->active_in_hierarchy()) continue;
    // `hidden` may be shorter than `targets`; a target past its end counts as shown.
    if (i < markers.hidden.size() && markers.hidden[i]) continue;
    Color color = kMarkerColor;
    if (auto* rr = t->get_component<engine::Renderer>(); rr && !rr->materials.empty())
      color = rr->materials.front().color;
    DrawCommand& c = out.add(DrawKind::Circle, Layer::Minimap, t);
    c.centre = map.clamp_in(map.to_map(t->position()), 6);
    c.radius = 6;
    c.fill = {color.r, color.g, color.b, 1};
    c.outline = {0, 0, 0, 1};
  }
}

/// North is up: a tick and an "N" at the top edge say so.
void paint_map_north(DrawList& out, const MiniMap& map) {
  const Rect r = map.r;
  const Point mid = map.mid;
  // The mark grows with the map but not below 12 px: a side of 96 would give 8.64 and gets 12, a
  // side of 260 gives 23.4.
  const float n = std::max(12.0f, r.w * 0.09f);
  DrawCommand& tick = out.add(DrawKind::Polygon, Layer::Minimap, nullptr);
  tick.points = {Point{mid.x, r.y + 2}, Point{mid.x + n * 0.35f, r.y + n * 0.55f},
                 Point{mid.x - n * 0.35f, r.y + n * 0.55f}};
  tick.count = 3;
  tick.fill = {0.9f, 0.15f, 0.1f, 1};
  tick.outline = {1, 1, 1, 1};
  DrawCommand& north = out.add(DrawKind::Text, Layer::Minimap, nullptr);
  north.text.push_back('N');  // (the slot's text is empty)
  north.centre = {mid.x, r.y + n * 1.2f};
  north.text_height = n;
  north.fill = {1, 1, 1, 1};
  north.outline = {0, 0, 0, 0.85f};
}

/// The cart itself: a white arrowhead along its heading, at the centre.
void paint_map_heading(DrawList& out, const MiniMap& map, const GameObject& followed) {
  const Point mid = map.mid;
  const Vec3 f = followed.forward();
  // Only the heading along the ground counts. When the object faces straight up or down there is
  // none, and the arrow falls back to pointing north, (0, -1) on screen.
  const float fl = std::sqrt(f.x * f.x + f.z * f.z);
  const float ux = fl > 1e-3f ? f.x / fl : 0, uy = fl > 1e-3f ? -f.z / fl : -1;
  // Long and slim, so its point reads at a glance whichever way it faces.
  const float tip = std::max(12.0f, map.r.w * 0.08f), tail = tip * 0.55f, half = tip * 0.45f;
  DrawCommand& me = out.add(DrawKind::Polygon, Layer::Minimap, &followed);
  // The point lies `tip` ahead of the middle; the two back corners lie `tail` behind it and `half`
  // to either side, along the heading turned a quarter.
  me.points = {Point{mid.x + ux * tip, mid.y + uy * tip},
               Point{mid.x - ux * tail - uy * half, mid.y - uy * tail + ux * half},
               Point{mid.x - ux * tail + uy * half, mid.y - uy * tail - ux * half}};
  me.count = 3;
  me.fill = {1, 1, 1, 1};
  me.outline = {0, 0, 0, 1};
}

}  // namespace

// Sized from the height left below `top`. A height of 720 with top 0 gives a side of 180 at y 72;
// with top 100, 620 is left, so the side is 155 at y 162.
Rect minimap_rect(int width, int height, float top) {
  const float h = static_cast<float>(height) - top;
  const float side = std::clamp(h * 0.25f, 96.0f, 260.0f);
  (void)width;
  return {14, top + h * 0.1f, side, side};
}

// Called for each layer sprite as it is painted. Any sprite of at least kPanelShare of the
// screen's area goes into large_, which can later keep the minimap away; only one listed in
// panels_ can become the open panel, and the last to qualify wins.
void HudRules::sprite_drawn(const DrawList& list, const GameObject& o, Rect r) {
  const auto w = static_cast<float>(list.width()), h = static_cast<float>(list.height());
  const float area = r.w * r.h;
  if (area < kPanelShare * w * h) return;
  large_.push_back(r);
  if (!panels_ ||
      std::find(panels_->panels.begin(), panels_->panels.end(), &o) == panels_->panels.end())
    return;
  // The sides of the part on screen, held at zero when the sprite is wholly outside; otherwise two
  // negative sides would multiply into a positive area.
  const float ox = std::max(0.0f, std::min(r.x + r.w, w) - std::max(r.x, 0.0f));
  const float oy = std::max(0.0f, std::min(r.y + r.h, h) - std::max(r.y, 0.0f));
  if (ox * oy < 0.8f * area) return;  // a dialog waiting off-screen, or sliding in
  panel_ = &o;
}

// Gathers the rects to avoid, each with 6 px to spare, then shifts every marker that overlaps one.
void HudRules::keep_markers_clear(DrawList& out, const std::vector<ButtonRegion>& buttons,
                                  bool minimap) {
  hud_.clear();
  for (const ButtonRegion& b : buttons) hud_.push_back(grow(b.rect, 6));
  for (const DrawCommand& c : out.commands()) {
    if (c.layer != Layer::Overlay || c.kind == DrawKind::Text) continue;
    const Rect r = c.bounds();
    // Larger shapes are backdrops a marker could hardly get clear of, so only those under a tenth
    // of the screen count: below 92160 square px at 1280 x 720.
    if (r.w * r.h < 0.1f * static_cast<float>(out.width() * out.height()))
      hud_.push_back(grow(r, 6));
  }
  if (minimap) hud_.push_back(grow(minimap_rect(out.width(), out.height(), top_), 6));
  const Point centre{static_cast<float>(out.width()) / 2, static_cast<float>(out.height()) / 2};
  auto cmds = out.edit();
  for (std::size_t i = 0; i < cmds.size();) {
    if (cmds[i].layer != Layer::Markers) {
      ++i;
      continue;
    }
    // A marker: its pin or pointer, and the distance label that follows a pointer.
    std::size_t end = i + 1;
    // Relies on a marker's texts directly following its shape in the list; they are taken as one
    // group so the label moves with its pointer.
    while (end < cmds.size() && cmds[end].layer == Layer::Markers &&
           cmds[end].kind == DrawKind::Text)
      ++end;
    Rect box = extent(cmds[i]);
    for (std::size_t k = i + 1; k < end; ++k) box = unite(box, extent(cmds[k]));
    const float bx = box.centre().x - centre.x, by = box.centre().y - centre.y;
    const float len = std::sqrt(bx * bx + by * by);
    float moved_x = 0, moved_y = 0;
    // At most 80 steps of 6 px, 480 px in all, so the search ends even when no clear spot turns
    // up. A marker within 1 px of the centre has no direction to go and stays put.
    for (int step = 0; step < 80 && len > 1; ++step) {
      const Rect at{box.x + moved_x, box.y + moved_y, box.w, box.h};
      if (std::none_of(hud_.begin(), hud_.end(), [&](const Rect& r) { return overlaps(at, r); }))
        break;
      moved_x -= bx / len * 6;  // towards the screen's centre, keeping its bearing
      moved_y -= by / len * 6;
    }
    // Both the centre and the corners are shifted, since circles and texts are placed by the one
    // and polygons by the other.
    for (std::size_t k = i; k < end; ++k) {
      DrawCommand& c = cmds[k];
      c.centre.x += moved_x;
      c.centre.y += moved_y;
      for (std::size_t p = 0; p < c.count; ++p) {
        c.points[p].x += moved_x;
        c.points[p].y += moved_y;
      }
    }
    i = end;
  }
}

// The map is centred on the followed object, so that object stays in the middle and the ground
// moves round it. The backing is added first, ahead of all that lies on it.
void HudRules::add_minimap(engine::Engine& engine, const GameObject& followed, DrawList& out) {
  const MiniMap map(minimap_rect(out.width(), out.height(), top_), followed.position());
  const Rect r = map.r;
  DrawCommand& back = out.add(DrawKind::Polygon, Layer::Minimap, nullptr);
  back.points = {Point{r.x, r.y}, Point{r.x + r.w, r.y}, Point{r.x + r.w, r.y + r.h},
                 Point{r.x, r.y + r.h}};
  back.count = 4;
  back.fill = {0.30f, 0.45f, 0.22f, 0.85f};
  back.outline = {1, 1, 1, 0.9f};

  // The roads and the other carts, in the scenes' order; then the targets, north, the cart.
  engine::TargetMarkers* markers = nullptr;
  engine::Scene* scenes[] = {&engine.active_scene_object(), &engine.persistent_scene()};
  for (engine::Scene* scene : scenes) {
    for (const auto& owned : scene->objects()) {
      const GameObject& o = *owned;
      if (o.destroyed() || !o.active_in_hierarchy()) continue;
      // The first marker component found on an active object serves for the whole map; its targets
      // wait until after the loop so they follow the roads and rivals in the list.
      if (!markers) markers = o.get_component<engine::TargetMarkers>();
      const auto* road = o.get_component<engine::RoadLine>();
      if (road && road->enabled()) paint_map_road(out, map, o, *road);
      const auto* prop = o.get_component<engine::Prop>();
      // Only a cart prop with horses, worn by an active object, is a rival; the `within` test
      // leaves out the followed object's own cart, which gets the arrowhead instead.
      if (prop && prop->enabled() && prop->kind == engine::PropKind::Cart && prop->horses > 0 &&
          prop->on && prop->on->active_in_hierarchy() && !within(prop->on, &followed)) {
        paint_map_rival(out, map, *prop);
      }
    }
  }
  if (markers) paint_map_targets(out, map, *markers);
  paint_map_north(out, map);
  paint_map_heading(out, map, followed);
}

// World commands stay as the backdrop. Of the rest, only overlay commands from the panel or its
// descendants survive, so markers go too. The buttons are filtered by the same test, so no press
// lands on a control that is no longer drawn.
void HudRules::drop_all_but_panel(DrawList& out, std::vector<ButtonRegion>& buttons) {
  const GameObject* panel = panel_;
  out.keep_if([&](const DrawCommand& c) {
    if (c.layer == Layer::World) return true;
    return c.layer == Layer::Overlay && within(c.object, panel);
  });
  std::erase_if(buttons,
                [&](const ButtonRegion& b) { return !within(&b.button->game_object(), panel); });
}

void HudRules::finish(engine::Engine& engine, const GameObject* followed, DrawList& out,
                      std::vector<ButtonRegion>& buttons) {
  if (panel_) {
    drop_all_but_panel(out, buttons);
    return;
  }
  // A panel over the minimap's corner (the level's start panel) covers it.
  const Rect map = minimap_rect(out.width(), out.height(), top_);
  // With nothing to follow there is no map, which also makes the dereference on the next statement
  // valid.
  minimap_ = followed != nullptr &&
             std::none_of(large_.begin(), large_.end(), [&](const Rect& r) { return overlaps(r, map); });
  if (minimap_) add_minimap(engine, *followed, out);
  // Comes after the map is decided, because the map's square is one of the places markers must
  // leave.
  keep_markers_clear(out, buttons, minimap_);
}

}  // namespace screen
