// Starting the game as the player does, and its frames.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/screen/draw_list.hpp"
#include "app/player/session.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"

namespace {

// Builds the start used by the tests here. A level of 0 leaves the session at the first scene,
// while 4 takes it straight to Gameplay with level 4 set.
player::StartOptions options(int level) {
  player::StartOptions o;
  o.scenes_dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
  o.prefs_in_memory = true;
  o.level = level;
  return o;
}

TEST(Session, StartsAtTheFirstSceneOrAtALevel) {
  std::string error;
  auto first = player::Session::start(options(0), error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->engine().active_scene().build_index, 0);
  // GameManager is reached through a static Instance(), so the first session is ended before the
  // second starts and the checks below read what the second one set.
  first.reset();

  auto level = player::Session::start(options(4), error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->engine().active_scene().name, "Gameplay");
  EXPECT_EQ(GameManager::Instance().i_CurrentLevel, 4);
  EXPECT_EQ(GameManager::Instance().i_GameMode, 1);
}

// The developer option reaches the game: the garage offers its ad test only then.
TEST(Session, TheDeveloperOptionOffersTheDeveloperPanels) {
  for (bool developer : {false, true}) {
    std::string error;
    auto o = options(0);
    o.scene = "AlternateMenu";
    o.developer = developer;
    auto session = player::Session::start(o, error);
    ASSERT_TRUE(session) << error;
    EXPECT_EQ(session->engine().services().developer, developer);
    // One frame runs before the lookup, so the scene's components have had a step to act on the
    // option.
    session->engine().step(1.0f / 60);
    engine::GameObject* ad_test = nullptr;
    // The lookup has to return inactive objects too: with developer false the panel must still be
    // found, with its own active flag off.
    for (engine::GameObject* g : session->engine().objects_named("AdTest")) ad_test = g;
    ASSERT_NE(ad_test, nullptr);
    EXPECT_EQ(ad_test->active_self(), developer);
  }
}

TEST(Session, RefusesWhatCannotStartWithOneLine) {
  std::string error;
  auto o = options(0);
  o.scenes_dir = "/nonexistent/scenes";
  EXPECT_FALSE(player::Session::start(o, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;

  error.clear();
  EXPECT_FALSE(player::Session::start(options(11), error));
  EXPECT_EQ(error, "there is no level 11 to play (levels are 1 to 8)");
  // The error is not cleared after level 11, so this also checks that a refusal replaces the old
  // text and doesn't add to it. Level 9 is the first one past the upper limit.
  EXPECT_FALSE(player::Session::start(options(9), error));
  EXPECT_EQ(error, "there is no level 9 to play (levels are 1 to 8)");
}

TEST(Session, AStallCountsAsTheEnginesLongestFrame) {
  std::string error;
  auto s = player::Session::start(options(1), error);
  ASSERT_TRUE(s) << error;
  const double before = s->engine().time().unscaled_time;
  s->frame(5.0f);  // the window was dragged, or the machine slept
  // Five seconds go in and a third of a second comes out, which is 20 steps of 1/60. Unscaled time
  // is read, so a time scale set by the game can't change the result.
  EXPECT_NEAR(s->engine().time().unscaled_time - before, 1.0 / 3.0, 1e-6);
  s->frame(1.0f / 60.0f);
  EXPECT_NEAR(s->engine().time().unscaled_delta_time, 1.0 / 60.0, 1e-6);
  s->frame(-1.0f);  // a clock that went backwards is no time at all
  EXPECT_EQ(s->engine().time().unscaled_delta_time, 0.0f);
}

TEST(Session, TheScreenSizeIsTheGames) {
  std::string error;
  auto s = player::Session::start(options(1), error);
  ASSERT_TRUE(s) << error;
  // Drawing is what carries the size into the engine: the one call must set both the session's
  // screen and the services that the game reads.
  s->draw(800, 600);
  EXPECT_EQ(s->screen().width(), 800);
  EXPECT_EQ(s->engine().services().screen_width, 800);
  EXPECT_EQ(s->engine().services().screen_height, 600);
}

}  // namespace

namespace {

TEST(Session, AVibrationShakesTheWorldBriefly) {
  std::string error;
  auto s = player::Session::start(options(1), error);
  ASSERT_TRUE(s) << error;
  // The same engine state drawn without any shake, for comparison.
  player::DrawListBuilder plain;
  player::DrawList unshaken;
  // Gives the shake in pixels, as |dx| + |dy| between the first corner of the first shape in both
  // lists. No frame may run between the two builds, or the scene's own movement would count as
  // shake. The first command must have points.
  auto offset = [&] {
    const player::DrawList& seen = s->draw(1280, 720);
    plain.build(s->engine(), 1280, 720, unshaken);
    const player::Point a = seen.commands().front().points[0], b = unshaken.commands().front().points[0];
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
  };
  s->frame(1.0f / 60);
  EXPECT_EQ(offset(), 0.0f);
  s->engine().services().vibrate();
  s->frame(1.0f / 60);
  EXPECT_GT(offset(), 1.0f);
  // 30 frames of 1/60 make the half second within which the offset must be back to exactly zero.
  for (int i = 0; i < 30; ++i) s->frame(1.0f / 60);
  EXPECT_EQ(offset(), 0.0f) << "the shake is over within half a second";
}

}  // namespace

namespace {

TEST(StepClock, SixtyStepsASecondAtAnyDisplayRate) {
  struct Case {
    double hz;
    int expected;  // steps in one second of display frames
  };
  // The clock has to carry the unused part of a frame over. At 144 Hz a frame is worth about 0.42
  // of a step, so many frames give no step and the sum still reaches about 60, while at 30 Hz each
  // frame is worth two.
  for (Case c : {Case{60, 60}, Case{120, 60}, Case{144, 60}, Case{90, 60}, Case{30, 60}, Case{59.94, 59}}) {
    player::StepClock clock;
    int steps = 0;
    // Rounds to the nearest whole frame: 59.94 + 0.5 is cut to 60, and 144.5 to 144.
    const int frames = static_cast<int>(c.hz + 0.5);
    for (int k = 0; k < frames; ++k) steps += clock.steps_for(1.0 / c.hz);
    // One step either way is allowed, because rounding can leave the last step just short of due.
    // The 59.94 Hz case thus accepts 58 to 60.
    EXPECT_NEAR(steps, c.expected, 1) << c.hz << " Hz";
  }
  // A stall counts as the longest frame, not as the whole wait.
  player::StepClock clock;
  EXPECT_EQ(clock.steps_for(5.0), 20);
  EXPECT_EQ(clock.steps_for(0), 0);
  EXPECT_EQ(clock.steps_for(-1), 0);
}

}  // namespace
