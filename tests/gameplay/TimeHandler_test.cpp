// The level clock and the race-start countdown (TimeHandler), in a small world built
// in code: the labels, the intro cameras, the rivals, the cart and the gameplay
// controller whose DisableDialog ends the countdown.

#include "gameplay/TimeHandler.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/animation.hpp"
#include "platform/easing.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/random.hpp"
#include "platform/registry.hpp"
#include "platform/render.hpp"
#include "platform/rigidbody.hpp"
#include "platform/text_label.hpp"
#include "platform/vehicle.hpp"
#include "triggers/CapsuleManController1.hpp"

namespace {

using engine::Engine;
using engine::GameObject;

// Each test gets a world that SetUp has built but not stepped. TimeHandler's start has therefore
// not run yet, and a test can still hide a label, change a static or clear a field before its
// first frame.
class TimeHandlerTest : public ::testing::Test {
 protected:
  // One frame takes 25 hundredths at time scale 1, so four frames make a second of the level clock
  // and twelve make the 3 s wait of the countdown.
  static constexpr float kDt = 0.25f;  // exact in binary: the clock's sums stay exact

  void SetUp() override { build(); }

  // A fresh engine and game state, so that table rows don't share delayed calls.
  void build() {
    // Assigning the new engine directly would construct it while the old one still lived.
    // Resetting first means two engines never exist together. The raw pointers below dangle from
    // here until they are assigned again.
    e.reset();
    e = std::make_unique<Engine>();
    GameManager::ResetForTests();
    // These statics outlive the engine, so a new world alone would inherit what the previous test
    // or table row left in them.
    TimeHandler::time = 3;
    CapsuleManController1::speed = 200;
    CapsuleManController1::speed1 = 0.1f;
    CapsuleManController1::press2 = false;

    // The object names matter: TimeHandler finds its labels and the rivals by name, so renaming
    // one here breaks the lookup rather than the build.
    clock_label = &make("TimerText").add_component<engine::TextLabel>();
    add_renderer(clock_label->game_object());
    count_label = &make("Time").add_component<engine::TextLabel>();
    // Hidden objects and disabled components are the starting state that the countdown has to
    // change. A test can then tell "switched on by the code" from "was on all along".
    ti = &make("Countdown", false);
    cam1 = &make("Camera1", false);
    cam2 = &make("Camera2", false);
    cam3 = &make("Camera3", false);
    canvas = &make("Canvas", false);
    chase = &make("RigMainCamera").add_component<engine::ChaseCamera>();
    chase->set_enabled(false);
    rival = &racer("Racing Cart2", rival_clips);
    rival1 = &racer("Racing Cart21", rival1_clips);

    GameObject& cart = make("Horse Cart");
    body = &cart.add_component<engine::Rigidbody>();
    // The cart is held still until the count reaches zero, where ZeroStartsTheRaceOnce expects
    // this flag to be cleared.
    body->is_kinematic = true;
    cart.add_component<engine::Animation>().clips = {"Take 001"};
    drive = &cart.add_component<CapsuleManController1>();
    drive->set_enabled(false);
    e->create_object("object", &cart);

    // What DisableDialog touches on level 1; its own hooks stay off.
    for (const char* name : {"TimerBg", "PauseBtn"}) add_renderer(make(name));
    GameObject& gameplay = make("GamePlay");
    controller = &gameplay.add_component<GameController>();
    controller->set_enabled(false);
    controller->speed = &make("speed", false);
    controller->left = &make("left", false);
    controller->right = &make("right", false);
    controller->brake = &make("brake", false);
    controller->healthbar = &make("healthbar", false);
    GameObject& ui = make("UiCamera");
    ui.add_component<engine::Camera>();
    controller->UiCamera = &ui;

    // Added once everything it looks up exists. No frame runs in build(), so the references below
    // are in place before its start reads them.
    th = &make("TimeHandler").add_component<TimeHandler>();
    th->ti = ti;
    th->camer1 = cam1;
    th->camer2 = cam2;
    th->camer3 = cam3;
    th->canvas = canvas;
  }
  // Out of line: GCC 12 inlining Renderer's default materials here warns falsely
  // (-Wmaybe-uninitialized).
  [[gnu::noinline]] static void add_renderer(GameObject& o) { o.add_component<engine::Renderer>(); }
  // The engine owns the object. The returned reference holds until the object is destroyed or the
  // next build() replaces the engine.
  GameObject& make(const char* name, bool shown = true) {
    GameObject& o = e->create_object(name);
    o.set_active(shown);
    return o;
  }
  // Hands back two components of one rival: the follower as the result, and the animation through
  // the reference to the caller's pointer. Both start disabled, because the race start is what
  // enables them.
  engine::PathFollower& racer(const char* name, engine::Animation*& clips) {
    GameObject& o = make(name);
    clips = &o.add_component<engine::Animation>();
    clips->set_enabled(false);
    auto& follower = o.add_component<engine::PathFollower>();
    follower.set_enabled(false);
    return follower;
  }
  // Runs n frames of a quarter second each, before the time scale is applied. frames(0) does
  // nothing, which the running-out table relies on.
  void frames(int n) {
    for (int k = 0; k < n; ++k) e->step(kDt);
  }
  // Clock running at min:sec with the hundredths used up.
  void run_clock(float minutes, float seconds, float hundredths = 0) {
    // Turning the clock on also keeps the countdown side from running. With no hundredths left,
    // the first frame takes a second at once: 1:10 becomes 1:09 with 75 hundredths remaining.
    GameManager& gm = GameManager::Instance();
    gm.b_IsTimeEnable = true;
    gm.f_Munites = minutes;
    gm.f_Seconds = seconds;
    gm.f_Miliseconds = hundredths;
  }
  // Returns a reference into the engine's time, so a test can assign to it; the change holds for
  // the following frames.
  float& time_scale() { return e->time().time_scale; }

