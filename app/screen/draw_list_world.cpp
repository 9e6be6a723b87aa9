// The draw list builder's world: the ground seen from the world camera, each object of it
// painted in order by the art.

#include <algorithm>
#include <cmath>

#include "app/screen/art/paint.hpp"
#include "app/screen/art/shape_art.hpp"
#include "app/screen/art/world_art.hpp"
#include "app/screen/draw_list.hpp"
#include "app/screen/object_parts.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "platform/text_label.hpp"
#include "platform/vehicle.hpp"

namespace screen {

using art::flat;
using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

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

/// A sprite in the world lies flat on the ground, the object's scale across and along.
void paint_flat_sprite(DrawList& out, const WorldView& view, const GameObject& o, const engine::Sprite& sprite) {
  const Vec3 s = o.lossy_scale();
  const Vec3 ax = flat(o.rotation() * Vec3::right()) * (s.x / 2);
  const Vec3 az = flat(o.rotation() * Vec3::forward()) * (s.z / 2);
  DrawCommand& c = out.add(DrawKind::Polygon, Layer::World, &o);
  art::set_quad(c, view, o.position(), ax, az, -1, 1, -1, 1);
  c.fill = sprite.color;
}

/// The ground a prop of the object's own covers: its size when it gives one, else the object's scale.
art::Footprint own_prop_footprint(const GameObject& o, const engine::Prop& prop) {
  art::Footprint f{o.position(), flat(o.rotation() * Vec3::right()), flat(o.rotation() * Vec3::forward())};
  const Vec3 s = o.lossy_scale();
  const Vec2 size = prop.size.x > 0 && prop.size.y > 0 ? prop.size : Vec2{s.x, s.z};
  f.ax = f.ax * (size.x / 2);
  f.az = f.az * (size.y / 2);
  return f;
}

}  // namespace

WorldView DrawListBuilder::world_view(engine::Engine& engine, const WorldCamera& world, int width, int height,
                                      const GameObject*& followed) const {
  const Parts cam_parts = parts_of(*world.object);
  WorldView view = make_world_view(engine, *world.object, *world.camera, cam_parts, width, height);
  view.cx += shake_x_;
  view.cy += shake_y_;
  if (cam_parts.chase && cam_parts.chase->is_active_and_enabled() && cam_parts.chase->target &&
      !cam_parts.chase->target->destroyed()) {
    followed = cam_parts.chase->target;
  }
  return view;
}

void DrawListBuilder::paint_world(engine::Engine& engine, const WorldView& view, DrawList& out) {
  std::sort(world_.begin(), world_.end(), [](const Item& a, const Item& b) {
    if (a.sorting_order != b.sorting_order) return a.sorting_order < b.sorting_order;
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.object->id() < b.object->id();
  });
  for (const Item& item : world_) paint_world_item(engine, view, item, out);
}

void DrawListBuilder::paint_world_item(engine::Engine& engine, const WorldView& view, const Item& item,
                                       DrawList& out) {
  const GameObject& o = *item.object;
  const Parts p = parts_of(o);
  if (item.verge) {
    if (p.road->enabled()) art::paint_road(out, view, o, *p.road, art::RoadPass::Verge);
    return;
  }
  // Its body: a sprite flat on the ground, a prop another object puts on it, or its own shape.
  if (p.sprite) {
    if (p.sprite->enabled() && mesh_shown(p)) paint_flat_sprite(out, view, o, *p.sprite);
  } else if (const engine::Prop* worn = p.renderer ? worn_by(o) : nullptr) {
    const art::Footprint f = footprint_of(o, p, p.renderer->shape);
    const Color base = worn->color.a > 0 ? worn->color : art::first_material(*p.renderer);
    art::paint_prop(out, view, o, worn->kind, f, base, motion_for(engine, o, worn->kind), worn->horses);
  } else if (p.renderer && !p.label && p.renderer->enabled()) {
    const engine::Renderer& r = *p.renderer;
    art::paint_shape(out, view, o, r, footprint_of(o, p, r.shape), r.shape == engine::Shape::Box && on_body(o));
  }
  // Then what it carries: ground, a road, a prop of its own, a text, particles.
  if (p.ground && p.ground->enabled()) art::paint_ground(out, view, o, *p.ground);
  if (p.road && p.road->enabled()) art::paint_road(out, view, o, *p.road, art::RoadPass::Surface);
  if (p.prop && p.prop->enabled() && !p.prop->on) {
    art::paint_prop(out, view, o, p.prop->kind, own_prop_footprint(o, *p.prop), p.prop->color,
                    motion_for(engine, o, p.prop->kind), p.prop->horses);
  }
  const Vec3 s = o.lossy_scale();
  if (p.label && p.label->enabled() && mesh_shown(p) && s.x != 0 && s.y != 0) {
    const Color tint = p.renderer ? art::first_material(*p.renderer) : Color{};
    art::paint_text(out, Layer::World, o, p.label->text, view.to_screen(o.position()), p.label->size * view.scale,
                    art::times(p.label->color, tint));
  }
  if (particles_shown(p)) {
    const float reach = p.particles->radius * std::max(std::fabs(s.x), std::fabs(s.z)) * view.scale;
    art::paint_particles(out, Layer::World, o, *p.particles, view.to_screen(o.position()), reach);
  }
}

art::Motion DrawListBuilder::motion_for(engine::Engine& engine, const GameObject& o, engine::PropKind kind) {
  // Only carts and horses move their wheels and legs.
  if (kind != engine::PropKind::Cart && kind != engine::PropKind::Horse) return {};
  const Moving& m = motion_of(o, engine.time().frame_count, engine.time().delta_time);
  return {m.rolled, m.speed};
}

}  // namespace screen
