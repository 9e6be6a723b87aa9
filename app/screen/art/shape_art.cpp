/*
 * Turns scene components into draw commands appended to a DrawList: renderer shapes, particles,
 * texts, target markers, toggles and sliders. Commands go in back to front, so a base is added
 * before the detail that covers it. World shapes start from a Footprint and pass through WorldView
 * to screen pixels, while particles, texts and controls get pixel positions directly. paint_shape
 * hands Route to paint_gate and Stripes to paint_stripes, and paint_control writes a toggle's
 * state through paint_text. Nothing is kept between calls: motion comes from the particle system's
 * playing time or the material's texture offset.
 */
#include "app/screen/art/shape_art.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/screen/art/paint.hpp"
#include "platform/game_object.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "platform/target_markers.hpp"
#include "platform/ui_controls.hpp"

namespace screen::art {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

/// A cheap, repeatable pseudo-random number in [0, 1) from two integers.
float hash01(std::uint64_t a, std::uint64_t b) {
  std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  // The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24 and rounding
  // can't lift it to 1.
  return static_cast<float>(h >> 40) / static_cast<float>(1ull << 24);
}

// In pixels at 720 high, before scaling. It equals the pin's height above its target, so a pin on
// the upper margin still ends at the screen's edge.
constexpr float kMarkerMargin = 28;

}  // namespace

Color first_material(const engine::Renderer& r) {
  // A renderer may show no material; the null check gives a default-built Color instead.
  const engine::Material* m = r.shown_material();
  return m ? m->color : Color{};
}

void paint_particles(DrawList& out, Layer layer, const GameObject& o, const engine::ParticleSystem& ps,
                     Point centre, float reach) {
  constexpr int kSpecks = 14;
  const float t = ps.playing_time();
  for (int i = 0; i < kSpecks; ++i) {
    const auto k = static_cast<std::uint64_t>(i);
    // Angle, rate and starting phase depend only on the object's id and the speck's index, so a
    // speck keeps its path from frame to frame without stored state. The offsets 100 and 200 keep
    // the three draws apart for 14 specks.
    const float angle = hash01(o.id(), k) * 6.2831853f;
    const float rate = 0.6f + hash01(o.id(), k + 100);
    const float phase = t * rate + hash01(o.id(), k + 200);
    const float life = phase - std::floor(phase);  // 0 at the centre, 1 at the edge
    DrawCommand& c = out.add(DrawKind::Circle, layer, &o);
    c.centre = {centre.x + std::cos(angle) * reach * life, centre.y - std::sin(angle) * reach * life};
    // Specks shrink and fade as they travel: with reach 100 and life 0.25, a speck is 25 pixels
    // out, 8.55 in radius and at 75% of the system's alpha.
    c.radius = std::max(1.5f, reach * 0.09f * (1.2f - life));
    c.fill = {ps.color.r, ps.color.g, ps.color.b, ps.color.a * (1 - life)};
  }
}

void paint_stripes(DrawList& out, Layer layer, const GameObject& o, const std::array<Point, 8>& corners,
                   Color color, float offset) {
  DrawCommand& base = out.add(DrawKind::Polygon, layer, &o);
  base.points = corners;
  base.count = 4;
  base.fill = color;
  constexpr int kBands = 8;  // dark bands across the texture's width (one texture repeat)
  // Just the fraction of the offset counts, also below zero: 2.25 and -0.75 both give 0.25.
  const float shift = offset - std::floor(offset);
  auto lerp = [](Point a, Point b, float t) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
  for (int i = -1; i < kBands; ++i) {
    float u0 = (static_cast<float>(i) - shift) / kBands;
    float u1 = u0 + 0.5f / kBands;
    // A band that crosses an edge is cut there. With shift 0.25, band 0 spans -0.031 to 0.031 and
    // is drawn from 0 to 0.031; a band wholly outside collapses to no width and is skipped.
    u0 = std::clamp(u0, 0.0f, 1.0f);
    u1 = std::clamp(u1, 0.0f, 1.0f);
    if (u1 <= u0) continue;
    DrawCommand& band = out.add(DrawKind::Polygon, layer, &o);
    // Both edges are walked left to right, 0 to 1 above and 3 to 2 below, so the band follows a
    // slanted quad without twisting.
    band.points = {lerp(corners[0], corners[1], u0), lerp(corners[0], corners[1], u1),
                   lerp(corners[3], corners[2], u1), lerp(corners[3], corners[2], u0)};
    band.count = 4;
    band.fill = shade(color, 0.88f);
  }
}