  std::unique_ptr<Engine> e;
  // None of these pointers owns anything. They point into the engine held by e and are replaced
  // together in build().
  engine::TextLabel* clock_label = nullptr;
  engine::TextLabel* count_label = nullptr;
  GameObject* ti = nullptr;
  GameObject* cam1 = nullptr;
  GameObject* cam2 = nullptr;
  GameObject* cam3 = nullptr;
  GameObject* canvas = nullptr;
  engine::ChaseCamera* chase = nullptr;
  engine::PathFollower* rival = nullptr;
  engine::PathFollower* rival1 = nullptr;
  engine::Animation* rival_clips = nullptr;
  engine::Animation* rival1_clips = nullptr;
  engine::Rigidbody* body = nullptr;
  CapsuleManController1* drive = nullptr;
  GameController* controller = nullptr;
  TimeHandler* th = nullptr;
};

// ---- the level clock -----------------------------------------------------------------------

TEST_F(TimeHandlerTest, FirstRunningFrameTakesASecond) {
  struct Case {
    float minutes, seconds;
    const char* label;
    float time_scale;  // after the frame, from 0.5
  };
  // The first three rows have a second to take, which puts the time scale back to 1. The last row
  // has none, so it borrows a minute and shows 0:59 with the scale left at 0.5.
  const Case cases[] = {
      {1, 10, "1:09", 1.0f},
      {2, 6, "2:05", 1.0f},
      {10, 1, "10:00", 1.0f},
      {1, 0, "0:59", 0.5f},  // a minute rolls over without touching the time scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    build();
    run_clock(c.minutes, c.seconds);
    time_scale() = 0.5f;
    frames(1);
    EXPECT_EQ(clock_label->text, c.label);
    EXPECT_FLOAT_EQ(time_scale(), c.time_scale);
    // The frame's length was fixed at the old scale of 0.5, even in the rows that end at scale 1:
    // 100 - 100 * 0.5 * 0.25 = 87.5.
    EXPECT_FLOAT_EQ(GameManager::Instance().f_Miliseconds, 100 - 100 * 0.5f * kDt);
  }
}

TEST_F(TimeHandlerTest, ClockCountsASecondPerHundredHundredths) {
  run_clock(1, 10);
  std::vector<std::string> shown;
  // The first frame borrows a second and leaves 75 hundredths, then 50, 25 and 0. The fifth frame
  // has to borrow again, so each second stays on the label for four frames.
  for (int k = 0; k < 9; ++k) {
    frames(1);
    shown.push_back(clock_label->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"1:09", "1:09", "1:09", "1:09", "1:08", "1:08", "1:08", "1:08",
                                             "1:07"}));
}

