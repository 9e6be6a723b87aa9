/*
 * Tracks damage to the cart and turns it into a delayed crash failure. Collisions step the health
 * bar down through `a`; the eighth hit, or entry into a "Fail" volume, schedules wait(), which
 * shows the crash and opens the dialog. Both routes may be pending together, so wait() checks for
 * an ended level and uses `volumeDue_` to tell which cause applies.
 */
#include "triggers/stoponcolider.hpp"

#include <array>
#include <string_view>

#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/rigidbody.hpp"
#include "triggers/crash.hpp"

bool stoponcolider::speedup = false;
int stoponcolider::crashed = 0;

namespace {

// Health bar x scale after hits 1 to 7.
constexpr std::array<float, 7> kHealth = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.35f, 0.2f};
constexpr float kLastHealth = 0.05f;
constexpr float kSlowdown = 0.00005f;

}  // namespace

void stoponcolider::describe(engine::Fields<stoponcolider>& f) {
  f.field("a", &stoponcolider::a)
      .field("camer", &stoponcolider::camer)
      .field("horse1", &stoponcolider::horse1)
      .field("horse2", &stoponcolider::horse2)
      .field("button", &stoponcolider::button);
}

engine::OperationTable stoponcolider::operations() const {
  static constexpr engine::Operation ops[] = {ENGINE_OP(stoponcolider, wait)};
  return ops;
}

void stoponcolider::start() {
  // A negative value means no failure volume has been entered.
  volumeDue_ = -1;
  volume_.clear();
  crashed = 0;
  speedup = false;
  a = 0;
}

void stoponcolider::on_collision_enter(const engine::Collision& collision) {
  const engine::GameObject& other = *collision.game_object;
  if (!other.compare_tag("stop") && !other.compare_tag("1")) return;
  // Once a dialog has ended the level, a bump counts for nothing.
  if (GameController::levelEnded(*this)) return;
  // `a` is the hit count before this hit, so it indexes kHealth directly: the first hit reads 0.9
  // at index 0, the seventh reads 0.2 at index 6 and leaves `a` at 7.
  if (a >= 0 && a <= 6) {
    crash::shrinkHealth(*this, kHealth[static_cast<std::size_t>(a)]);
    GameManager::Instance().horseSpeed -= kSlowdown;
    a += 1;
  } else if (a == 7) {
    // Every later hit lands here again and schedules one more failure.
    crash::shrinkHealth(*this, kLastHealth);
    crash::parkMenuButton(*this);
    invoke("wait", 1.0f);
  }
}

void stoponcolider::on_trigger_enter(engine::Collider& other) {
  if (!other.game_object().compare_tag("Fail") || !game_object().compare_tag("1")) return;
  if (GameController::levelEnded(*this)) return;
  game_object().require<engine::Rigidbody>().drag = 100;
  crash::shrinkHealth(*this, kLastHealth);
  crash::parkMenuButton(*this);
  invoke("wait", 0.1f);
  // The first volume entered keeps its time and name; later entries still schedule a call.
  if (volumeDue_ < 0) {
    volumeDue_ = engine().time().time + 0.1;
    volume_ = other.game_object().name();
  }
}

void stoponcolider::wait() {
  // Once the level has ended a scheduled crash changes nothing: it fails once, and a won
  // level stays won.
  if (GameController::levelEnded(*this)) return;
  engine::must(camer, "camer").set_active(true);
  engine::must(horse1, "horse1").set_active(false);
  engine::must(horse2, "horse2").set_active(false);
  crashed = 1;
  // With an eighth hit at 10.0, its call is due at 11.0. A volume entered at 10.5 is due at 10.6
  // and gives Road; one entered at 10.95 is due at 11.05, so the hit's call comes first and gives
  // Hits. The 1e-4 absorbs rounding in the times.
  const bool intoVolume = volumeDue_ >= 0 && engine().time().time + 1e-4 >= volumeDue_;
  GameController::noteFailure(*this,
                              intoVolume ? GameController::Failure::Road : GameController::Failure::Hits,
                              intoVolume ? std::string_view(volume_) : std::string_view());
  find("GamePlay").require<GameController>().ShowGameOverDialog();
  crash::menuButtonToNext(*this);
  find("LevelFailed").set_local_scale({1, 1, 1});
  crash::hideCompletionParts(*this, button);
}