float texture_offset_x(const engine::Renderer& r) {
  // Without a material the offset is 0 and the stripes stand still.
  const engine::Material* m = r.shown_material();
  return m ? m->texture_offset.x : 0.0f;
}

void paint_shape(DrawList& out, const WorldView& v, const GameObject& o, const engine::Renderer& r,
                 const Footprint& f, bool body) {
  constexpr Layer layer = Layer::World;
  const Vec3 centre = f.centre, ax = f.ax, az = f.az;
  const Vec3 half{ax.length(), 0, az.length()};
  const Color color = first_material(r);

  // Each case returns by itself, and a shape value without a case draws nothing.
  switch (r.shape) {
    case engine::Shape::Sphere: {
      DrawCommand& c = out.add(DrawKind::Polygon, layer, &o);
      c.kind = DrawKind::Circle;
      c.centre = v.to_screen(centre);
      // The longer half axis sets the radius, so an unevenly scaled sphere still shows as a round
      // disc.
      c.radius = std::max(std::fabs(half.x), std::fabs(half.z)) * v.scale;
      c.fill = color;
      c.outline = shade(opaque(color), 0.55f);
      return;
    }
    case engine::Shape::Arrow: {
      // Shaft then head, pointing along the object's forward.
      DrawCommand& shaft = out.add(DrawKind::Polygon, layer, &o);
      set_quad(shaft, v, centre, ax, az, -0.3f, 0.3f, -1.0f, 0.1f);
      shaft.fill = color;
      shaft.outline = shade(opaque(color), 0.55f);
      DrawCommand& head = out.add(DrawKind::Polygon, layer, &o);
      // The tip lies at the footprint's front edge, and the base at 0.1 is where the shaft ends,
      // so the two parts meet. The fourth point is filler, as count is 3.
      head.points = {v.to_screen(centre + az), v.to_screen(centre + ax * 0.9f + az * 0.1f),
                     v.to_screen(centre - ax * 0.9f + az * 0.1f), Point{}};
      head.count = 3;
      head.fill = color;
      head.outline = shade(opaque(color), 0.55f);
      return;
    }
    case engine::Shape::Route: {
      // Checkpoints: a gate the cart drives through.
      paint_gate(out, v, o, f, color);
      return;
    }
    case engine::Shape::Stripes: {
      // The probe is never added to the list; it just carries the quad's screen corners to
      // paint_stripes.
      DrawCommand probe{};
      set_quad(probe, v, centre, ax, az, -1, 1, -1, 1);
      paint_stripes(out, layer, o, probe.points, color, texture_offset_x(r));
      return;
    }
    case engine::Shape::Quad: {
      DrawCommand& c = out.add(DrawKind::Polygon, layer, &o);
      set_quad(c, v, centre, ax, az, -1, 1, -1, 1);
      c.fill = color;
      return;
    }
    case engine::Shape::Box: {
      DrawCommand& c = out.add(DrawKind::Polygon, layer, &o);
      set_quad(c, v, centre, ax, az, -1, 1, -1, 1);
      c.fill = color;
      c.outline = shade(opaque(color), 0.55f);
      if (body) {
        // Bodies show their front, so a cart's heading reads at a glance.
        DrawCommand& front = out.add(DrawKind::Polygon, layer, &o);
        // From 0.6 to 1 on an axis running -1 to 1 is the front fifth of the box.
        set_quad(front, v, centre, ax, az, -1, 1, 0.6f, 1);
        front.fill = lift(color, 0.45f);
      }
      return;
    }
  }
}

