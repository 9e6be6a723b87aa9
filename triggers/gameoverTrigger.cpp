/*
 * Starts an animal's walk chosen by the current level and, for some levels, names an operation to
 * run when the tween ends. Those names must match the methods listed in operations(), which switch
 * the animal from walking to idling.
 */
#include "triggers/gameoverTrigger.hpp"

#include <string_view>

#include "gameplay/GameManager.hpp"
#include "platform/animation.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/tween.hpp"

namespace {

// Starts the clip and the movement together; x is a local coordinate. An empty `then` also leaves
// the callback target null, so nothing follows the walk.
void walk(gameoverTrigger& self, const char* animal, float x, float seconds,
          std::string_view then) {
  engine::GameObject& o = self.find(animal);
  o.require<engine::Animation>().play("walk");
  engine::tween::move_to(o, {.x = x,
                             .time = seconds,
                             .ease = engine::Ease::OutQuad,
                             .local = true,
                             .on_complete = then,
                             .on_complete_target = then.empty() ? nullptr : &self.game_object()});
}

// Needed because the end of the tween stops the movement, not the clip.
void standIdle(gameoverTrigger& self, const char* animal) {
  auto& clips = self.find(animal).require<engine::Animation>();
  clips.stop("walk");
  clips.play("idle3");
}

}  // namespace

void gameoverTrigger::describe(engine::Fields<gameoverTrigger>&) {}

engine::OperationTable gameoverTrigger::operations() const {
  static constexpr engine::Operation ops[] = {ENGINE_OP(gameoverTrigger, animation),
                                              ENGINE_OP(gameoverTrigger, animation1)};
  return ops;
}

void gameoverTrigger::on_trigger_enter(engine::Collider& other) {
  if (!other.game_object().compare_tag("velk")) return;
  engine().log().info("velk");
  switch (GameManager::Instance().i_CurrentLevel) {
    case 3:
      walk(*this, "CO", 33.0f, 3.3f, "animation");
      break;
    case 4:
      engine().log().info("2");
      walk(*this, "Co1", -146.78f, 3.3f, "animation1");
      break;
    case 6:
    case 7:
      // No operation is passed, so the 5-second walk to x = 35 is not followed by standIdle.
      walk(*this, "CO", 35.0f, 5.0f, {});
      break;
    default:
      break;
  }
}

void gameoverTrigger::animation() { standIdle(*this, "CO"); }

void gameoverTrigger::animation1() { standIdle(*this, "Co1"); }