TEST_F(TimeHandlerTest, RunningOutEndsTheGameAndStopsTheClock) {
  struct Case {
    float minutes, seconds, hundredths;
    int frames;  // until the hundredths drop below 1
  };
  // At 25 hundredths a frame, 50 goes to 25 and then 0 in two frames. One second becomes 75, 50,
  // 25, 0 in four. 25.5 drops to 0.5 in one, which shows that the limit is "below 1" and not
  // "exactly 0".
  const Case cases[] = {{0, 0, 50, 2}, {0, 1, 0, 4}, {0, 0, 25.5f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.minutes << ":" << c.seconds << "." << c.hundredths);
    build();
    GameManager& gm = GameManager::Instance();
    run_clock(c.minutes, c.seconds, c.hundredths);
    // Stops one frame short to pin the exact frame on which the game ends. For the one-frame row
    // this runs nothing and checks the starting state.
    frames(c.frames - 1);
    EXPECT_FALSE(gm.b_IsGameOver);
    frames(1);
    EXPECT_TRUE(gm.b_IsGameOver);
    EXPECT_FALSE(gm.b_IsTimeEnable);
    EXPECT_EQ(clock_label->text, "0:00");
    // Two more seconds would be enough for a clock still running to borrow below zero. They are
    // also shorter than the 3 s countdown wait, so the count label must still read 3.
    frames(8);
    EXPECT_FLOAT_EQ(gm.f_Munites, 0) << "never a negative minute";
    EXPECT_FLOAT_EQ(gm.f_Seconds, 0);
    EXPECT_EQ(clock_label->text, "0:00");
    EXPECT_EQ(count_label->text, "3") << "with the clock off, the countdown side runs";
  }
}

TEST_F(TimeHandlerTest, ClockStandsStillAtTimeScaleZero) {
  // Starting with 50 hundredths matters: from 0 the clock would be due to take a second on its
  // first frame, whatever the time scale.
  run_clock(1, 10, 50);
  time_scale() = 0;
  frames(5);
  EXPECT_EQ(clock_label->text, "1:10");
  EXPECT_FLOAT_EQ(GameManager::Instance().f_Miliseconds, 50);
}

TEST_F(TimeHandlerTest, LevelOutcomeFlagsHoldTheClockAndItsLabel) {
  // Pointers to members let one loop body set either flag on the fresh GameManager of each round.
  bool GameManager::*const flags[] = {&GameManager::gamecomplete, &GameManager::b_IsGameOver};
  for (bool GameManager::*flag : flags) {
    build();
    GameManager& gm = GameManager::Instance();
    run_clock(1, 10);
    frames(1);
    ASSERT_EQ(clock_label->text, "1:09");
    gm.*flag = true;
    // Eight frames would take two more seconds off a running clock. The hundredths must also stay
    // at 75, so the sums stop and not just the label.
    frames(8);
    EXPECT_EQ(clock_label->text, "1:09");
    EXPECT_FLOAT_EQ(gm.f_Seconds, 9);
    EXPECT_FLOAT_EQ(gm.f_Miliseconds, 100 - 100 * kDt);
    EXPECT_EQ(count_label->text, "") << "a clock that is on never counts down";
  }
}

