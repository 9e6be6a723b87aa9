#include "frontend/SoundsManager.hpp"

#include "platform/engine.hpp"

SoundsManager* SoundsManager::instance = nullptr;

void SoundsManager::awake() {
  if (instance && instance != this) {
    engine().destroy(game_object());
    return;
  }
  instance = this;
  engine().dont_destroy_on_load(game_object());
}

void SoundsManager::on_destroy() {
  if (instance == this) instance = nullptr;
}

void SoundsManager::Play_Sound(SoundsLocation Soundss) {
  last_cue_ = Soundss;
  ++cue_count_;
}
