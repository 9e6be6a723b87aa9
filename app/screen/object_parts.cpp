/*
 * Gathers an object's live components into typed slots, then answers from those slots whether it
 * has anything to draw, its sorting order and the ground its mesh covers. Two other queries walk
 * up the parent chain instead. The pointers in Parts are borrowed, so they hold only while the
 * object's components live.
 */
#include "app/screen/object_parts.hpp"

#include "app/screen/art/paint.hpp"
#include "platform/button.hpp"
#include "platform/collider.hpp"
#include "platform/game_object.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "platform/rigidbody.hpp"
#include "platform/target_markers.hpp"
#include "platform/text_label.hpp"
#include "platform/ui_controls.hpp"
#include "platform/vehicle.hpp"

namespace screen {

using engine::GameObject;
using engine::Vec3;

namespace {

// Keeps the first component of each type, since a filled slot refuses another. True means `c` was
// placed, which ends the || chain in parts_of.
template <class T>
bool take(engine::Component* c, T*& slot) {
  if (slot) return false;
  slot = engine::component_cast<T>(c);
  return slot != nullptr;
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
  // A box of size 2 x 1 x 4 gives half extents 1, 0.5, 2.
  if (shape != engine::Shape::Sphere && p.box) return {p.box->center, p.box->size * 0.5f};
  return {};
}

}  // namespace

Parts parts_of(const GameObject& o) {
  Parts p;
  for (const auto& owned : o.components()) {
    engine::Component* c = owned.get();
    // Skipped before the slots are tried, so a destroyed component cannot keep a live one of its
    // type out.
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

bool particles_shown(const Parts& p) { return p.particles && p.particles->is_playing(); }

const GameObject* overlay_owner(const GameObject& o) {
  for (const GameObject* g = &o; g; g = g->parent()) {
    // A camera that is not an overlay does not end the walk.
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

bool mesh_shown(const Parts& p) { return !p.renderer || p.renderer->enabled(); }

int sorting_order(const Parts& p) {
  // The first part present decides, even when its order is 0; a label or button alone gives 0.
  return p.sprite     ? p.sprite->sorting_order
         : p.renderer ? p.renderer->sorting_order
         : p.ground    ? p.ground->sorting_order
         : p.road      ? p.road->sorting_order
         : p.prop      ? p.prop->sorting_order
         : p.particles ? p.particles->sorting_order
                       : 0;
}

art::Footprint footprint_of(const GameObject& o, const Parts& p, engine::Shape shape) {
  const Bounds b = mesh_bounds(p, shape);
  // Only x and z of this are used: half extents 1, 0.5, 2 at scale 3, 1, 1 reach 3 along the
  // object's right and 2 along its forward.
  const Vec3 half = Vec3::scale(o.lossy_scale(), b.half);
  const engine::Quat rot = o.rotation();
  return {o.transform_point(b.centre), art::flat(rot * Vec3::right()) * half.x, art::flat(rot * Vec3::forward()) * half.z};
}

}  // namespace screen
