#pragma once
// A test on the real gameplay scene: the game set up afresh with the class-wide flags of
// the outcome dialogs cleared, a level started, frames run.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/engine.hpp"
#include "support/game.hpp"
#include "triggers/stoponcolider.hpp"

class GameplaySceneTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { GameManager::ResetForTests(); }

  /// A new engine and game state, as at a fresh start of the process.
  void reset() {
    e.reset();
    ads = nullptr;
    GameManager::ResetForTests();
    GameController::gameover = false;
    GameController::gameend = false;
    GameController::levelcomplet = false;
    stoponcolider::crashed = 0;
    std::string error;
    e = test_support::make_test_game(error);
    ASSERT_TRUE(e) << error;
  }

  /// Loads the gameplay scene at `level` and runs its first frame; `with_ads` adds an ad
  /// manager first (the scenes have none), which survives the load.
  GameController& start(int level, bool with_ads = false) {
    GameManager::Instance().i_CurrentLevel = level;
    if (with_ads) ads = &e->create_object("Ads").add_component<MobAdsNetwork>();
    EXPECT_TRUE(e->load_scene_now("Gameplay"));
    frames(1);
    return e->require("GamePlay").require<GameController>();
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) e->step(1.0f / 60);
  }

  std::unique_ptr<engine::Engine> e;
  MobAdsNetwork* ads = nullptr;
};
