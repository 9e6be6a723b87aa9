#include "triggers/crash.hpp"

#include "gameplay/GameController.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"

namespace crash {

namespace {

// Through the controller's reference, which also reaches the bar while it is hidden (the
// pause dialog sliding in): the tween waits and plays when the bar shows again.
engine::GameObject& healthBar(const engine::Component& self) {
  engine::GameObject* gamePlay = self.try_find("GamePlay");
  auto* controller = gamePlay ? gamePlay->get_component<GameController>() : nullptr;
  if (controller && controller->healthbar) return *controller->healthbar;
  return self.find("healthbar");
}

}  // namespace

void shrinkHealth(const engine::Component& self, float health) {
  engine::tween::scale_to(healthBar(self),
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
