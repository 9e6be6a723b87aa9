/*
 * Moves a chase camera and a waypoint follower once per update, scaled by the frame's delta time,
 * and turns pointer events into a stick position. The stick works from events instead: a press
 * stores the origin that later drags are measured from, and a release centres it.
 */
#include "platform/vehicle.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/pointer.hpp"

namespace engine {

void ChaseCamera::update() {
  if (!target || target->destroyed()) return;
  Vec3 back = target->forward();
  // Flattened before normalizing, so the target's pitch does not change the camera's horizontal
  // distance.
  back.y = 0;
  back = back.normalized();
  Vec3 wanted = target->position() - back * distance + Vec3{0, height, 0};
  GameObject& self = game_object();
  if (smoothing > 0) {
    // Smoothing 5 over 0.02 s closes a tenth of the gap; over 0.5 s the factor 2.5 is clamped to
    // 1, which prevents overshoot.
    float k = std::clamp(smoothing * engine().time().delta_time, 0.0f, 1.0f);
    wanted = self.position() + (wanted - self.position()) * k;
  }
  self.set_position(wanted);
  self.look_at(target->position());
}

void PathFollower::update() {
  GameObject& self = game_object();
  float step = speed * engine().time().delta_time;
  // Bounded, so that a looping path of coincident points cannot spin forever.
  for (std::size_t guard = 0; step > 0 && next_ < waypoints.size() && guard <= 2 * waypoints.size();
       ++guard) {
    GameObject* wp = waypoints[next_];
    if (!wp || wp->destroyed()) {
      ++next_;
      continue;
    }
    Vec3 to = wp->position() - self.position();
    float dist = to.length();
    if (face_direction && dist > 1e-4f) self.look_at(wp->position());
    if (dist <= step) {
      self.set_position(wp->position());
      // The rest of the step carries on: with step 3 and a waypoint 2 away, 1 is left for the next
      // leg.
      step -= dist;
      ++next_;
      if (next_ == waypoints.size() && loop) next_ = 0;
    } else {
      self.set_position(self.position() + to * (step / dist));
      step = 0;
    }
  }
}

void Joystick::set_position(Vec2 p) {
  position = {std::clamp(p.x, -1.0f, 1.0f), std::clamp(p.y, -1.0f, 1.0f)};
}

void Joystick::on_pointer_down(const PointerEvent& event) { down_ = event.screen; }

void Joystick::on_pointer_drag(const PointerEvent& event) {
  // Written as a negation so that a NaN radius is rejected along with zero and negative ones.
  if (!(radius > 0)) return;
  // Screen y grows downwards; the stick's y is forward.
  set_position({(event.screen.x - down_.x) / radius, (down_.y - event.screen.y) / radius});
}

void Joystick::on_pointer_up(const PointerEvent&) { set_position({0, 0}); }

}  // namespace engine
