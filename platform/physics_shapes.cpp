// Collider shapes in world space: one walk up the parents for the transform, and what a
// collider keeps from step to step while its transforms stay the same to the bit.

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/collider.hpp"
#include "platform/game_object.hpp"
#include "platform/physics.hpp"

namespace engine {

namespace {

Vec3 abs3(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float max_abs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

constexpr int kMaxDepth = 32;

// World point, rotation and scale (no axes) in one walk; false past kMaxDepth parents.
bool walk_up(const GameObject& object, Vec3 local, WorldFrame& f) {
  // The point goes up from the object, rotation and scale come down from the root: the
  // order of the operations is the one GameObject's own functions take.
  const GameObject* chain[kMaxDepth];
  int n = 0;
  Vec3 point = local;
  for (const GameObject* g = &object; g; g = g->parent()) {
    if (n == kMaxDepth) return false;
    chain[n++] = g;
    point = g->local_rotation() * Vec3::scale(point, g->local_scale()) + g->local_position();
  }
  f.point = point;
  f.rotation = chain[n - 1]->local_rotation();
  f.scale = chain[n - 1]->local_scale();
  for (int k = n - 2; k >= 0; --k) {
    f.rotation = f.rotation * chain[k]->local_rotation();
    f.scale = Vec3::scale(f.scale, chain[k]->local_scale());
  }
  return true;
}

void set_axes(Quat rotation, Vec3 (&axis)[3]) {
  axis[0] = rotation * Vec3::right();
  axis[1] = rotation * Vec3::up();
  axis[2] = rotation * Vec3::forward();
}

}  // namespace

WorldFrame world_frame(const GameObject& object, Vec3 local) {
  WorldFrame f;
  if (!walk_up(object, local, f)) {
    return {object.transform_point(local), object.rotation(), object.lossy_scale(),
            {object.right(), object.up(), object.forward()}};
  }
  set_axes(f.rotation, f.axis);
  return f;
}

namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
bool same_bits(Vec3 a, Vec3 b) {
  return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z);
}
bool same_bits(Quat a, Quat b) {
  return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z) &&
         bits(a.w) == bits(b.w);
}

}  // namespace

bool Physics::frame_of(const GameObject& object, Vec3 local, WorldFrame& f, ChainMemo& m) {
  const GameObject* chain[kMaxDepth];
  int n = 0;
  for (const GameObject* g = &object; g; g = g->parent()) {
    if (n == kMaxDepth) return false;
    chain[n++] = g;
  }
  const int below = n - 1;
  if (below > ChainMemo::kBelow) {
    m.below = -1;
    m.local_kept = false;
    return walk_up(object, local, f);
  }
  bool kept = m.below == below && m.object[below] == chain[below] && same_bits(m.local, local);
  for (int k = 0; kept && k < below; ++k) {
    const GameObject& g = *chain[k];
    kept = m.object[k] == &g && same_bits(m.position[k], g.local_position()) &&
           same_bits(m.rotation[k], g.local_rotation()) && same_bits(m.scale[k], g.local_scale());
  }
  if (!kept) {
    // The point goes up from the object, as in walk_up, as far as the root.
    m.below = below;
    m.local = local;
    Vec3 point = local;
    for (int k = 0; k < below; ++k) {
      const GameObject& g = *chain[k];
      m.object[k] = &g;
      m.position[k] = g.local_position();
      m.rotation[k] = g.local_rotation();
      m.scale[k] = g.local_scale();
      point = m.rotation[k] * Vec3::scale(point, m.scale[k]) + m.position[k];
    }
    m.object[below] = chain[below];
    m.point = point;
  }
  const GameObject& root = *chain[below];
  const Quat root_rotation = root.local_rotation();
  const Vec3 root_scale = root.local_scale();
  m.local_kept = kept && same_bits(m.root_scale, root_scale);
  f.point = root_rotation * Vec3::scale(m.point, root_scale) + root.local_position();
  // Rotation and scale come down from the root: kept only while the root's are the same too.
  if (!kept || !same_bits(m.root_rotation, root_rotation) || !same_bits(m.root_scale, root_scale)) {
    f.rotation = root_rotation;
    f.scale = root_scale;
    for (int k = below - 1; k >= 0; --k) {
      f.rotation = f.rotation * chain[k]->local_rotation();
      f.scale = Vec3::scale(f.scale, chain[k]->local_scale());
    }
    m.root_rotation = root_rotation;
    m.root_scale = root_scale;
    m.world_rotation = f.rotation;
    m.world_scale = f.scale;
  } else {
    f.rotation = m.world_rotation;
    f.scale = m.world_scale;
  }
  return true;
}

void Physics::box_shape(const BoxCollider& box, WorldShape& s, Quat& turn, bool known,
                        ChainMemo* memo) {
  WorldFrame f;
  const GameObject& o = box.game_object();
  if (!(memo ? frame_of(o, box.center, f, *memo) : walk_up(o, box.center, f))) {
    f = world_frame(o, box.center);
    known = false;
  }
  const Vec3 half = abs3(Vec3::scale(f.scale, box.size)) * 0.5f;
  s.center = f.point;
  // A cart mostly drives straight on: its parts keep their axes, and what comes of them,
  // while the world rotation is the same to the bit.
  const bool same_turn = known && same_bits(turn, f.rotation);
  if (!same_turn) {
    set_axes(f.rotation, s.axis);
    turn = f.rotation;
  }
  if (!same_turn || !same_bits(half, s.half)) {
    s.half = half;
    prepare_box(s);
  }
}

Physics::WorldShape Physics::shape_of(const Proxy& p) const {
  WorldShape s;
  s.kind = p.shape.kind;
  switch (s.kind) {
    case ShapeKind::Box: {
      Quat turn;
      box_shape(static_cast<const BoxCollider&>(*p.collider), s, turn, false);
      break;
    }
    case ShapeKind::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(*p.collider);
      const WorldFrame f = world_frame(sphere.game_object(), sphere.center);
      s.center = f.point;
      s.radius = std::fabs(sphere.radius) * max_abs(f.scale);
      break;
    }
    case ShapeKind::Box2D: {
      const auto& box = static_cast<const BoxCollider2D&>(*p.collider_2d);
      const WorldFrame f = world_frame(box.game_object(), {box.offset.x, box.offset.y, 0});
      s.center = {f.point.x, f.point.y, 0};
      // Only the turn about z matters in the plane.
      Vec3 u = f.axis[0];
      u.z = 0;
      u = u.normalized();
      if (u == Vec3{}) u = Vec3::right();
      s.axis[0] = u;
      s.axis[1] = {-u.y, u.x, 0};
      s.axis[2] = Vec3::forward();
      Vec3 scale = f.scale;
      s.half = {std::fabs(scale.x * box.size.x) * 0.5f, std::fabs(scale.y * box.size.y) * 0.5f, 0};
      break;
    }
    case ShapeKind::None:
      break;
  }
  return s;
}

}  // namespace engine