void paint_text(DrawList& out, Layer layer, const GameObject& o, const std::string& text, Point centre,
                float height, Color color) {
  // Written as a negated >= so that a NaN height is refused too.
  if (text.empty() || !(height >= 1.0f) || color.a <= 0) return;
  DrawCommand& c = out.add(DrawKind::Polygon, layer, &o);
  c.kind = DrawKind::Text;
  c.text = text;
  c.centre = centre;
  c.text_height = height;
  c.fill = color;
  c.outline = contrast(color);
}

void paint_markers(DrawList& out, Layer layer, const WorldView& v, const engine::TargetMarkers& markers) {
  const float w = static_cast<float>(out.width()), h = static_cast<float>(out.height());
  // Pins, pointers and distances are made for a 720-pixel screen; larger on a larger one.
  const float k = std::max(1.0f, h / 720.0f);
  const float margin = kMarkerMargin * k;
  for (std::size_t i = 0; i < markers.targets.size(); ++i) {
    const GameObject* t = markers.targets[i];
    if (!t || t->destroyed() || !t->active_in_hierarchy()) continue;
    // The hidden list may be shorter than the targets; a target without an entry counts as shown.
    if (i < markers.hidden.size() && markers.hidden[i]) continue;
    Color color = kMarkerColor;
    if (auto* r = t->get_component<engine::Renderer>(); r && !r->materials.empty()) {
      color = opaque(r->materials.front().color);
    }
    const Point p = v.to_screen(t->position());
    if (p.x >= margin && p.x <= w - margin && p.y >= margin && p.y <= h - margin) {
      // In view: a pin over the target.
      DrawCommand& pin = out.add(DrawKind::Polygon, layer, nullptr);
      pin.points = {Point{p.x, p.y - 4 * k}, Point{p.x + 9 * k, p.y - 16 * k}, Point{p.x, p.y - 28 * k},
                    Point{p.x - 9 * k, p.y - 16 * k}};
      pin.count = 4;
      pin.fill = color;
      pin.outline = {0, 0, 0, 1};
      continue;
    }
    // Out of view: a pointer on the screen's edge, towards the target, with its distance.
    const float dx = p.x - v.cx, dy = p.y - v.cy;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A target on the view's centre has no direction, and dividing by its length would spoil the
    // pointer.
    if (len < 1e-3f) continue;
    const float ux = dx / len, uy = dy / len;
    // Distances along the direction to the side margin and to the top or bottom margin; the nearer
    // one wins, and 1e9 stands for no crossing. On 1280 by 720 with the centre at (640, 360),
    // direction (0.6, 0.8) gives 1020 and 415, so the pointer sits at (889, 692).
    const float sx = ux != 0 ? (v.cx - margin) / std::fabs(ux) : 1e9f;
    const float sy = uy != 0 ? (v.cy - margin) / std::fabs(uy) : 1e9f;
    const float reach = std::min(sx, sy);
    const Point e{v.cx + ux * reach, v.cy + uy * reach};
    DrawCommand& arrow = out.add(DrawKind::Polygon, layer, nullptr);
    // The tip is 14 ahead of the anchor and the base 8 behind it, 11 to either side along the
    // perpendicular (-uy, ux).
    arrow.points = {Point{e.x + ux * 14 * k, e.y + uy * 14 * k},
                    Point{e.x - (ux * 8 + uy * 11) * k, e.y - (uy * 8 - ux * 11) * k},
                    Point{e.x - (ux * 8 - uy * 11) * k, e.y - (uy * 8 + ux * 11) * k}, Point{}};
    arrow.count = 3;
    arrow.fill = color;
    arrow.outline = {0, 0, 0, 1};
    // Measured from the view's centre, not from any particular object.
    const Vec3 gap = flat(t->position() - v.centre);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f m", static_cast<double>(gap.length()));
    DrawCommand& label = out.add(DrawKind::Polygon, layer, nullptr);
    label.kind = DrawKind::Text;
    label.text = text;
    // Set 30 back towards the centre, clear of the pointer's base.
    label.centre = {e.x - ux * 30 * k, e.y - uy * 30 * k};
    label.text_height = 18 * k;
    label.fill = {1, 1, 1, 1};
    label.outline = {0, 0, 0, 0.85f};
  }
}

