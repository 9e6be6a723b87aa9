// Obstacle hits and crashes (stoponcolider, over) on a small fixture: the cart, the health
// bar and the outcome dialog's parts, without "GamePlay". The game-over request is then the
// step where a crash stops, which shows how far it got; the scenarios play it whole.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "gameplay/GameManager.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/rigidbody.hpp"
#include "triggers/over.hpp"
#include "gameplay/GameController.hpp"
#include "triggers/stoponcolider.hpp"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Vec3;

// The step length behind frames() and seconds(); the delays below are counted in such steps, so
// 0.1 s is six frames.
constexpr float kDt = 1.0f / 60;

// Handlers are called directly on the cart's component, so an exception from a missing object
// reaches the test, while delays and tweens advance through frames(). The flags of stoponcolider
// are static and GameManager is one shared instance; both outlive a test, so SetUp and TearDown
// each reset them.
class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::ResetForTests();
    stoponcolider::crashed = 0;
    // The opposite of what start() leaves, so the first test can tell that start() ran and cleared
    // it.
    stoponcolider::speedup = true;
    healthbar = &e.create_object("healthbar");
    // Health is the x scale alone. With y at a different value, a hit that scaled the whole bar
    // would fail the y check.
    healthbar->set_local_scale({1, 0.3f, 1});
    menu = &e.create_object("BtnMenu1");
    next = &e.create_object("NextLevel");
    next->set_position({3, -2, 0});
    failed = &e.create_object("LevelFailed");
    failed->set_local_scale({0, 0, 0});
    for (const char* name : {"GameOverBg", "LevelCompB", "1", "2", "3", "playerbg"}) {
      e.create_object(name).add_component<engine::Renderer>();
    }
    camer = &e.create_object("CrashCam");
    // Hidden at first because showing it is the earliest visible step of a crash: finding it
    // active means a crash began.
    camer->set_active(false);
    horse1 = &e.create_object("Horse1");
    horse2 = &e.create_object("Horse2");
    button = &e.create_object("CamBtn");

    cart = &e.create_object("Horse Cart");
    cart->set_tag("1");
    body = &cart->add_component<engine::Rigidbody>();
    hits = &cart->add_component<stoponcolider>();
    hits->camer = camer;
    hits->horse1 = horse1;
    hits->horse2 = horse2;
    hits->button = button;
    // This frame zeroes crashed and a, so a test that presets either must do so afterwards.
    frames(1);  // start()
  }
  void TearDown() override {
    GameManager::ResetForTests();
    stoponcolider::crashed = 0;
  }

  void frames(int n) {
    for (int k = 0; k < n; ++k) e.step(kDt);
  }
  // Rounds to the nearest whole frame: 0.95 s gives 57 steps, 0.1 s gives 6. Without the added
  // half, a quotient just below a whole number would lose a frame.
  void seconds(float s) { frames(static_cast<int>(s / kDt + 0.5f)); }
  GameObject& thing(const std::string& name, const std::string& tag) {
    GameObject& o = e.create_object(name);
    o.set_tag(tag);
    return o;
  }
  void hit(GameObject& other) {
    engine::Collision c;
    c.game_object = &other;
    hits->on_collision_enter(c);
  }
  // The collider is handed straight to the handler, so the volume's place in the scene does not
  // matter and no physics step is needed.
  engine::Collider& volume(const std::string& tag) {
    GameObject& o = thing("Volume", tag);
    auto& box = o.add_component<engine::BoxCollider>();
    box.is_trigger = true;
    return box;
  }
  bool renderer_on(const char* name) { return e.find(name)->require<engine::Renderer>().enabled(); }
  float health() { return healthbar->local_scale().x; }

  // gtest builds a new fixture for each test, so each starts with an empty engine. The raw
  // pointers below refer to objects in this engine and must not be used beyond it.
  Engine e;
  GameObject* healthbar = nullptr;
  GameObject* menu = nullptr;
  GameObject* next = nullptr;
  GameObject* failed = nullptr;
  GameObject* camer = nullptr;
  GameObject* horse1 = nullptr;
  GameObject* horse2 = nullptr;
  GameObject* button = nullptr;
  GameObject* cart = nullptr;
  engine::Rigidbody* body = nullptr;
  stoponcolider* hits = nullptr;
};

