#include "frontend/SelectionScene.hpp"

#include <string>

#include "frontend/AppConstants.hpp"
#include "frontend/BoolPrefs.hpp"
#include "frontend/LevelProgress.hpp"
#include "gameplay/GameManager.hpp"
#include "monetisation/ReportEvents.hpp"
#include "platform/easing.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/text_label.hpp"
#include "platform/tween.hpp"

namespace {

// The plain reading: an absent key (a level never locked) reads as open.
bool locked_in(const engine::Prefs& prefs, int level) {
  return BoolPrefs::GetBool(prefs, AppConstants::LevelLockedKey(level));
}

}  // namespace

void SelectionScene::describe(engine::Fields<SelectionScene>& f) {
  f.field("locked", &SelectionScene::locked).field("loading", &SelectionScene::loading);
}

engine::OperationTable SelectionScene::operations() const {
  static constexpr engine::Operation ops[] = {ENGINE_OP(SelectionScene, LoadNextlevel),
                                              ENGINE_OP(SelectionScene, BackBtnUp)};
  return ops;
}

void SelectionScene::start() {
  const engine::Prefs& prefs = engine().prefs();
  for (int n = 2; n <= 8; ++n) {
    if (locked_in(prefs, n)) continue;
    const auto index = static_cast<std::size_t>(n - 2);
    engine::must(index < locked.size() ? locked[index] : nullptr, "locked entry").set_active(false);
  }
  // Each won level's card tells its best finish.
  for (int n = 1; n <= 8; ++n) {
    if (engine::GameObject* best = try_find("Best" + std::to_string(n))) {
      if (auto* label = best->get_component<engine::TextLabel>()) label->text = LevelProgress::BestTimeLeftText(prefs, n);
    }
  }
  // Three columns for levels 1 to 6, two centred ones for 7 and 8; staggered by 0.25 s.
  static constexpr float kTargetX[] = {-3.39f, -2.235f, -1.08f, -3.39f, -2.235f, -1.08f, -2.82f, -1.62f};
  for (int n = 1; n <= 8; ++n) {
    engine::tween::move_to(find("Level" + std::to_string(n)),
                           {.x = kTargetX[n - 1],
                            .time = 0.5f,
                            .delay = 0.25f * static_cast<float>(n),
                            .ease = engine::Ease::OutElastic});
  }
}

void SelectionScene::LoadNextlevel(int pNum) {
  if (locked_in(engine().prefs(), pNum)) return;
  // Reported here, not by the button: a locked level's press selects nothing.
  if (auto* reports = game_object().get_component<ReportEvents>()) reports->LevelClicked(pNum);
  GameManager& gm = GameManager::Instance();
  gm.i_CurrentLevel = pNum;
  gm.i_GameMode = 1;  // a level picked is played as the level, whatever was driven before
  engine().load_scene(engine().active_scene().build_index + 1);
  engine::must(loading, "loading").set_active(true);
  find("BackBtn").set_active(false);
}

void SelectionScene::BackBtnUp() { engine().load_scene(engine().active_scene().build_index - 1); }
