// The level selection on the real scene: the lock overlays by the stored flags, the
// staggered slide-in, a level press (open or locked) and the back button.

#include "frontend/SelectionScene.hpp"

#include <algorithm>

#include "front_end_fixture.hpp"
#include "platform/button.hpp"
#include "platform/easing.hpp"
#include "platform/analytics.hpp"
#include "platform/prefs.hpp"
#include "platform/services.hpp"
#include "platform/text_label.hpp"
#include "platform/tween.hpp"

namespace {

using LevelSelection = FrontEndTest;

// The level buttons start 12 units left of the layer's middle column, at world x -14.235.
constexpr float kStartX = -14.235f;
constexpr int kAbsent = -999;

TEST_F(LevelSelection, OverlaysFollowThePlainReadingOfEachFlag) {
  struct Case {
    const char* what;
    int stored[9];  // index n: the value of LEVEL_n_LOCKED, or kAbsent
    bool shown[9];  // index n: Lock n shows
  };
  const Case cases[] = {
      {"no keys at all: every level open", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"the first-run state", {kAbsent, 0, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 1, 1, 1}},
      {"2, -1 and 7 read as open, only 1 locks", {kAbsent, 0, 0, 2, -1, 1, 7, 1, 0}, {0, 0, 0, 0, 0, 1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    reset();
    for (int n = 1; n <= 8; ++n) {
      if (c.stored[n] != kAbsent) e->prefs().set_int("LEVEL_" + std::to_string(n) + "_LOCKED", c.stored[n]);
    }
    load(1);
    for (int n = 2; n <= 8; ++n) {
      EXPECT_EQ(any("Lock" + std::to_string(n)).active_self(), c.shown[n]) << c.what << ", level " << n;
    }
  }
}

TEST_F(LevelSelection, EachWonLevelsCardTellsItsBestFinish) {
  e->prefs().set_int("BEST_TIME_LEFT_1", 83);
  e->prefs().set_int("BEST_TIME_LEFT_4", 7);
  load(1);
  for (int n = 1; n <= 8; ++n) {
    const auto* label = any("Best" + std::to_string(n)).get_component<engine::TextLabel>();
    ASSERT_NE(label, nullptr) << n;
    EXPECT_EQ(label->text, n == 1 ? "Best: 1:23 left" : n == 4 ? "Best: 0:07 left" : "") << n;
  }
}

TEST_F(LevelSelection, ButtonsSlideInStaggeredWithTheElasticEase) {
  load(1);  // the tweens were issued in this frame and start from the next one
  struct Row {
    const char* name;
    float x;
    float delay;
  };
  const Row rows[] = {{"Level1", -3.39f, 0.25f}, {"Level2", -2.235f, 0.5f}, {"Level3", -1.08f, 0.75f},
                      {"Level4", -3.39f, 1.0f},  {"Level5", -2.235f, 1.25f}, {"Level6", -1.08f, 1.5f},
                      {"Level7", -2.82f, 1.75f}, {"Level8", -1.62f, 2.0f}};
  const float y[] = {1.5f, 1.5f, 1.5f, 0, 0, 0, -1.5f, -1.5f};
  for (int step = 1; step <= 11; ++step) {
    frames(1);
    const float t = kDt * static_cast<float>(step);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const Row& r = rows[i];
      const float progress = std::clamp((t - r.delay) / 0.5f, 0.0f, 1.0f);
      const float want = kStartX + (r.x - kStartX) * engine::ease(engine::Ease::OutElastic, progress);
      const engine::Vec3 p = obj(r.name).position();
      EXPECT_NEAR(p.x, want, 1e-3) << r.name << " at " << t << " s";
      EXPECT_FLOAT_EQ(p.y, y[i]) << r.name;  // only x moves
    }
  }
  // "Level8" ends exactly 2.5 s after the scene started, and nothing is still running.
  EXPECT_FLOAT_EQ(obj("Level8").position().x, -1.62f);
  EXPECT_EQ(engine::tween::count(obj("Level8")), 0u);
}

TEST_F(LevelSelection, LevelEndsAt2Point5SecondsNotBefore) {
  load(1);
  frames(9);  // 2.25 s: half way through its half second
  EXPECT_NE(obj("Level8").position().x, -1.62f);
  EXPECT_EQ(engine::tween::count(obj("Level8")), 1u);
  frames(1);
  EXPECT_FLOAT_EQ(obj("Level8").position().x, -1.62f);
}

TEST_F(LevelSelection, AnOpenLevelStartsALockedOneIgnoresThePress) {
  e->prefs().set_int("LEVEL_5_LOCKED", 1);
  e->prefs().set_int("LEVEL_6_LOCKED", 2);
  GameManager::Instance().i_CurrentLevel = 3;
  load(1);

  const auto& events = e->services().analytics.events();
  obj("Level5").require<engine::Button>().click();
  EXPECT_EQ(GameManager::Instance().i_CurrentLevel, 3);
  EXPECT_FALSE(any("Loading").active_self());
  EXPECT_TRUE(any("BackBtn").active_self());
  EXPECT_TRUE(events.empty()) << "a locked level is no choice";
  frames(1);
  EXPECT_EQ(e->active_scene().name, "LevelsSelection");

  obj("Level6").require<engine::Button>().click();
  EXPECT_EQ(GameManager::Instance().i_CurrentLevel, 6) << "set before the gameplay scene loads";
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::string(events[0].name) + " " + std::string(events[0].key) + " " + std::string(events[0].value), "LevelsSelection LevelsSelected 6");
  EXPECT_EQ(e->active_scene().name, "LevelsSelection");
  EXPECT_TRUE(any("Loading").active_self());
  EXPECT_FALSE(any("BackBtn").active_self());
  frames(1);
  EXPECT_EQ(e->active_scene().name, "Gameplay");
}

TEST_F(LevelSelection, ALevelWithoutAKeyStartsAndBackReturnsToTheMenu) {
  e->prefs().set_int("LEVEL_2_LOCKED", 1);
  load(1);
  obj("LevelsSelection").require<SelectionScene>().LoadNextlevel(9);  // no key: open
  EXPECT_EQ(GameManager::Instance().i_CurrentLevel, 9);
  frames(1);
  EXPECT_EQ(e->active_scene().name, "Gameplay");

  load(1);
  obj("BackBtn").require<engine::Button>().click();
  frames(1);
  EXPECT_EQ(e->active_scene().name, "MainMenu");
}

}  // namespace
