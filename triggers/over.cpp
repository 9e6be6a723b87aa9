/*
 * Turns a collision with the body tagged "1" into an immediate crash failure: swaps the view
 * objects, records the obstacle, opens the dialog, then rearranges its buttons. It shares the
 * `crashed` flag and the crash helpers with stoponcolider, but counts no hits and waits for no
 * delay.
 */
#include "triggers/over.hpp"

#include "gameplay/GameController.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "triggers/crash.hpp"
#include "triggers/stoponcolider.hpp"

void over::describe(engine::Fields<over>& f) {
  f.field("button", &over::button)
      .field("camer", &over::camer)
      .field("horse1", &over::horse1)
      .field("horse2", &over::horse2);
}

void over::on_collision_enter(const engine::Collision& collision) {
  if (!collision.game_object->compare_tag("1")) return;
  if (GameController::levelEnded(*this)) return;  // the level has already ended
  engine::must(camer, "camer").set_active(true);
  engine::must(horse1, "horse1").set_active(false);
  crash::parkMenuButton(*this);
  engine::must(horse2, "horse2").set_active(false);
  // Set before the dialog is requested, because the dialog consumes it.
  stoponcolider::crashed = 1;
  GameController::noteFailure(*this, GameController::Failure::Obstacle, game_object().name());
  find("GamePlay").require<GameController>().ShowGameOverDialog();
  // Unlike the obstacle-hit crash, the failed caption is left as it is.
  crash::menuButtonToNext(*this);
  crash::hideCompletionParts(*this, button);
}
