#pragma once
// A moving body. Colliders on its object and on its children move with it and share its
// events (a compound body). The game's carts are driven by scripts, so gravity is off
// unless asked for.

#include <cstdint>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {

class Rigidbody final : public Component {
 public:
  /// Moved only by scripts: velocity, gravity, drag and contact push-out leave it alone.
  bool is_kinematic = false;
  /// Adds Physics::gravity() to the velocity each fixed step.
  bool use_gravity = false;
  /// Linear drag in 1/s: each step velocity *= 1 / (1 + drag * dt).
  float drag = 0;
  /// World velocity in m/s.
  Vec3 velocity{};

  /// Places the body's object at `position` (world metres); overlaps are tested from the
  /// new place at the next fixed step.
  void move_position(Vec3 position);

  /// Starts being moved by Physics each fixed step.
  void on_enable() final;
  /// Stops being moved; its velocity is kept for when it comes back.
  void on_disable() final;
  /// Stops being moved.
  void on_destroy() final;

 private:
  friend class Physics;
  bool registered_ = false;
};

}  // namespace engine
