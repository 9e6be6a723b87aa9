#pragma once
// Collider shapes (3D boxes and spheres, 2D boxes in the x-y plane) and the contact
// records handed to collision hooks. A collider takes part in physics while it is
// enabled on an active object; see physics.hpp for the event rules.

#include <cstdint>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {

class Rigidbody;

class Collider : public Component {
 public:
  /// A trigger reports overlaps but never pushes or is pushed.
  bool is_trigger = false;

  /// The nearest enabled Rigidbody on this object or up the parent chain, or null.
  Rigidbody* attached_rigidbody() const;
  /// Registration id in Physics, new each time the collider is enabled; 0 while it is out.
  std::uint64_t physics_id() const { return physics_id_; }

  /// Joins Physics (the scene's overlaps) with a new registration id.
  void on_enable() final;
  /// Leaves Physics; its pairs end without exit events.
  void on_disable() final;
  /// Leaves Physics, as on_disable.
  void on_destroy() final;

 private:
  friend class Physics;
  std::uint32_t slot_ = 0;
  std::uint64_t physics_id_ = 0;
};

/// An oriented box: the object's world rotation, `size` times the lossy scale.
class BoxCollider final : public Collider {
 public:
  Vec3 center{};            ///< Local offset of the box centre (object units).
  Vec3 size = Vec3::one();  ///< Local edge lengths (object units).
};

/// A sphere whose radius is scaled by the largest absolute axis of the lossy scale.
class SphereCollider final : public Collider {
 public:
  Vec3 center{};        ///< Local offset of the centre (object units).
  float radius = 0.5f;  ///< Local radius (object units).
};

class Collider2D : public Component {
 public:
  bool is_trigger = false;

  /// The nearest enabled Rigidbody on this object or up the parent chain, or null.
  Rigidbody* attached_rigidbody() const;
  /// Registration id in Physics, new each time the collider is enabled; 0 while it is out.
  std::uint64_t physics_id() const { return physics_id_; }

  /// Joins Physics (the scene's overlaps) with a new registration id.
  void on_enable() final;
  /// Leaves Physics; its pairs end without exit events.
  void on_disable() final;
  /// Leaves Physics, as on_disable.
  void on_destroy() final;

 private:
  friend class Physics;
  std::uint32_t slot_ = 0;
  std::uint64_t physics_id_ = 0;
};

/// A rectangle in the x-y plane, turned by the object's rotation about z.
class BoxCollider2D final : public Collider2D {
 public:
  Vec2 offset{};          ///< Local offset of the centre (object units).
  Vec2 size{1.0f, 1.0f};  ///< Local width and height (object units).
};

/// What a collision hook learns about the other side. Valid during the hook only.
struct Collision {
  Collider* collider = nullptr;       ///< The other collider.
  GameObject* game_object = nullptr;  ///< The other collider's object.
  Rigidbody* rigidbody = nullptr;     ///< The other side's attached body, or null.
  /// This side's body velocity minus the other's, m/s (zero for a side without a body).
  Vec3 relative_velocity{};
  /// Approximate world point of contact, metres.
  Vec3 contact_point{};
  /// Unit direction from the other collider towards this one (the way out).
  Vec3 normal{};
};

struct Collision2D {
  Collider2D* collider = nullptr;
  GameObject* game_object = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec2 relative_velocity{};
  Vec2 contact_point{};
  Vec2 normal{};
};

}  // namespace engine