// The second half dirties the values and calls start() again on the same component: crashed is
// static, so a crash would otherwise carry over into the next scene.
TEST_F(CrashTest, TheSceneStartResetsTheCounterAndFlags) {
  EXPECT_EQ(stoponcolider::crashed, 0);
  EXPECT_FALSE(stoponcolider::speedup);
  EXPECT_EQ(hits->a, 0);
  stoponcolider::crashed = 1;
  hits->a = 5;
  hits->start();
  EXPECT_EQ(stoponcolider::crashed, 0);
  EXPECT_EQ(hits->a, 0);
}

TEST_F(CrashTest, SevenHitsShrinkTheBarTheEighthSchedulesTheCrash) {
  // Bar widths after hits one to seven: five steps of 0.1, then two of 0.15.
  const std::array<float, 7> bar = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.35f, 0.2f};
  GameObject& post = thing("Post", "stop");
  GameManager& gm = GameManager::Instance();
  for (std::size_t k = 0; k < bar.size(); ++k) {
    SCOPED_TRACE(k + 1);
    float speed = gm.horseSpeed;
    hit(post);
    EXPECT_EQ(hits->a, static_cast<int>(k + 1));
    EXPECT_FLOAT_EQ(gm.horseSpeed, speed - 0.00005f);
    EXPECT_FALSE(hits->is_invoking("wait"));
    seconds(0.25f);
    EXPECT_GT(health(), bar[k]);  // still on its way: a 0.5 s tween
    // With the 0.25 s above this makes 0.55 s, past the end of the tween, so the next hit starts
    // from a settled bar.
    seconds(0.3f);
    EXPECT_FLOAT_EQ(health(), bar[k]);
    EXPECT_FLOAT_EQ(healthbar->local_scale().y, 0.3f);
  }
  EXPECT_EQ(menu->local_position(), Vec3{});

  float speed = gm.horseSpeed;
  // At a == 7 a hit takes the other path: no count and no slowdown, but the menu button moves at
  // once and wait() is scheduled.
  hit(post);
  EXPECT_EQ(hits->a, 7);
  EXPECT_FLOAT_EQ(gm.horseSpeed, speed);
  EXPECT_EQ(menu->local_position(), (Vec3{1.7f, -1.31f, 1.0f}));
  EXPECT_TRUE(hits->is_invoking("wait"));
  // These 57 frames and the 6 below bracket the one-second delay: no crash at 0.95 s, crashed by
  // 1.05 s. The bar has reached its last width, 0.05, before the crash.
  seconds(0.95f);
  EXPECT_FLOAT_EQ(health(), 0.05f);
  EXPECT_EQ(stoponcolider::crashed, 0);
  EXPECT_FALSE(camer->active_self());
  seconds(0.1f);
  // The crash ran up to the game-over request, which finds no "GamePlay" here.
  EXPECT_EQ(stoponcolider::crashed, 1);
  EXPECT_TRUE(camer->active_self());
}

// Hits at 0 s and 0.3 s schedule crashes for about 1.0 s and 1.3 s. The checks fall at 1.05 s and
// 1.35 s with crashed cleared between them, so the second 1 comes from the second crash. A pending
// wait() does not hold back another.
TEST_F(CrashTest, EveryHitOnTheLastStepSchedulesAnotherCrash) {
  GameObject& post = thing("Post", "stop");
  hits->a = 7;
  hit(post);
  seconds(0.3f);
  hit(post);
  seconds(0.75f);
  EXPECT_EQ(stoponcolider::crashed, 1);
  stoponcolider::crashed = 0;  // as the first game-over request would
  seconds(0.3f);
  EXPECT_EQ(stoponcolider::crashed, 1);
  EXPECT_EQ(hits->a, 7);
}

