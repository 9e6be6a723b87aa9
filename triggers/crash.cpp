/*
 * Adjusts named scene objects for the crash dialog; each call looks them up afresh and no state is
 * kept here.
 */
#include "triggers/crash.hpp"

#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"

namespace crash {

void shrinkHealth(const engine::Component& self, float health) {
  engine::tween::scale_to(self.find("healthbar"),
                          {.x = health, .time = 0.5f, .ease = engine::Ease::OutQuad, .local = true});
}

void parkMenuButton(const engine::Component& self) {
  self.find("BtnMenu1").set_local_position({1.7f, -1.31f, 1.0f});
}

// Copies a world position, so it works even if the two objects have different parents.
void menuButtonToNext(const engine::Component& self) {
  self.find("BtnMenu1").set_position(self.find("NextLevel").position());
}

void hideCompletionParts(const engine::Component& self, engine::GameObject* button) {
  auto rendererOff = [&self](const char* name) {
    self.find(name).require<engine::Renderer>().set_enabled(false);
  };
  rendererOff("GameOverBg");
  rendererOff("LevelCompB");
  // Zero scale hides the button but leaves it active and in place, so its position can still serve
  // menuButtonToNext.
  self.find("NextLevel").set_local_scale({0, 0, 0});
  engine::must(button, "button").set_active(false);
  for (const char* name : {"3", "2", "1", "playerbg"}) rendererOff(name);
}

}  // namespace crash