TEST_F(TimeHandlerTest, ARivalsFinishLeavesTheClockRunningForThePlayer) {
  bool GameManager::*const flags[] = {&GameManager::second, &GameManager::thrid};
  for (bool GameManager::*flag : flags) {
    build();
    GameManager& gm = GameManager::Instance();
    run_clock(1, 10);
    frames(1);
    gm.*flag = true;
    // Nine running frames in all, so the label reaches 1:07 just as it does with neither flag set.
    frames(8);
    EXPECT_EQ(clock_label->text, "1:07");
    EXPECT_FLOAT_EQ(gm.f_Seconds, 7);
  }
}

TEST_F(TimeHandlerTest, ClockTextHasTwoDigitSeconds) {
  struct Case {
    float minutes, seconds;
    const char* text;
  };
  const Case cases[] = {{1, 9, "1:09"}, {0, 4, "0:04"}, {0, 0, "0:00"}, {2, 15, "2:15"},
                        {0, 59, "0:59"}, {12, 10, "12:10"}};
  for (const Case& c : cases) EXPECT_EQ(TimeHandler::clockText(c.minutes, c.seconds), c.text);
}

// ---- the countdown -------------------------------------------------------------------------

TEST_F(TimeHandlerTest, TheCountdownShowsTheRacesTimeLimit) {
  GameManager::Instance().i_CurrentLevel = 3;
  frames(1);
  EXPECT_EQ(clock_label->text, "2:15");
  // Nine frames in all, still inside the 3 s wait, so the count has not begun to drop.
  frames(8);
  EXPECT_EQ(clock_label->text, "2:15") << "the limit stands while the count runs";
  run_clock(1, 10);
  frames(1);
  EXPECT_EQ(clock_label->text, "1:09");
  GameManager::Instance().b_IsTimeEnable = false;
  frames(1);
  EXPECT_EQ(clock_label->text, "1:09") << "a clock that has run keeps its last text";
}

TEST_F(TimeHandlerTest, APausedCountdownKeepsOneRequestPending) {
  frames(1);
  EXPECT_EQ(e->delayed_count(), 1u);
  time_scale() = 0;
  // The request is pending but cannot fall due at time scale 0. The large number of steps makes
  // even a slow pile-up of requests show in the count.
  for (int k = 0; k < 1'000'000; ++k) e->step(kDt);
  EXPECT_EQ(e->delayed_count(), 1u) << "a request a frame piles up while the game is paused";
  EXPECT_FALSE(th->starttime);
  time_scale() = 1;
  // The request from the first frame still has its full 3 s to run, and twelve frames of 0.25 s
  // use them up exactly.
  frames(12);
  EXPECT_TRUE(th->starttime) << "the count begins 3 s after its first frame, pause aside";
  EXPECT_EQ(e->delayed_count(), 0u);
}

TEST_F(TimeHandlerTest, CountdownShowsThreeTwoOneZeroWithItsCameras) {
  TimeHandler::time = 7;  // start() puts the count back to 3
  std::vector<std::string> seen;
  for (int k = 1; k <= 22; ++k) {
    frames(1);
    if (k == 12) {
      EXPECT_FALSE(th->starttime);
    }
    if (k == 13) {
      EXPECT_TRUE(th->starttime) << "3 s after the first countdown frame";
    }
    // Each entry joins the count label to the visible cameras, so "2 -2-" means the label reads 2
    // and just the second camera is on. A label and camera that change on different frames would
    // show up here.
    seen.push_back(count_label->text + " " + (cam1->active_self() ? "1" : "-") +
                   (cam2->active_self() ? "2" : "-") + (cam3->active_self() ? "3" : "-"));
  }
  // starttime turns true in frame 13, but the label still reads 3 there. 2 then covers frames 14
  // to 17, 1 covers 18 to 21, and 0 arrives in frame 22.
  std::vector<std::string> expected(13, "3 1--");
  expected.insert(expected.end(), 4, "2 -2-");
  expected.insert(expected.end(), 4, "1 --3");
  expected.push_back("0 ---");
  EXPECT_EQ(seen, expected);
}