TEST_F(CrashTest, OnlyStopAndPlayerTagsCount) {
  struct Case {
    const char* tag;
    bool counts;
  };
  const Case cases[] = {{"stop", true}, {"1", true},         {"2", false},
                        {"3", false},   {"Untagged", false}, {"Fail", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // Zeroed so that the cases do not add up and a counting tag gives exactly 1.
    hits->a = 0;
    hit(thing("Other", c.tag));
    EXPECT_EQ(hits->a, c.counts ? 1 : 0);
  }
}

TEST_F(CrashTest, AHitWithoutTheBarChangesNothing) {
  // Until the panel's OK the bar is hidden: the hit stops at its lookup.
  healthbar->set_active(false);
  float speed = GameManager::Instance().horseSpeed;
  EXPECT_THROW(hit(thing("Post", "stop")), engine::MissingObject);
  // The bar is looked up before the counter and the speed change, so a hit that fails there leaves
  // nothing half applied.
  EXPECT_EQ(hits->a, 0);
  EXPECT_FLOAT_EQ(GameManager::Instance().horseSpeed, speed);
}

// The volume bypasses the hit count: from a == 3 it leads straight to the crash, with drag and
// menu button changed on entry. Five frames are 0.083 s and seven are 0.117 s, either side of the
// delay.
TEST_F(CrashTest, AFailVolumeCrashesThePlayersCartAfterATenthOfASecond) {
  hits->a = 3;
  float speed = GameManager::Instance().horseSpeed;
  hits->on_trigger_enter(volume("Fail"));
  EXPECT_FLOAT_EQ(body->drag, 100);
  EXPECT_EQ(menu->local_position(), (Vec3{1.7f, -1.31f, 1.0f}));
  EXPECT_EQ(hits->a, 3);
  EXPECT_FLOAT_EQ(GameManager::Instance().horseSpeed, speed);
  frames(5);
  EXPECT_EQ(stoponcolider::crashed, 0);
  frames(2);
  EXPECT_EQ(stoponcolider::crashed, 1);
  seconds(0.5f);
  EXPECT_FLOAT_EQ(health(), 0.05f);
}

// The crash tells the dialog why it came: whichever scheduled crash runs first decides.
TEST_F(CrashTest, TheCrashSaysWhetherTheLastHitOrTheVolumeEndedTheLevel) {
  using F = GameController::Failure;
  // A last hit crashes after 1 s, a volume after 0.1 s, so the later event can win. In the third
  // case the hit is due at 1.0 s, but the ditch entered at 0.3 s crashes at 0.4 s. In the last,
  // entry at 0.95 s is due at 1.05 s and loses to the hit.
  struct Case {
    const char* what;
    float hit_at;     // seconds after the start of the case; < 0 for none
    float volume_at;  // the same for the "Ditch1" volume
    F cause;
    const char* on;
  };
  const Case cases[] = {
      {"the eighth hit", 0, -1, F::Hits, ""},
      {"the ditch", -1, 0, F::Road, "ditch"},
      {"the ditch after the last hit, crashing first", 0, 0.3f, F::Road, "ditch"},
      {"the last hit just after the ditch", 0.05f, 0, F::Road, "ditch"},
      {"the ditch too late to crash first", 0, 0.95f, F::Hits, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameController::failure = 0;
    // No case expects this value, so the empty string expected for Hits shows that the crash
    // writes failedOn then too.
    GameController::failedOn = "before";
    // A new racer for each case, so that no hit count or scheduled crash passes from one case to
    // the next.
    GameObject& racer = e.create_object("Horse Cart");
    racer.set_tag("1");
    racer.add_component<engine::Rigidbody>();
    auto& crash = racer.add_component<stoponcolider>();
    crash.camer = camer;
    crash.horse1 = horse1;
    crash.horse2 = horse2;
    crash.button = button;
    frames(1);  // start()
    // Set after start(), which would zero it; a single hit now schedules the crash.
    crash.a = 7;
    GameObject& ditch = thing("Ditch1", "Fail");
    auto& box = ditch.add_component<engine::BoxCollider>();
    box.is_trigger = true;
    GameObject& post = thing("Post", "stop");
    float t = 0;
    // Leaves at the first failure, before a second scheduled crash could replace the cause. If
    // none comes, it gives up after 120 frames, 2 s.
    for (int k = 0; k < 120 && GameController::failure == 0; ++k, t += kDt) {
      // The window is half a frame wide and t advances by a whole frame, so the event is delivered
      // at most once.
      if (c.hit_at >= 0 && t >= c.hit_at && t < c.hit_at + kDt / 2) {
        engine::Collision hit;
        hit.game_object = &post;
        crash.on_collision_enter(hit);
      }
      if (c.volume_at >= 0 && t >= c.volume_at && t < c.volume_at + kDt / 2) crash.on_trigger_enter(box);
      frames(1);
    }
    EXPECT_EQ(GameController::failure, static_cast<int>(c.cause));
    EXPECT_EQ(GameController::failedOn, c.on);
    e.destroy_immediate(racer);
    e.destroy_immediate(ditch);
    e.destroy_immediate(post);
  }
  // Both are static, and TearDown does not clear them itself.
  GameController::failure = 0;
  GameController::failedOn.clear();
}

TEST_F(CrashTest, FailVolumesIgnoreOtherCartsAndOtherVolumes) {
  struct Case {
    const char* own_tag;
    const char* volume_tag;
  };
  // Each row has one tag right and the other wrong, so neither tag alone may trigger the crash.
  const Case cases[] = {{"2", "Fail"}, {"Untagged", "Fail"}, {"1", "stop"}, {"1", "Hadler"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.own_tag) + " in " + c.volume_tag);
    cart->set_tag(c.own_tag);
    hits->on_trigger_enter(volume(c.volume_tag));
    EXPECT_FLOAT_EQ(body->drag, 0);
    EXPECT_FALSE(hits->is_invoking("wait"));
    EXPECT_EQ(menu->local_position(), Vec3{});
  }
}

// Pins the order inside wait(): camer on, horse1 off, horse2 off, crashed set, then the game-over
// request. The null horse1 stops it after the first step; with horse1 back, it gets as far as the
// request.
TEST_F(CrashTest, TheCrashStopsAtTheFirstMissingStep) {
  hits->horse1 = nullptr;
  EXPECT_THROW(hits->wait(), engine::MissingObject);
  EXPECT_TRUE(camer->active_self());
  EXPECT_TRUE(horse2->active_self());
  EXPECT_EQ(stoponcolider::crashed, 0);

  hits->horse1 = horse1;
  EXPECT_THROW(hits->wait(), engine::MissingObject);  // no "GamePlay"
  EXPECT_FALSE(horse1->active_self());
  EXPECT_FALSE(horse2->active_self());
  EXPECT_EQ(stoponcolider::crashed, 1);
  // Everything after the game-over request is left as it was.
  EXPECT_EQ(failed->local_scale(), Vec3{});
  EXPECT_EQ(next->local_scale(), Vec3::one());
  EXPECT_TRUE(button->active_self());
  EXPECT_TRUE(renderer_on("GameOverBg"));
}

// ---- the deadly obstacle -----------------------------------------------------------------

class DeadlyTest : public CrashTest {
 protected:
  // The base SetUp must come first, since it creates the objects that over is given here.
  void SetUp() override {
    CrashTest::SetUp();
    GameObject& tractor = e.create_object("Tractor");
    deadly = &tractor.add_component<over>();
    deadly->camer = camer;
    deadly->horse1 = horse1;
    deadly->horse2 = horse2;
    deadly->button = button;
  }
  void ram(GameObject& other) {
    engine::Collision c;
    c.game_object = &other;
    deadly->on_collision_enter(c);
  }
  over* deadly = nullptr;
};

// Unlike the cart's own hits, one contact with tag "1" is enough, and the crash runs inside the
// handler without a delay. It sets the same static stoponcolider::crashed.
TEST_F(DeadlyTest, OnlyThePlayersCartIsWrecked) {
  for (const char* tag : {"stop", "2", "3", "Untagged"}) {
    SCOPED_TRACE(tag);
    ram(thing("Other", tag));
    EXPECT_FALSE(camer->active_self());
    EXPECT_EQ(stoponcolider::crashed, 0);
  }
  EXPECT_THROW(ram(*cart), engine::MissingObject);  // no "GamePlay"
  EXPECT_TRUE(camer->active_self());
  EXPECT_FALSE(horse1->active_self());
  EXPECT_EQ(menu->local_position(), (Vec3{1.7f, -1.31f, 1.0f}));
  EXPECT_FALSE(horse2->active_self());
  EXPECT_EQ(stoponcolider::crashed, 1);
  EXPECT_TRUE(renderer_on("GameOverBg"));
}

// The null horse2 stops the crash midway and so fixes the order: horse1 off, menu button moved,
// horse2 off, crashed set.
TEST_F(DeadlyTest, TheMenuButtonIsParkedBeforeTheSecondHorseGoes) {
  deadly->horse2 = nullptr;
  EXPECT_THROW(ram(*cart), engine::MissingObject);
  EXPECT_FALSE(horse1->active_self());
  EXPECT_EQ(menu->local_position(), (Vec3{1.7f, -1.31f, 1.0f}));
  EXPECT_EQ(stoponcolider::crashed, 0);
}

}  // namespace
