#pragma once
// Tests on the real front-end scenes (the main menu, the level selection and name entry):
// the game set up afresh with preferences in memory, frames of a quarter second (exact in
// binary, so tween and delay ends land on frame boundaries).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/MainMenu.hpp"
#include "frontend/SoundsManager.hpp"
#include "gameplay/GameManager.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/analytics.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"
#include "support/game.hpp"

class FrontEndTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.25f;

  void SetUp() override { reset(); }
  void TearDown() override {
    e.reset();
    GameManager::ResetForTests();
  }

  void reset() {
    e.reset();
    GameManager::ResetForTests();
    std::string error;
    e = test_support::make_test_game(error);
    ASSERT_TRUE(e) << error;
  }

  /// Loads build index `index` and runs its first frame.
  void load(int index) {
    ASSERT_TRUE(e->load_scene_now(index));
    frames(1);
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) e->step(kDt);
  }
  void seconds(double s) { frames(static_cast<int>(s / static_cast<double>(kDt) + 0.5)); }

  engine::GameObject& obj(const std::string& name) { return e->require(name); }
  /// Shown or hidden, found among every object of that name.
  engine::GameObject& any(const std::string& name) {
    const auto& all = e->objects_named(name);
    EXPECT_FALSE(all.empty()) << name;
    return *all.front();
  }
  const std::vector<engine::AnalyticsEvent>& events() { return e->services().analytics.events(); }
  int logged(const std::string& line) {
    int n = 0;
    for (const auto& l : e->log().lines()) n += l.text == line ? 1 : 0;
    return n;
  }

  std::unique_ptr<engine::Engine> e;
};
