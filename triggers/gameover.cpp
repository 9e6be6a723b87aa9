/*
 * Fails the level when an object tagged "Hadler" enters, unless it has already ended: the failure
 * is recorded as Water, then the game-over dialog is requested.
 */
#include "triggers/gameover.hpp"

#include "gameplay/GameController.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

void gameover::describe(engine::Fields<gameover>&) {}

void gameover::on_trigger_enter(engine::Collider& other) {
  if (!other.game_object().compare_tag("Hadler")) return;
  if (GameController::levelEnded(*this)) return;  // the level has already ended
  GameController::levelcomplet = true;
  engine().log().info("velk1");
  // The name passed is this volume's, not the entering object's.
  GameController::noteFailure(*this, GameController::Failure::Water, game_object().name());
  find("GamePlay").require<GameController>().ShowGameOverDialog();
}