TEST_F(TimeHandlerTest, ZeroStartsTheRaceOnce) {
  // Frame 21 is the last one showing 1. Checking the world here and again one frame later ties
  // every change below to the frame that reaches zero.
  frames(21);
  EXPECT_TRUE(ti->active_self());
  EXPECT_FALSE(rival->enabled());
  EXPECT_TRUE(body->is_kinematic);
  std::size_t mark = e->log().mark();
  frames(1);
  ASSERT_EQ(TimeHandler::time, 0);

  // A second generator with the same seed repeats the engine's draws, so the speeds can be
  // compared exactly. The two range calls must keep the order in which the game makes them.
  engine::Random rng(1);  // the engine's default seed; nothing else draws from it here
  const float expected = rng.range(1.3f, 1.5f);
  const float expected1 = rng.range(1.29f, 1.49f);
  EXPECT_FLOAT_EQ(rival->speed, expected) << "Racing Cart2 draws first";
  EXPECT_FLOAT_EQ(rival1->speed, expected1);
  EXPECT_GE(rival->speed, 1.3f);
  EXPECT_LE(rival->speed, 1.5f);
  EXPECT_GE(rival1->speed, 1.29f);
  EXPECT_LE(rival1->speed, 1.49f);
  EXPECT_TRUE(rival->enabled());
  EXPECT_TRUE(rival1->enabled());
  EXPECT_TRUE(rival_clips->enabled());
  EXPECT_TRUE(rival1_clips->enabled());
  EXPECT_TRUE(chase->enabled());
  EXPECT_TRUE(drive->enabled());
  EXPECT_FALSE(body->is_kinematic);
  EXPECT_FALSE(ti->active_self());
  EXPECT_TRUE(canvas->active_self());
  EXPECT_FALSE(cam3->active_self());
  EXPECT_TRUE(th->timercheck);
  // DisableDialog ran to its end: the level's clock is on.
  EXPECT_TRUE(e->log().contains_since(mark, "Disable Dialog"));
  EXPECT_TRUE(GameManager::Instance().b_IsTimeEnable);
  for (const auto& line : e->log().lines_since(mark))
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;

  // Back in the countdown at zero (the clock ran out), the race does not start again: the
  // clock stays stopped and the rivals are not set going.
  GameManager::Instance().b_IsTimeEnable = false;
  // Switching these off by hand makes a second start visible: it would turn them on again. The
  // unchanged speeds below show that no new ones were drawn either.
  rival->set_enabled(false);
  canvas->set_active(false);
  mark = e->log().mark();
  frames(1);
  EXPECT_FALSE(e->log().contains_since(mark, "Disable Dialog"));
  EXPECT_FALSE(GameManager::Instance().b_IsTimeEnable);
  EXPECT_FALSE(canvas->active_self());
  EXPECT_FLOAT_EQ(rival->speed, expected);
  EXPECT_FLOAT_EQ(rival1->speed, expected1);
  EXPECT_FALSE(rival->enabled());
}

// The first intro tween is requested every frame of "3"; it must stay one tween, not restart.
TEST_F(TimeHandlerTest, RepeatedIntroTweenIsOneContinuousTween) {
  // Half way through, OutQuad gives 0.75, so the angle is 7 * 0.75 = 5.25 degrees. A tween
  // restarted every frame would never get far from its start.
  frames(9);  // issued in frame 1, running from frame 2: 2 s of 4 s done
  float x = cam1->local_euler_angles().x;
  EXPECT_NEAR(x, 7.0f * engine::ease(engine::Ease::OutQuad, 0.5f), 1e-3f);
  // Three of the four seconds are done: OutQuad gives 0.9375 and the angle is about 6.56. This is
  // frame 13, the last one before the second camera takes over.
  frames(4);
  EXPECT_NEAR(cam1->local_euler_angles().x, 7.0f * engine::ease(engine::Ease::OutQuad, 0.75f),
              1e-3f);
}

