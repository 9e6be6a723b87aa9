#include "app/screen/draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ads.hpp"
#include "platform/button.hpp"
#include "platform/collider.hpp"
#include "app/screen/art/screen_art.hpp"
#include "app/screen/art/world_art.hpp"
#include "app/screen/hud_rules.hpp"
#include "app/screen/layer_layout.hpp"
#include "app/screen/text_fit.hpp"
#include "app/screen/state_text.hpp"
#include "platform/engine.hpp"
#include "platform/map.hpp"
#include "platform/particles.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/rigidbody.hpp"
#include "platform/services.hpp"
#include "platform/target_markers.hpp"
#include "platform/text_label.hpp"
#include "platform/ui_controls.hpp"
#include "platform/vehicle.hpp"

namespace screen {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

float banner_height(int height) { return std::max(20.0f, static_cast<float>(height) * 0.07f); }

namespace {

// The parts of an object the player looks at, found in one pass over its components.
struct Parts {
  engine::Renderer* renderer = nullptr;
  engine::Sprite* sprite = nullptr;
  engine::TextLabel* label = nullptr;
  engine::Button* button = nullptr;
  engine::Camera* camera = nullptr;
  engine::BoxCollider* box = nullptr;
  engine::SphereCollider* sphere = nullptr;
  engine::BoxCollider2D* box2d = nullptr;
  engine::TargetMarkers* markers = nullptr;
  engine::ChaseCamera* chase = nullptr;
  engine::GroundArea* ground = nullptr;
  engine::RoadLine* road = nullptr;
  engine::Prop* prop = nullptr;
  engine::SpriteCaption* caption = nullptr;
  engine::StateText* state_text = nullptr;
  engine::Toggle* toggle = nullptr;
  engine::Slider* slider = nullptr;
  engine::GoalPicture* goal = nullptr;
  engine::ParticleSystem* particles = nullptr;
};

template <class T>
bool take(engine::Component* c, T*& slot) {
  if (slot) return false;
  slot = engine::component_cast<T>(c);
  return slot != nullptr;
}

Parts parts_of(const GameObject& o) {
  Parts p;
  for (const auto& owned : o.components()) {
    engine::Component* c = owned.get();
    if (c->destroyed()) continue;
    take(c, p.renderer) || take(c, p.sprite) || take(c, p.label) || take(c, p.button) ||
        take(c, p.camera) || take(c, p.box) || take(c, p.sphere) || take(c, p.box2d) ||
        take(c, p.markers) || take(c, p.chase) || take(c, p.ground) || take(c, p.road) || take(c, p.prop) ||
        take(c, p.caption) || take(c, p.state_text) || take(c, p.toggle) || take(c, p.slider) ||
        take(c, p.goal) || take(c, p.particles);
  }
  return p;
}

bool drawable(const Parts& p) {
  return p.renderer || p.sprite || p.label || p.button || p.ground || p.road || p.prop || p.toggle || p.slider ||
         p.goal || p.particles;
}

/// Particles show only while their system plays.
bool particles_shown(const Parts& p) { return p.particles && p.particles->is_playing(); }

/// The overlay camera whose 2D layer holds `o` (itself or the nearest parent with one).
const GameObject* overlay_owner(const GameObject& o) {
  for (const GameObject* g = &o; g; g = g->parent()) {
    if (auto* cam = g->get_component<engine::Camera>(); cam && cam->overlay) return g;
  }
  return nullptr;
}

bool on_body(const GameObject& o) {
  for (const GameObject* g = &o; g; g = g->parent()) {
    if (g->get_component<engine::Rigidbody>()) return true;
  }
  return false;
}

/// A Renderer beside a Sprite or a TextLabel is its mesh: disabled, it hides them.
bool mesh_shown(const Parts& p) { return !p.renderer || p.renderer->enabled(); }

Color first_material(const engine::Renderer& r) {
  const engine::Material* m = r.shown_material();
  return m ? m->color : Color{};
}

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color towards_white(Color c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color opaque(Color c) { return {c.r, c.g, c.b, 1}; }
float luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
/// Black behind light text, white behind dark text, so text reads on any background.
Color contrast(Color c) {
  return luminance(c) > 0.5f ? Color{0, 0, 0, c.a * 0.85f} : Color{1, 1, 1, c.a * 0.85f};
}

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

WorldView make_world_view(engine::Engine& engine, const GameObject& cam_object,
                          const engine::Camera& cam, const Parts& parts, int width, int height) {
  WorldView v;
  v.width = static_cast<float>(width);
  v.height = static_cast<float>(height);
  v.cx = static_cast<float>(width) / 2;
  v.cy = static_cast<float>(height) / 2;
  v.scale = static_cast<float>(height) / 2 / (cam.view_size > 0 ? cam.view_size : 12.0f);
  const Vec3 forward = cam_object.forward();
  Vec3 ahead = flat(forward);
  if (ahead.length() < 1e-3f) ahead = flat(cam_object.up());  // looking straight down
  if (ahead.length() < 1e-3f) ahead = {0, 0, 1};
  v.ahead = ahead.normalized();
  v.right = {v.ahead.z, 0, -v.ahead.x};

  const GameObject* target = parts.chase && parts.chase->is_active_and_enabled() ? parts.chase->target
                                                                                 : nullptr;
  if (target && !target->destroyed()) {
    // The cart sits below the middle, so more of the way ahead is in view.
    v.centre = target->position() + v.ahead * (cam.view_size > 0 ? cam.view_size : 12.0f) * 0.3f;
    return v;
  }
  // Otherwise the point of the ground the camera looks at.
  const Vec3 from = cam_object.position();
  v.centre = from;
  if (forward.y < -0.05f) {
    engine::RaycastHit hit;
    const float ground = engine.physics().raycast_down(from, 10000.0f, hit) ? hit.point.y : 0.0f;
    const float t = (ground - from.y) / forward.y;
    if (t > 0) v.centre = from + forward * t;
  }
  return v;
}

struct Bounds {
  Vec3 centre{};
  Vec3 half{0.5f, 0.5f, 0.5f};
};

/// A shape's mesh is a unit shape; a collider of its kind on the object gives it its bounds.
Bounds mesh_bounds(const Parts& p, engine::Shape shape) {
  if (shape == engine::Shape::Sphere && p.sphere) {
    return {p.sphere->center, {p.sphere->radius, p.sphere->radius, p.sphere->radius}};
  }
  if (shape != engine::Shape::Sphere && p.box) return {p.box->center, p.box->size * 0.5f};
  return {};
}

void set_quad(DrawCommand& c, const WorldView& v, Vec3 centre, Vec3 ax, Vec3 az, float u0, float u1,
              float w0, float w1) {
  // Corners at (u, w) in [-1, 1] along the two half-extent axes, in winding order.
  const float us[4] = {u0, u1, u1, u0};
  const float ws[4] = {w1, w1, w0, w0};
  for (std::size_t i = 0; i < 4; ++i) c.points[i] = v.to_screen(centre + ax * us[i] + az * ws[i]);
  c.count = 4;
}

void set_rect(DrawCommand& c, Rect r) {
  c.points = {Point{r.x, r.y}, Point{r.x + r.w, r.y}, Point{r.x + r.w, r.y + r.h}, Point{r.x, r.y + r.h}};
  c.count = 4;
}

/// The ground rectangle a shape covers: its mesh bounds at the object's scale and heading.
art::Footprint footprint_of(const GameObject& o, const Parts& p, engine::Shape shape) {
  const Bounds b = mesh_bounds(p, shape);
  const Vec3 half = Vec3::scale(o.lossy_scale(), b.half);
  const engine::Quat rot = o.rotation();
  return {o.transform_point(b.centre), flat(rot * Vec3::right()) * half.x, flat(rot * Vec3::forward()) * half.z};
}

/// A cheap, repeatable pseudo-random number in [0, 1) from two integers.
float hash01(std::uint64_t a, std::uint64_t b) {
  std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  return static_cast<float>(h >> 40) / static_cast<float>(1ull << 24);
}

/// A playing particle system: specks that fly out from `centre` up to `reach` pixels and fade,
/// each on its own repeating path, so the effect moves from frame to frame.
void add_particles(DrawList& out, Layer layer, const GameObject& o, const engine::ParticleSystem& ps,
                   Point centre, float reach) {
  constexpr int kSpecks = 14;
  const float t = ps.playing_time();
  for (int i = 0; i < kSpecks; ++i) {
    const auto k = static_cast<std::uint64_t>(i);
    const float angle = hash01(o.id(), k) * 6.2831853f;
    const float rate = 0.6f + hash01(o.id(), k + 100);
    const float phase = t * rate + hash01(o.id(), k + 200);
    const float life = phase - std::floor(phase);  // 0 at the centre, 1 at the edge
    DrawCommand& c = out.add(DrawKind::Circle, layer, &o);
    c.centre = {centre.x + std::cos(angle) * reach * life, centre.y - std::sin(angle) * reach * life};
    c.radius = std::max(1.5f, reach * 0.09f * (1.2f - life));
    c.fill = {ps.color.r, ps.color.g, ps.color.b, ps.color.a * (1 - life)};
  }
}

/// A Stripes shape inside the convex quad of the first four `corners` (in winding order: top-left, top-right,
/// bottom-right, bottom-left): bands across its width, shifted by the texture offset's x.
void add_stripes(DrawList& out, Layer layer, const GameObject& o, const std::array<Point, 8>& corners,
                 Color color, float offset) {
  DrawCommand& base = out.add(DrawKind::Polygon, layer, &o);
  base.points = corners;
  base.count = 4;
  base.fill = color;
  constexpr int kBands = 8;  // dark bands across the texture's width (one texture repeat)
  const float shift = offset - std::floor(offset);
  auto lerp = [](Point a, Point b, float t) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
  for (int i = -1; i < kBands; ++i) {
    float u0 = (static_cast<float>(i) - shift) / kBands;
    float u1 = u0 + 0.5f / kBands;
    u0 = std::clamp(u0, 0.0f, 1.0f);
    u1 = std::clamp(u1, 0.0f, 1.0f);
    if (u1 <= u0) continue;
    DrawCommand& band = out.add(DrawKind::Polygon, layer, &o);
    band.points = {lerp(corners[0], corners[1], u0), lerp(corners[0], corners[1], u1),
                   lerp(corners[3], corners[2], u1), lerp(corners[3], corners[2], u0)};
    band.count = 4;
    band.fill = scaled(color, 0.88f);
  }
}

float texture_offset_x(const engine::Renderer& r) {
  const engine::Material* m = r.shown_material();
  return m ? m->texture_offset.x : 0.0f;
}

void add_world_shape(DrawList& out, Layer layer,
                     const WorldView& v, const GameObject& o, const Parts& p) {
  const engine::Renderer& r = *p.renderer;
  const art::Footprint f = footprint_of(o, p, r.shape);
  const Vec3 centre = f.centre, ax = f.ax, az = f.az;
  const Vec3 half{ax.length(), 0, az.length()};
  const Color color = first_material(r);

  switch (r.shape) {
    case engine::Shape::Sphere: {
      DrawCommand& c = out.add(DrawKind::Polygon, layer, &o);
      c.kind = DrawKind::Circle;
      c.centre = v.to_screen(centre);
      c.radius = std::max(std::fabs(half.x), std::fabs(half.z)) * v.scale;
      c.fill = color;
      c.outline = scaled(opaque(color), 0.55f);
      return;
    }
    case engine::Shape::Arrow: {
      // Shaft then head, pointing along the object's forward.
      DrawCommand& shaft = out.add(DrawKind::Polygon, layer, &o);
      set_quad(shaft, v, centre, ax, az, -0.3f, 0.3f, -1.0f, 0.1f);
      shaft.fill = color;
      shaft.outline = scaled(opaque(color), 0.55f);
      DrawCommand& head = out.add(DrawKind::Polygon, layer, &o);
      head.points = {v.to_screen(centre + az), v.to_screen(centre + ax * 0.9f + az * 0.1f),
                     v.to_screen(centre - ax * 0.9f + az * 0.1f), Point{}};
      head.count = 3;
      head.fill = color;
      head.outline = scaled(opaque(color), 0.55f);
      return;
    }
    case engine::Shape::Route: {
      // Checkpoints: a gate the cart drives through.
      art::paint_gate(out, v, o, f, color);
      return;
    }
    case engine::Shape::Stripes: {
      DrawCommand probe{};
      set_quad(probe, v, centre, ax, az, -1, 1, -1, 1);
      add_stripes(out, layer, o, probe.points, color, texture_offset_x(r));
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
      c.outline = scaled(opaque(color), 0.55f);
      if (on_body(o)) {
        // Bodies show their front, so a cart's heading reads at a glance.
        DrawCommand& front = out.add(DrawKind::Polygon, layer, &o);
        set_quad(front, v, centre, ax, az, -1, 1, 0.6f, 1);
        front.fill = towards_white(color, 0.45f);
      }
      return;
    }
  }
}

void add_text(DrawList& out, Layer layer, const GameObject& o,
              const std::string& text, Point centre, float height, Color color) {
  if (text.empty() || !(height >= 1.0f) || color.a <= 0) return;
  DrawCommand& c = out.add(DrawKind::Polygon, layer, &o);
  c.kind = DrawKind::Text;
  c.text = text;
  c.centre = centre;
  c.text_height = height;
  c.fill = color;
  c.outline = contrast(color);
}

constexpr float kMarkerMargin = 28;

void add_markers(DrawList& out, Layer layer, const WorldView& v,
                 const engine::TargetMarkers& markers) {
  const float w = static_cast<float>(out.width()), h = static_cast<float>(out.height());
  // Pins, pointers and distances are made for a 720-pixel screen; larger on a larger one.
  const float k = std::max(1.0f, h / 720.0f);
  const float margin = kMarkerMargin * k;
  for (std::size_t i = 0; i < markers.targets.size(); ++i) {
    const GameObject* t = markers.targets[i];
    if (!t || t->destroyed() || !t->active_in_hierarchy()) continue;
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
    if (len < 1e-3f) continue;
    const float ux = dx / len, uy = dy / len;
    const float sx = ux != 0 ? (v.cx - margin) / std::fabs(ux) : 1e9f;
    const float sy = uy != 0 ? (v.cy - margin) / std::fabs(uy) : 1e9f;
    const float reach = std::min(sx, sy);
    const Point e{v.cx + ux * reach, v.cy + uy * reach};
    DrawCommand& arrow = out.add(DrawKind::Polygon, layer, nullptr);
    arrow.points = {Point{e.x + ux * 14 * k, e.y + uy * 14 * k},
                    Point{e.x - (ux * 8 + uy * 11) * k, e.y - (uy * 8 - ux * 11) * k},
                    Point{e.x - (ux * 8 - uy * 11) * k, e.y - (uy * 8 + ux * 11) * k}, Point{}};
    arrow.count = 3;
    arrow.fill = color;
    arrow.outline = {0, 0, 0, 1};
    const Vec3 gap = flat(t->position() - v.centre);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f m", static_cast<double>(gap.length()));
    DrawCommand& label = out.add(DrawKind::Polygon, layer, nullptr);
    label.kind = DrawKind::Text;
    label.text = text;
    label.centre = {e.x - ux * 30 * k, e.y - uy * 30 * k};
    label.text_height = 18 * k;
    label.fill = {1, 1, 1, 1};
    label.outline = {0, 0, 0, 0.85f};
  }
}

/// The number `o`'s label reads (a level card's), for a goal picture without a state.
bool label_number(const GameObject* o, long long& out) {
  const auto* label = o ? o->get_component<engine::TextLabel>() : nullptr;
  if (!label || label->text.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(label->text.c_str(), &end, 10);
  return end && *end == '\0';
}

/// What the art needs to know of a sprite of the 2D layers drawn over `r`.
art::SpriteSeen sprite_seen(const Parts& p, Rect r, float ppu, float screen_h, float time) {
  art::SpriteSeen s;
  s.name = p.sprite->sprite;
  s.rect = r;
  s.color = p.sprite->color;
  if (p.renderer) s.tint = first_material(*p.renderer);
  s.button = p.button != nullptr;
  s.state.pressed = p.button && p.button->held();
  if (p.label && p.label->enabled()) {
    s.label = p.label->text;
    s.label_px = p.label->size * ppu;
  }
  s.screen_h = screen_h;
  s.time = time;
  return s;
}

// A toggle: a switch under its label, lit when on. A slider: its track over the object's
// rect, filled up to its value, with a knob.
void add_control(DrawList& out, const GameObject& o, const Parts& p, Point c, Rect rect, float ppu) {
  if (p.toggle) {
    const bool on = p.toggle->is_on;
    const float w = 1.0f * ppu, h = 0.5f * ppu;
    const Point s{c.x, c.y + 0.6f * ppu};
    DrawCommand& track = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    set_rect(track, Rect{s.x - w / 2, s.y - h / 2, w, h});
    track.fill = on ? Color{0.25f, 0.7f, 0.3f, 1} : Color{0.4f, 0.4f, 0.45f, 1};
    track.outline = {1, 1, 1, 0.9f};
    DrawCommand& knob = out.add(DrawKind::Circle, Layer::Overlay, &o);
    knob.centre = {on ? s.x + w / 2 - h / 2 : s.x - w / 2 + h / 2, s.y};
    knob.radius = h * 0.42f;
    knob.fill = {1, 1, 1, 1};
    add_text(out, Layer::Overlay, o, on ? "on" : "off", {s.x + w / 2 + h * 0.9f, s.y}, h * 0.6f, {1, 1, 1, 0.9f});
    out.add_control({p.toggle, nullptr, Rect{c.x - 1.3f * ppu, c.y - 0.4f * ppu, 2.6f * ppu, 1.35f * ppu}, {}});
    return;
  }
  const engine::Slider& s = *p.slider;
  const float span = s.max_value - s.min_value;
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
  out.add_control({nullptr, p.slider, Rect{rect.x - knob.radius, rect.y - rect.h, rect.w + 2 * knob.radius, rect.h * 3}, bar});
}

}  // namespace

DrawListBuilder::DrawListBuilder() : hud_(std::make_unique<HudRules>()) {}
DrawListBuilder::~DrawListBuilder() = default;

void DrawListBuilder::settle_markers(DrawList& out) {
  if (!hud_->panel()) hud_->settle_markers(out);
}

const engine::Prop* DrawListBuilder::worn_by(const GameObject& o) const {
  auto it = std::lower_bound(worn_.begin(), worn_.end(), &o,
                             [](const Worn& w, const GameObject* key) { return w.object < key; });
  return it != worn_.end() && it->object == &o ? it->prop : nullptr;
}

bool DrawListBuilder::held_back(const GameObject& o) const {
  for (const GameObject* g = &o; g; g = g->parent()) {
    if (std::binary_search(hidden_.begin(), hidden_.end(), g)) return true;
  }
  return false;
}

bool DrawListBuilder::gauge_flashes(const GameObject& o, double now) {
  const float x = o.local_scale().x;
  for (Gauge& g : gauge_state_) {
    if (g.object_id != o.id()) continue;
    if (x < g.last_x - 0.005f) g.flash_until = now + kGaugeFlash;
    g.last_x = x;
    return now < g.flash_until;
  }
  gauge_state_.push_back({o.id(), x, 0});
  return false;
}

DrawListBuilder::Moving& DrawListBuilder::motion_of(const GameObject& o, std::int64_t frame, float dt) {
  const Vec3 now = o.position();
  for (Moving& m : moving_) {
    if (m.object_id != o.id()) continue;
    if (m.frame != frame) {
      const Vec3 d = flat(now - m.last);
      const float along = d.x * o.forward().x + d.z * o.forward().z;
      m.rolled += along;
      m.speed = dt > 0 ? d.length() / dt : 0;
      if (m.rolled > 1e4f || m.rolled < -1e4f) m.rolled = std::fmod(m.rolled, 100.0f);
      m.last = now;
      m.frame = frame;
    }
    return m;
  }
  moving_.push_back({o.id(), now, 0, 0, frame});
  return moving_.back();
}

void DrawListBuilder::build(engine::Engine& engine, int width, int height, DrawList& out, Extent extent) {
  const bool world_painted = extent == Extent::Frame;
  out.reset(width, height);
  world_.clear();
  for (std::size_t i = 0; i < overlays_used_; ++i) overlays_[i].items.clear();
  overlays_used_ = 0;

  engine::Scene* scenes[] = {&engine.active_scene_object(), &engine.persistent_scene()};

  // The world camera: the deepest enabled camera that is not an overlay (later ones win ties).
  const GameObject* world_cam = nullptr;
  const engine::Camera* world_camera = nullptr;
  for (engine::Scene* scene : scenes) {
    for (const auto& owned : scene->objects()) {
      const GameObject& o = *owned;
      if (o.destroyed() || !o.active_in_hierarchy()) continue;
      for (const auto& c : o.components()) {
        auto* cam = engine::component_cast<const engine::Camera>(c.get());
        if (!cam || cam->destroyed() || !cam->enabled()) continue;
        if (cam->overlay) {
          if (overlays_used_ == overlays_.size()) overlays_.push_back({});
          OverlayLayer& layer = overlays_[overlays_used_++];
          layer.camera_object = &o;
          layer.camera = cam;
          layer.items.clear();
        } else if (!world_camera || cam->depth >= world_camera->depth) {
          world_cam = &o;
          world_camera = cam;
        }
      }
    }
  }
  // Plain sorts with the creation order as the last key: stable, and nothing allocated per frame.
  std::sort(overlays_.begin(), overlays_.begin() + static_cast<std::ptrdiff_t>(overlays_used_),
            [](const OverlayLayer& a, const OverlayLayer& b) {
              return a.camera->depth != b.camera->depth ? a.camera->depth < b.camera->depth
                                                        : a.camera_object->id() < b.camera_object->id();
            });
  // A scene without any world camera (the placeholder menus) is a screen of its own.
  OverlayLayer* fallback = nullptr;
  if (!world_camera) {
    if (overlays_used_ == overlays_.size()) overlays_.push_back({});
    // It goes under every camera's layer.
    std::rotate(overlays_.begin(), overlays_.begin() + static_cast<std::ptrdiff_t>(overlays_used_),
                overlays_.begin() + static_cast<std::ptrdiff_t>(overlays_used_ + 1));
    ++overlays_used_;
    fallback = &overlays_[0];
    fallback->camera_object = nullptr;
    fallback->camera = nullptr;
    fallback->items.clear();
  }

  // Props worn by other objects replace those objects' own shapes.
  worn_.clear();
  hidden_.clear();
  gauges_.clear();
  for (engine::Scene* scene : scenes) {
    for (const auto& owned : scene->objects()) {
      const GameObject& o = *owned;
      if (o.destroyed()) continue;
      for (const auto& c : o.components()) {
        if (auto* rule = engine::component_cast<const engine::ShowWhen>(c.get());
            rule && !rule->destroyed() && rule->enabled() && o.active_in_hierarchy() && !shown_by(*rule, state_)) {
          for (const GameObject* h : rule->objects) {
            if (h) hidden_.push_back(h);
          }
        }
        if (auto* cue = engine::component_cast<const engine::CueOnShrink>(c.get());
            cue && !cue->destroyed() && cue->enabled() && cue->object && o.active_in_hierarchy()) {
          gauges_.push_back(cue->object);
        }
        auto* prop = world_painted ? engine::component_cast<const engine::Prop>(c.get()) : nullptr;
        if (prop && !prop->destroyed() && prop->enabled() && prop->on && !prop->on->destroyed()) {
          worn_.push_back({prop->on, prop});
        }
      }
    }
  }
  std::sort(worn_.begin(), worn_.end(), [](const Worn& a, const Worn& b) { return a.object < b.object; });
  std::sort(hidden_.begin(), hidden_.end());

  engine::TargetMarkers* markers = nullptr;
  const engine::ScreenPanels* panels = nullptr;
  for (engine::Scene* scene : scenes) {
    for (const auto& owned : scene->objects()) {
      const GameObject& o = *owned;
      if (o.destroyed() || !o.active_in_hierarchy()) continue;
      // Without the world, a world object shows nothing (its parts need no look).
      const bool painted = world_painted || fallback || overlay_owner(o);
      const Parts p = painted ? parts_of(o) : Parts{};
      if (p.markers && !markers) markers = p.markers;
      if (!hidden_.empty() && held_back(o)) continue;
      if (!panels) panels = o.get_component<engine::ScreenPanels>();
      if (!drawable(p)) continue;
      const int order = p.sprite     ? p.sprite->sorting_order
                        : p.renderer ? p.renderer->sorting_order
                        : p.ground    ? p.ground->sorting_order
                        : p.road      ? p.road->sorting_order
                        : p.prop      ? p.prop->sorting_order
                        : p.particles ? p.particles->sorting_order
                                      : 0;
      if (const GameObject* owner = overlay_owner(o)) {
        for (std::size_t i = 0; i < overlays_used_; ++i) {
          OverlayLayer& layer = overlays_[i];
          if (layer.camera_object != owner) continue;
          const float z = owner->inverse_transform_point(o.position()).z;
          layer.items.push_back({&o, order, z});
          break;
        }
        continue;  // a layer whose camera is off draws nothing
      }
      if (fallback) {
        fallback->items.push_back({&o, order, o.position().z});
      } else if (world_painted) {
        const Vec3 top = o.transform_point({0, 0.5f, 0});
        world_.push_back({&o, order, top.y});
        if (p.road) world_.push_back({&o, order - 1, top.y, true});
      }
    }
  }

  const GameObject* followed = nullptr;
  WorldView view;
  if (world_camera) {
    out.world_camera_ = world_cam;
    const Parts cam_parts = parts_of(*world_cam);
    view = make_world_view(engine, *world_cam, *world_camera, cam_parts, width, height);
    view.cx += shake_x_;
    view.cy += shake_y_;
    if (cam_parts.chase && cam_parts.chase->is_active_and_enabled() && cam_parts.chase->target &&
        !cam_parts.chase->target->destroyed()) {
      followed = cam_parts.chase->target;
    }
    std::sort(world_.begin(), world_.end(), [](const Item& a, const Item& b) {
      if (a.sorting_order != b.sorting_order) return a.sorting_order < b.sorting_order;
      if (a.depth != b.depth) return a.depth < b.depth;
      return a.object->id() < b.object->id();
    });
    for (const Item& item : world_) {
      const GameObject& o = *item.object;
      const Parts p = parts_of(o);
      if (item.verge) {
        if (p.road->enabled()) art::paint_road(out, view, o, *p.road, art::RoadPass::Verge);
        continue;
      }
      const Vec3 s = o.lossy_scale();
      if (p.sprite) {
        if (p.sprite->enabled() && mesh_shown(p)) {
          const Vec3 ax = flat(o.rotation() * Vec3::right()) * (s.x / 2);
          const Vec3 az = flat(o.rotation() * Vec3::forward()) * (s.z / 2);
          DrawCommand& c = out.add(DrawKind::Polygon, Layer::World, &o);
          set_quad(c, view, o.position(), ax, az, -1, 1, -1, 1);
          c.fill = p.sprite->color;
        }
      } else if (const engine::Prop* worn = p.renderer ? worn_by(o) : nullptr) {
        const art::Footprint f = footprint_of(o, p, p.renderer->shape);
        art::Motion motion;
        if (worn->kind == engine::PropKind::Cart || worn->kind == engine::PropKind::Horse) {
          const Moving& m = motion_of(o, engine.time().frame_count, engine.time().delta_time);
          motion = {m.rolled, m.speed};
        }
        const Color base = worn->color.a > 0 ? worn->color : first_material(*p.renderer);
        art::paint_prop(out, view, o, worn->kind, f, base, motion, worn->horses);
      } else if (p.renderer && !p.label && p.renderer->enabled()) {
        add_world_shape(out, Layer::World, view, o, p);
      }
      if (p.ground && p.ground->enabled()) art::paint_ground(out, view, o, *p.ground);
      if (p.road && p.road->enabled()) art::paint_road(out, view, o, *p.road, art::RoadPass::Surface);
      if (p.prop && p.prop->enabled() && !p.prop->on) {
        art::Footprint f{o.position(), flat(o.rotation() * Vec3::right()), flat(o.rotation() * Vec3::forward())};
        const Vec3 s2 = o.lossy_scale();
        const Vec2 size = p.prop->size.x > 0 && p.prop->size.y > 0 ? p.prop->size : Vec2{s2.x, s2.z};
        f.ax = f.ax * (size.x / 2);
        f.az = f.az * (size.y / 2);
        art::Motion motion;
        if (p.prop->kind == engine::PropKind::Cart || p.prop->kind == engine::PropKind::Horse) {
          const Moving& m = motion_of(o, engine.time().frame_count, engine.time().delta_time);
          motion = {m.rolled, m.speed};
        }
        art::paint_prop(out, view, o, p.prop->kind, f, p.prop->color, motion, p.prop->horses);
      }
      if (p.label && p.label->enabled() && mesh_shown(p) && s.x != 0 && s.y != 0) {
        const Color tint = p.renderer ? first_material(*p.renderer) : Color{};
        add_text(out, Layer::World, o, p.label->text, view.to_screen(o.position()), p.label->size * view.scale,
                 times(p.label->color, tint));
      }
      if (particles_shown(p)) {
        const float reach = p.particles->radius * std::max(std::fabs(s.x), std::fabs(s.z)) * view.scale;
        add_particles(out, Layer::World, o, *p.particles, view.to_screen(o.position()), reach);
      }
    }
    if (markers && world_painted) add_markers(out, Layer::Markers, view, *markers);
  }

  // A shown banner takes its strip of the screen; the 2D layers fit in what is left.
  float strip_top = 0, strip_bottom = 0;
  if (const engine::ads::BannerView* banner = engine.services().ads.visible_banner()) {
    (banner->position() == engine::ads::AdPosition::Top ? strip_top : strip_bottom) = banner_height(height);
  }
  hud_->begin(panels, strip_top);
  const float layer_height = static_cast<float>(height) - strip_top - strip_bottom;
  bool scale_set = false;
  for (std::size_t li = 0; li < overlays_used_; ++li) {
    OverlayLayer& layer = overlays_[li];
    const float view_size = layer.camera && layer.camera->view_size > 0 ? layer.camera->view_size : 5.0f;
    layout_.begin(layer_frame(static_cast<float>(width), strip_top, layer_height, view_size), layer.camera_object);
    if (!layer.camera_object) {
      for (engine::Scene* scene : scenes) {
        for (const auto& owned : scene->objects()) {
          if (!owned->destroyed() && !owned->parent()) layout_.add_root(*owned);
        }
      }
    }
    const float ppu = layout_.frame().ppu;
    if (!scale_set && layer.camera) {
      out.overlay_scale_ = ppu;
      scale_set = true;
    }
    const float cx = layout_.frame().cx, cy = layout_.frame().cy;
    // Where an object of this layer lands: its centre, and its size at scale 1.
    struct Placed {
      Point c;
      Vec3 s;
      bool root;
      Anchor anchor;
    };
    auto place = [&](const GameObject& g) {
      const Vec3 local = layer.camera_object ? layer.camera_object->inverse_transform_point(g.position())
                                             : g.position();
      Vec3 s = g.lossy_scale();
      if (layer.camera_object) {
        const Vec3 cs = layer.camera_object->lossy_scale();
        s = {cs.x != 0 ? s.x / cs.x : 0, cs.y != 0 ? s.y / cs.y : 0, s.z};
      }
      const Anchor a = layout_.anchor_of(g);
      const bool root = &layout_.root_of(g) == &g;
      return Placed{Point{cx + (local.x + a.dx) * ppu, cy - (local.y + a.dy) * ppu}, s, root, a};
    };
    // The sprite rect a label of `g` fits in: its own sprite (a button's), else the smallest
    // sprite round it among its parents and their children (a panel's backdrop), the nearest
    // parent first; else the screen. True for its own.
    auto sprite_rect = [&](const GameObject& b, Rect& r) {
      // (A sprite drawn clear, kept for its sorting order, is no box to fit in.)
      const auto* sp = b.get_component<engine::Sprite>();
      if (!sp || !sp->enabled() || sp->color.a <= 0.05f || !b.active_in_hierarchy() ||
          (!hidden_.empty() && held_back(b)))
        return false;
      const Placed pb = place(b);
      const float bw = std::fabs(pb.s.x * sp->size.x) * ppu * (pb.root ? pb.anchor.stretch_x : 1);
      const float bh = std::fabs(pb.s.y * sp->size.y) * ppu * (pb.root ? pb.anchor.stretch_y : 1);
      if (bw < 1 || bh < 1) return false;
      r = {pb.c.x - bw / 2, pb.c.y - bh / 2, bw, bh};
      return true;
    };
    auto box_of = [&](const GameObject& g, Point at, Rect& box) {
      if (sprite_rect(g, box)) return true;
      for (const GameObject* b = g.parent(); b; b = b->parent()) {
        bool found = false;
        auto consider = [&](const GameObject& k) {
          Rect r;
          if (&k == &g || !sprite_rect(k, r) || !r.contains(at)) return;
          if (!found || r.w * r.h < box.w * box.h) box = r;
          found = true;
        };
        consider(*b);
        for (const GameObject* k : b->children()) {
          if (k && !k->destroyed()) consider(*k);
        }
        if (found) return false;
        if (b == layer.camera_object) break;
      }
      box = {0, strip_top, static_cast<float>(width), layer_height};
      return false;
    };
    // Farther from the camera first; equal distances keep the scene's order.
    std::sort(layer.items.begin(), layer.items.end(), [](const Item& a, const Item& b) {
      if (a.sorting_order != b.sorting_order) return a.sorting_order < b.sorting_order;
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.object->id() < b.object->id();
    });
    for (const Item& item : layer.items) {
      const GameObject& o = *item.object;
      const Parts p = parts_of(o);
      const Placed at = place(o);
      const Vec3 s = at.s;
      const Point c = at.c;
      // A cover (a loading screen) stretches to the whole screen; its children do not.
      const float w = std::fabs(s.x) * ppu * (at.root ? at.anchor.stretch_x : 1);
      const float h = std::fabs(s.y) * ppu * (at.root ? at.anchor.stretch_y : 1);
      const Rect rect{c.x - w / 2, c.y - h / 2, w, h};
      // An object turned against its camera shows its rect as the camera sees it: turned in
      // the screen's plane, or narrowed when it turns out of it.
      const engine::Quat turn =
          layer.camera_object ? layer.camera_object->rotation().inverse() * o.rotation() : o.rotation();
      const bool turned = std::fabs(turn.w) < 0.99999f;
      auto shape_of = [&](float rw, float rh, DrawCommand& q) {
        if (!turned) {
          set_rect(q, Rect{c.x - rw / 2, c.y - rh / 2, rw, rh});
          return;
        }
        const Vec3 ax = turn * Vec3::right() * (rw / 2), ay = turn * Vec3::up() * (rh / 2);
        q.points = {Point{c.x - ax.x + ay.x, c.y + ax.y - ay.y}, Point{c.x + ax.x + ay.x, c.y - ax.y - ay.y},
                    Point{c.x + ax.x - ay.x, c.y - ax.y + ay.y}, Point{c.x - ax.x - ay.x, c.y + ax.y + ay.y}};
        q.count = 4;
      };

      bool sprite_drawn = false;
      art::SpriteArt look;
      Color under{};
      if (p.sprite) {
        const float sw = w * p.sprite->size.x, sh = h * p.sprite->size.y;
        if (p.sprite->enabled() && mesh_shown(p) && sw > 0 && sh > 0) {
          const bool gauge = std::find(gauges_.begin(), gauges_.end(), &o) != gauges_.end();
          const bool flash = gauge && gauge_flashes(o, engine.time().unscaled_time);
          if (gauge && std::fabs(o.local_scale().x) > 1e-4f) {
            // A gauge of knocks (the health bar) shows against its full length, its scale 1.
            DrawCommand& back = out.add(DrawKind::Polygon, Layer::Overlay, &o);
            const float full = sw / std::fabs(o.local_scale().x);
            shape_of(full + 4, sh + 4, back);
            back.fill = {0, 0, 0, 0.55f};
            back.outline = flash ? Color{1, 0.2f, 0.15f, 1} : Color{1, 1, 1, 0.85f};
          }
          // The sprite's picture when the art has one (turned as the object is), else its rect.
          const std::size_t first = out.used_;
          if (!gauge) {
            const float clock = static_cast<float>(std::fmod(engine.time().unscaled_time, 3600.0));
            look = art::paint_sprite(out, o, sprite_seen(p, Rect{c.x - sw / 2, c.y - sh / 2, sw, sh}, ppu, layer_height, clock));
          }
          if (look.drawn && turned) {
            const Vec3 ax = turn * Vec3::right(), ay = turn * Vec3::up();
            art::turn_commands(out, first, c, {ax.x, ax.y}, {ay.x, ay.y});
          }
          if (!look.drawn) {
            DrawCommand& q = out.add(DrawKind::Polygon, Layer::Overlay, &o);
            shape_of(sw, sh, q);
            q.fill = p.sprite->color;
            q.outline = scaled(p.sprite->color, 0.55f);
            if (flash) {
              // A knock: the bar flashes red and white for a moment.
              const bool red = std::fmod(engine.time().unscaled_time, 0.24) < 0.12;
              q.fill = red ? Color{1, 0.15f, 0.1f, 1} : Color{1, 1, 1, 1};
            }
          }
          hud_->sprite_drawn(out, o, Rect{c.x - sw / 2, c.y - sh / 2, sw, sh});
          sprite_drawn = true;
          under = p.sprite->color;
        }
      } else if (p.renderer && !p.label && p.renderer->enabled() && w > 0 && h > 0) {
        const Color color = first_material(*p.renderer);
        if (p.renderer->shape == engine::Shape::Stripes) {
          DrawCommand corners{};
          shape_of(w, h, corners);
          add_stripes(out, Layer::Overlay, o, corners.points, color, texture_offset_x(*p.renderer));
        } else {
          DrawCommand& q = out.add(DrawKind::Polygon, Layer::Overlay, &o);
          if (p.renderer->shape == engine::Shape::Sphere) {
            q.kind = DrawKind::Circle;
            q.centre = c;
            q.radius = std::max(w, h) / 2;
          } else {
            shape_of(w, h, q);
          }
          q.fill = color;
        }
      }
      if (particles_shown(p)) {
        const float reach = p.particles->radius * std::max(std::fabs(s.x), std::fabs(s.y)) * ppu;
        add_particles(out, Layer::Overlay, o, *p.particles, c, reach);
      }
      if (p.label && p.label->enabled() && mesh_shown(p) && s.x != 0 && s.y != 0) {
        // A label's size is in layer units whatever the scale; a collapsed object hides it.
        const Color tint = p.renderer ? first_material(*p.renderer) : Color{};
        const std::string* caption = p.caption && p.caption->enabled() ? p.caption->current(state_) : nullptr;
        // (Texts off screen, like a dialog's waiting to slide in, are not worked out.)
        const bool seen = c.x > -static_cast<float>(width) / 2 && c.x < static_cast<float>(width) * 1.5f &&
                          c.y > -static_cast<float>(height) / 2 && c.y < static_cast<float>(height) * 1.5f;
        if (p.state_text && p.state_text->enabled() && seen) {
          state_text(*p.state_text, state_, engine, followed, text_scratch_);
          caption = &text_scratch_;
        }
        const std::string& shown = caption ? *caption : p.label->text;
        const std::size_t before = out.used_;
        if (look.styled_label) {
          // On a drawn button face: in the face's ink, inside the room its icon and key tag leave.
          const float want = shown == p.label->text ? look.label_height
                                                    : art::fitted_label_height(shown, p.label->size * ppu, look.label_box);
          const float th = fit_text(shown, want, look.label_box.w, look.label_box.h, false, fit_scratch_);
          add_text(out, Layer::Overlay, o, fit_scratch_, look.label_box.centre(), th, look.label_fill);
          if (out.used_ > before) out.commands_[before].outline = look.label_outline;
        } else {
          // A label fits the sprite it is on (a button's), or else the panel it is in, or the
          // screen: it breaks at spaces inside a panel and gets smaller where it must.
          Rect box;
          const bool own = box_of(o, c, box);
          const float room = 2 * std::min(c.x - box.x, box.x + box.w - c.x) - (own ? 0.16f : 0.6f) * ppu;
          const float tall = own ? box.h * 0.9f : box.h * 0.6f;
          const float th = fit_text(shown, p.label->size * ppu, std::max(room, ppu * 0.5f), tall, !own, fit_scratch_);
          add_text(out, Layer::Overlay, o, fit_scratch_, c, th, times(p.label->color, tint));
        }
        if (out.used_ > before && p.label->size >= art::kTitleLabelSize) out.commands_[before].font = TextFont::Title;
      } else if (p.button && sprite_drawn && !look.drawn && !p.label && !p.sprite->sprite.empty() &&
                 !art::paint_icon(out, o, p.sprite->sprite, Rect{c.x - w / 2, c.y - h / 2, w, h})) {
        // A button without a label or a picture of its own shows the name of its sprite.
        add_text(out, Layer::Overlay, o, p.sprite->sprite, c, h * 0.32f, opaque(contrast(under)));
      }
      if (p.goal && p.goal->enabled() && w > 0 && h > 0) {
        long long level = 0;
        if (p.goal->state.empty() ? label_number(o.parent(), level) : state_number(state_, p.goal->state, level)) {
          const long long i = level - p.goal->first;
          auto pick = [&](const std::vector<int>& v) {
            return i >= 0 && i < static_cast<long long>(v.size()) ? v[static_cast<std::size_t>(i)] : 0;
          };
          art::paint_goal_picture(out, o, rect, pick(p.goal->gates), pick(p.goal->rivals));
        }
      }
      if ((p.toggle && p.toggle->is_active_and_enabled()) || (p.slider && p.slider->is_active_and_enabled())) {
        add_control(out, o, p, c, rect, ppu);
      }
      if (p.button && p.button->is_active_and_enabled()) {
        Rect hit = rect;
        if (p.box2d) {
          const float bw = std::fabs(p.box2d->size.x * s.x) * ppu, bh = std::fabs(p.box2d->size.y * s.y) * ppu;
          const Point bc{c.x + p.box2d->offset.x * s.x * ppu, c.y - p.box2d->offset.y * s.y * ppu};
          hit = {bc.x - bw / 2, bc.y - bh / 2, bw, bh};
        }
        if (hit.w > 0 && hit.h > 0) out.add_button({p.button, o.id(), hit, out.used_});
      }
    }
  }
  std::reverse(out.buttons_.begin(), out.buttons_.end());
  out.followed_ = followed;
  hud_->finish(engine, followed, out, out.buttons_);
}

}  // namespace screen
