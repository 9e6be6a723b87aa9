#pragma once
// What the two rivals' checkpoint counters (game1, game2) share: counting a rival's own
// checkpoint volumes, and failing the player once a rival has completed its course.

namespace engine {
class Collider;
class Component;
}  // namespace engine

namespace raceCourse {

/// One rival's volumes and log lines.
struct Course {
  const char* tagLog;    ///< Written for every "Mission" volume.
  const char* firstLog;  ///< Written for the first checkpoint.
  const char* names[3];  ///< The checkpoint volumes' object names, in order.
};

/// One trigger entry of a rival: counts `other` when it is one of the course's volumes not
/// counted yet, then, whatever the volume, fails the player while `counter` stands at 3.
void enter(engine::Component& self, const engine::Collider& other, const Course& course,
           int& counter, bool* const (&checks)[3]);

}  // namespace raceCourse
