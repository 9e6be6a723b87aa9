#pragma once
// Stand-ins for the vehicle package, the waypoint follower and the on-screen joystick.

#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {

class GameObject;

/// The vehicle package's controller. The game only switches it on and off.
class VehicleController final : public Component {
 public:
  float max_speed = 10;  ///< Units per second; the windowed player may drive with it.
};

/// Follows a target from behind and above, as a chase camera does.
class ChaseCamera final : public Component {
 public:
  GameObject* target = nullptr;
  float distance = 8;  ///< Behind the target, world units.
  float height = 5;    ///< Above the target, world units.
  float smoothing = 0; ///< 0 snaps; otherwise the fraction of the gap closed per second.

  void update() override;
};

/// Moves its object along waypoints at `speed` units per second while enabled.
class PathFollower final : public Component {
 public:
  std::vector<GameObject*> waypoints;
  float speed = 1;
  bool loop = false;
  bool face_direction = true;  ///< Turns the object towards the next waypoint.

  void update() override;
  /// Index of the waypoint being approached; equals waypoints.size() at the end.
  std::size_t next_waypoint() const { return next_; }

 private:
  std::size_t next_ = 0;
};

/// The on-screen joystick: a position with each axis in [-1, 1].
class Joystick final : public Component {
 public:
  Vec2 position{};
  /// How far, in screen pixels, a drag from where the finger went down reaches a full tilt.
  float radius = 60;
  /// Sets the position, clamped to the unit square.
  void set_position(Vec2 p);

  // A finger (or the mouse) on the stick: the drag from where it went down tilts it, up and
  // right positive; letting go centres it.
  void on_pointer_down(const PointerEvent& event) override;
  void on_pointer_drag(const PointerEvent& event) override;
  void on_pointer_up(const PointerEvent& event) override;

 private:
  Vec2 down_{};
};

}  // namespace engine