ControlRegion paint_control(DrawList& out, const GameObject& o, engine::Toggle* toggle, engine::Slider* slider,
                            Point c, Rect rect, float ppu) {
  // A toggle wins when both are given. Without one the slider is dereferenced unchecked, so the
  // caller must pass at least one of them.
  if (toggle) {
    const bool on = toggle->is_on;
    const float w = 1.0f * ppu, h = 0.5f * ppu;
    const Point s{c.x, c.y + 0.6f * ppu};
    DrawCommand& track = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    set_rect(track, Rect{s.x - w / 2, s.y - h / 2, w, h});
    track.fill = on ? Color{0.25f, 0.7f, 0.3f, 1} : Color{0.4f, 0.4f, 0.45f, 1};
    track.outline = {1, 1, 1, 0.9f};
    DrawCommand& knob = out.add(DrawKind::Circle, Layer::Overlay, &o);
    // The knob rests half a track height from either end: with ppu 100 the track is 100 by 50 and
    // the knob sits 25 left or right of its middle.
    knob.centre = {on ? s.x + w / 2 - h / 2 : s.x - w / 2 + h / 2, s.y};
    knob.radius = h * 0.42f;
    knob.fill = {1, 1, 1, 1};
    paint_text(out, Layer::Overlay, o, on ? "on" : "off", {s.x + w / 2 + h * 0.9f, s.y}, h * 0.6f, {1, 1, 1, 0.9f});
    return {toggle, nullptr, Rect{c.x - 1.3f * ppu, c.y - 0.4f * ppu, 2.6f * ppu, 1.35f * ppu}, {}};
  }
  const engine::Slider& s = *slider;
  const float span = s.max_value - s.min_value;
  // An empty range would divide by zero, so it shows as 0. With a range of 0 to 10, value 4 gives
  // 0.4; values outside the range stop at the ends.
  const float t = span != 0 ? std::clamp((s.value - s.min_value) / span, 0.0f, 1.0f) : 0.0f;
  const Rect bar{rect.x, c.y - rect.h / 4, rect.w, rect.h / 2};
  DrawCommand& back = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  set_rect(back, bar);
  back.fill = {0.3f, 0.3f, 0.35f, 1};
  back.outline = {1, 1, 1, 0.8f};
  if (t > 0) {
    DrawCommand& fill = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    set_rect(fill, Rect{bar.x, bar.y, bar.w * t, bar.h});
    fill.fill = {0.95f, 0.75f, 0.2f, 1};
  }
  DrawCommand& knob = out.add(DrawKind::Circle, Layer::Overlay, &o);
  knob.centre = {bar.x + bar.w * t, c.y};
  knob.radius = std::max(rect.h * 0.6f, 8.0f);
  knob.fill = {1, 1, 1, 1};
  knob.outline = {0.2f, 0.2f, 0.2f, 1};
  // The press area is wider than the rect by a knob radius on both sides, so a knob at either end
  // can be grabbed whole, and three times as high. The bar goes along as the span that matches the
  // value.
  return {nullptr, slider, Rect{rect.x - knob.radius, rect.y - rect.h, rect.w + 2 * knob.radius, rect.h * 3}, bar};
}

}  // namespace screen::art
