/*
 * Claims the static pointer in awake() and gives it up in on_destroy().
 */
#include "frontend/BgSoundController.hpp"

#include "platform/engine.hpp"

BgSoundController* BgSoundController::instance = nullptr;

void BgSoundController::awake() {
  if (instance && instance != this) {
    engine().destroy_immediate(game_object());
    return;
  }
  instance = this;
  engine().dont_destroy_on_load(game_object());
}

void BgSoundController::on_destroy() {
  // A destroyed duplicate must not clear the survivor's pointer.
  if (instance == this) instance = nullptr;
}