TEST_F(TimeHandlerTest, MissingTimerTextEndsEachReactionWithoutHarm) {
  // Hiding the object is enough to make the lookup by name fail. It has to happen before the first
  // frame, since start does the lookup.
  clock_label->game_object().set_active(false);
  std::size_t mark = e->log().mark();
  frames(3);
  EXPECT_TRUE(e->log().contains_since(mark, "\"TimerText\""));
  EXPECT_EQ(th->timer, nullptr);
  EXPECT_FALSE(ti->active_self()) << "start stopped before showing the countdown";
  EXPECT_EQ(count_label->text, "");
  EXPECT_FALSE(cam1->active_self());

  run_clock(1, 10);
  mark = e->log().mark();
  frames(1);
  EXPECT_TRUE(e->log().contains_since(mark, "timer"));
  EXPECT_FLOAT_EQ(GameManager::Instance().f_Seconds, 9) << "the clock's sums come before the label";
}

TEST_F(TimeHandlerTest, OperationsAreReachableByName) {
  // Checked with ASSERT because the next line dereferences the result; a missing operation would
  // otherwise crash the run instead of failing this test.
  ASSERT_NE(th->find_operation("decrease"), nullptr);
  th->find_operation("decrease")->call(*th);
  EXPECT_FALSE(th->starttime);
  ASSERT_NE(th->find_operation("maketrue"), nullptr);
  th->find_operation("maketrue")->call(*th);
  EXPECT_TRUE(th->starttime);
}

TEST_F(TimeHandlerTest, SceneFilesSeeTheFieldsInOrderAndSetReferences) {
  engine::ComponentRegistry registry;
  registry.add<TimeHandler>("TimeHandler");
  std::vector<std::string> names;
  for (const auto& f : registry.find("TimeHandler")->fields()) names.push_back(f->name());
  // The order is part of the expectation, so adding, removing or moving a registered field means
  // updating this list.
  EXPECT_EQ(names,
            (std::vector<std::string>{"enabled", "timer", "timer1", "starttime", "ti", "camer1",
                                      "camer2", "camer3", "timercheck", "canvas"}));
  std::string error;
  // The text names an object, and the field's type decides what is stored: the TextLabel on "Time"
  // here, the object itself for camer2. Camera3 is hidden at this point and is still resolved.
  EXPECT_TRUE(registry.set_field_text(*th, "timer1", "Time", error)) << error;
  EXPECT_EQ(th->timer1, count_label);
  EXPECT_TRUE(registry.set_field_text(*th, "camer2", "Camera3", error)) << error;
  EXPECT_EQ(th->camer2, cam3);
}
}  // namespace

namespace {

// A mission level's clock has no countdown display: it runs the clock and never the race's
// countdown, so it neither counts the shared f_Second down nor looks for "Time".
TEST_F(TimeHandlerTest, WithoutACountdownDisplayItIsAClockOnly) {
  // Cleared before the first frame, so start already sees a handler without a display.
  th->ti = nullptr;
  count_label->game_object().set_active(false);
  std::size_t mark = e->log().mark();
  // 7.5 s is longer than the 22 frames a full countdown takes, so one running by mistake would
  // have reached its end and enabled the cart's controller.
  frames(30);
  EXPECT_FLOAT_EQ(GameManager::Instance().f_Second, 3);
  EXPECT_FALSE(th->starttime);
  EXPECT_FALSE(cam1->active_self());
  EXPECT_FALSE(drive->enabled());
  run_clock(1, 10);
  frames(1);
  EXPECT_EQ(clock_label->text, "1:09");
  for (const auto& line : e->log().lines_since(mark))
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
