/*
 * Counts a rival's passes through its three named volumes and, while the count is 3, records a
 * lost race, requests the dialog and stops both rivals. The caller owns the counter and flags, so
 * they persist between entries.
 */
#include "triggers/raceCourse.hpp"

#include <string>

#include "gameplay/GameController.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/vehicle.hpp"

namespace raceCourse {

void enter(engine::Component& self, const engine::Collider& other, const Course& course,
           int& counter, bool* const (&checks)[3]) {
  engine::Log& log = self.engine().log();
  const engine::GameObject& volume = other.game_object();
  if (volume.compare_tag("Mission")) {
    log.info(course.tagLog);
    for (int n = 0; n < 3; ++n) {
      if (volume.name() != course.names[n]) continue;
      if (n == 0) log.info(course.firstLog);
      // Each flag lets its volume count once. Order is not enforced: names[1] first gives 1, then
      // names[0] gives 2.
      if (!*checks[n]) {
        counter += 1;
        log.info(std::to_string(counter));
        *checks[n] = true;
      }
      break;
    }
  }
  if (counter != 3) return;
  // Every later entry lands here again and asks for the dialog again.
  GameController::noteFailure(self, GameController::Failure::Race);
  self.find("GamePlay").require<GameController>().ShowGameOverDialog();
  for (const char* rival : {"Racing Cart2", "Racing Cart21"}) {
    engine::GameObject* cart = self.try_find(rival);
    if (!cart) continue;
    // A repeated entry may find the follower already gone.
    if (auto* follower = cart->get_component<engine::PathFollower>()) self.engine().destroy(*follower);
  }
}

}  // namespace raceCourse
