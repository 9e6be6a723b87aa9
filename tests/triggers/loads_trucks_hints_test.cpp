// The load effect (gamewin), the truck runs (move) and the first-time hint tags (tagScrript),
// on small fixtures and in the real gameplay scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/GameManager.hpp"
#include "gameplay/gameplay_fixture.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/particles.hpp"
#include "platform/rigidbody.hpp"
#include "platform/tween.hpp"
#include "triggers/gamewin.hpp"
#include "triggers/move.hpp"
#include "triggers/tagScrript.hpp"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Vec3;

constexpr float kDt = 1.0f / 60;

// Base of the small-scene groups: handlers are called directly with colliders made by body(), and
// step() advances routines and tweens. The statics of gamewin survive a test, so SetUp clears them
// before the next one can see an old speed or a stop request.
class SmallSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::ResetForTests();
    gamewin::speed = 0;
    gamewin::stop1 = false;
  }
  void TearDown() override { GameManager::ResetForTests(); }

  // Makes a new object on each call, even for a name already used. The trigger tests depend on its
  // name and tag, not on its position.
  engine::Collider& body(const std::string& name, const std::string& tag) {
    GameObject& o = e.create_object(name);
    o.set_tag(tag);
    auto& box = o.add_component<engine::BoxCollider>();
    box.is_trigger = true;
    return box;
  }
  void seconds(float s) {
    for (int k = 0; k < static_cast<int>(s / kDt + 0.5f); ++k) e.step(kDt);
  }
  /// The whole log lines since `mark`, in order.
  std::vector<std::string> lines(std::size_t mark) {
    std::vector<std::string> out;
    for (const auto& l : e.log().lines_since(mark)) out.emplace_back(l.text);
    return out;
  }
  // Counts whole-line matches, so "velk" would not count "velk333". The comparison binds tighter
  // than +=, so each match adds 1.
  int count(std::size_t mark, const std::string& text) {
    int n = 0;
    for (const auto& l : lines(mark)) n += l == text;
    return n;
  }
  Engine e;
};

// ---- gamewin -------------------------------------------------------------------------------

class LoadEffectTest : public SmallSceneTest {
 protected:
  void SetUp() override {
    SmallSceneTest::SetUp();
    particles = &e.create_object("a4").add_component<engine::ParticleSystem>();
    // Looping keeps the system playing until something stops it, so is_playing() reflects the
    // yard's handlers and not an effect that ran out.
    particles->loop = true;
    yard = &e.create_object("Yard").add_component<gamewin>();
    e.step(kDt);  // start
  }
  engine::ParticleSystem* particles = nullptr;
  gamewin* yard = nullptr;
};

// Both conditions must hold: the tag "down" and a name from "1" to "5". "6" is just past the
// range, and "3" with the tag "box" has a good name but the wrong tag.
TEST_F(LoadEffectTest, OnlyLoadBodiesNamedOneToFiveStartTheEffect) {
  struct Case {
    const char* name;
    const char* tag;
    bool starts;
  };
  const Case cases[] = {{"1", "down", true}, {"5", "down", true},     {"6", "down", false},
                        {"3", "box", false}, {"Sack", "down", false}, {"2", "Untagged", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.tag);
    // The effect and the static speed are put back first; otherwise a case that must not start
    // them would find the previous case's values.
    particles->stop();
    gamewin::speed = 0;
    const std::size_t mark = e.log().mark();
    yard->on_trigger_enter(body(c.name, c.tag));
    EXPECT_EQ(particles->is_playing(), c.starts);
    EXPECT_EQ(gamewin::speed, c.starts ? 200.0f : 0.0f);
    if (c.starts) {
      EXPECT_EQ(lines(mark), (std::vector<std::string>{"uuu", "888", "grass"}));
    } else {
      EXPECT_TRUE(lines(mark).empty());
    }
    // A chain notices stop1 at its next half-second cycle, so the 0.6 s below are enough for it to
    // end before the next case.
    gamewin::stop1 = true;  // end this case's chain
    seconds(0.6f);
  }
}

// The first entry starts the chain and sets stop. The second clears stop without starting another
// chain, and the running chain sets it again in its next cycle.
TEST_F(LoadEffectTest, TheSacksOfOneLoadShareOneChainOfCyclesEveryHalfSecond) {
  yard->on_trigger_enter(body("1", "down"));
  EXPECT_TRUE(yard->stop);
  yard->on_trigger_enter(body("2", "down"));
  EXPECT_FALSE(gamewin::stop1);
  EXPECT_FALSE(yard->stop);  // until the running chain's next cycle
  // Taken after both entries, so the line logged on entry is left out and just the two later
  // cycles count. Two chains would log four lines.
  const std::size_t mark = e.log().mark();
  seconds(1.0f);
  // One chain, logging at 0.5 s and 1.0 s.
  EXPECT_EQ(count(mark, "grass"), 2);
  EXPECT_TRUE(yard->stop);
  EXPECT_EQ(e.routine_count(), 1u);
}

// The level changes only the line logged when the box leaves. Stopping the particles, zeroing the
// speed and raising stop1 must happen in all ten levels, including those that log nothing.
TEST_F(LoadEffectTest, TheBoxLeavingStopsTheEffectInEveryLevel) {
  struct Case {
    int level;
    const char* line;  // null: no line
  };
  const Case cases[] = {{1, nullptr}, {2, "555"},   {3, "555"}, {4, nullptr}, {5, "555"},
                        {6, "555"},   {7, nullptr}, {8, "888"}, {9, nullptr}, {10, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    GameManager::Instance().i_CurrentLevel = c.level;
    yard->on_trigger_enter(body("1", "down"));
    // Set by hand so that the check below sees the exit clear it.
    yard->position = true;
    const std::size_t mark = e.log().mark();
    yard->on_trigger_exit(body("Crate", "box"));
    EXPECT_EQ(lines(mark), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    EXPECT_FALSE(particles->is_playing());
    EXPECT_EQ(gamewin::speed, 0.0f);
    EXPECT_TRUE(gamewin::stop1);
    EXPECT_FALSE(yard->position);
    // The chain ends at its next cycle.
    seconds(0.6f);
    // A new mark once the chain has had time to end: a chain that survived would log again within
    // the next second.
    const std::size_t after = e.log().mark();
    seconds(1.0f);
    EXPECT_EQ(count(after, "grass"), 0);
    EXPECT_EQ(e.routine_count(), 0u);
  }
}

// A long level drives through the yard again and again: one chain at most, never a pile.
TEST_F(LoadEffectTest, ALongLevelOfEntriesAndExitsKeepsOneChainAtMost) {
  GameManager::Instance().i_CurrentLevel = 4;
  const std::size_t mark = e.log().mark();
  // Running time is 200 x 0.25 s plus 100 x 0.6 s, or 110 s. Fresh chains start in pass 0 and in
  // each odd pass, since the pass before it waited: 1 + 100 = 101, the second part of the limit
  // below.
  for (int pass = 0; pass < 200; ++pass) {
    for (const char* sack : {"1", "2", "3", "4", "5"}) yard->on_trigger_enter(body(sack, "down"));
    seconds(0.25f);
    EXPECT_EQ(e.routine_count(), 1u);
    yard->on_trigger_exit(body("Crate", "box"));
    // Back in before the chain has seen the exit: the same chain goes on.
    if (pass % 2 == 0) seconds(0.6f);
  }
  // The last pass, 199, is odd and did not wait, so its chain still needs time to see the exit.
  seconds(0.6f);
  EXPECT_EQ(e.routine_count(), 0u);
  EXPECT_FALSE(particles->is_playing());
  // 110 s in all: one line each half second of one chain, plus one for each fresh start.
  EXPECT_LE(count(mark, "grass"), 220 + 101);
}

// Hiding the yard ends its routine without the chain reaching a cycle of its own. The next entry
// must not take the old chain for a running one, or the effect would have no chain at all.
TEST_F(LoadEffectTest, AYardHiddenMidChainStartsAFreshOneLater) {
  yard->on_trigger_enter(body("1", "down"));
  yard->game_object().set_active(false);
  EXPECT_EQ(e.routine_count(), 0u);
  yard->game_object().set_active(true);
  const std::size_t mark = e.log().mark();
  yard->on_trigger_enter(body("2", "down"));
  EXPECT_EQ(count(mark, "grass"), 1);
  EXPECT_EQ(e.routine_count(), 1u);
}

// The effect is tied to the body tagged "box"; a sack that leaves must not end it for the rest of
// the load.
TEST_F(LoadEffectTest, OtherBodiesLeavingChangeNothing) {
  GameManager::Instance().i_CurrentLevel = 2;
  yard->on_trigger_enter(body("1", "down"));
  yard->on_trigger_exit(body("1", "down"));
  EXPECT_TRUE(particles->is_playing());
  EXPECT_FALSE(gamewin::stop1);
}

TEST_F(LoadEffectTest, WithoutTheParticleObjectTheEntryStopsAfterItsFirstLine) {
  // From here on the particles pointer is dangling, so the checks below look at the log and the
  // statics instead.
  e.destroy_immediate(particles->game_object());
  const std::size_t mark = e.log().mark();
  EXPECT_THROW(yard->on_trigger_enter(body("1", "down")), engine::MissingObject);
  EXPECT_EQ(lines(mark), std::vector<std::string>{"uuu"});
  EXPECT_FALSE(gamewin::stop1);
  EXPECT_EQ(gamewin::speed, 0.0f);
}

// speed is static and shared by all yards, so the start of a second yard clears what the first one
// set.
TEST_F(LoadEffectTest, TheSceneStartClearsTheSpeed) {
  gamewin::speed = 200;
  e.create_object("Yard2").add_component<gamewin>();
  e.step(kDt);
  EXPECT_EQ(gamewin::speed, 0.0f);
}

// ---- move ----------------------------------------------------------------------------------

class TruckRunTest : public SmallSceneTest {
 protected:
  void SetUp() override {
    SmallSceneTest::SetUp();
    for (const char* name : {"Cement_Truck", "Cement_Truck1", "Cement_Truck2", "Cement_Truck4",
                             "Cement_Truck5", "Cement_Truck6"}) {
      // Three different coordinates, so a run that moves one axis must leave the other two
      // recognisable: level 6 goes from {1, 2, 3} to {7, 2, 3}.
      e.create_object(name).set_local_position({1, 2, 3});
    }
    lane = &e.create_object("Lane").add_component<move>();
  }
  Vec3 at(const char* name) { return e.require(name).local_position(); }
  move* lane = nullptr;
};

// Levels 1 and 9 behave alike and log the extra line "velk333"; the other levels here name their
// own trucks. The trucks of one level share one duration, which is why the first run's time serves
// for all of them.
TEST_F(TruckRunTest, EachLevelSendsItsOwnTrucks) {
  struct Run {
    const char* truck;
    Vec3 target;
    float time;
  };
  struct Case {
    int level;
    std::vector<Run> runs;
    bool default_line;
  };
  const std::vector<Case> cases = {
      {1, {{"Cement_Truck1", {1, 2, 345.4f}, 4.0f}}, true},
      {3, {{"Cement_Truck", {-425.57f, 2, 3}, 4.0f}}, false},
      {6, {{"Cement_Truck2", {7, 2, 3}, 2.7f}}, false},
      {7, {{"Cement_Truck4", {1, 2, 193}, 1.5f}, {"Cement_Truck1", {1, 2, 345.4f}, 1.5f}}, false},
      {8, {{"Cement_Truck6", {1, 2, -109}, 1.1f}, {"Cement_Truck5", {1, 2, 48}, 1.1f}}, false},
      {9, {{"Cement_Truck1", {1, 2, 345.4f}, 4.0f}}, true},
      {10, {{"Cement_Truck", {-425.57f, 2, 3}, 1.5f}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    for (const char* name : {"Cement_Truck", "Cement_Truck1", "Cement_Truck2", "Cement_Truck4",
                             "Cement_Truck5", "Cement_Truck6"}) {
      // Trucks recur between levels, such as Cement_Truck1 in 1, 7 and 9. A leftover tween or an
      // old end position could otherwise pass for this level's run.
      engine::tween::stop(e.require(name));
      e.require(name).set_local_position({1, 2, 3});
    }
    GameManager::Instance().i_CurrentLevel = c.level;
    const std::size_t mark = e.log().mark();
    lane->on_trigger_enter(body("Probe", "velk1"));
    EXPECT_EQ(lines(mark), c.default_line ? (std::vector<std::string>{"velk", "velk333"})
                                          : std::vector<std::string>{"velk"});
    // Just before the end each truck is short of its target; just after, on it.
    const float time = c.runs.front().time;
    e.step(kDt);  // the frame the tweens were issued in consumes no time
    // Level 6 as an example: 2.7 s is 162 frames. The first check comes after 156 and the second
    // after 165, so a run that is clearly too short or too long fails.
    seconds(time - 0.1f);
    for (const Run& r : c.runs) {
      const Vec3 p = at(r.truck);
      EXPECT_GT((p - r.target).length(), 1e-3f) << r.truck;
    }
    seconds(0.15f);
    for (const Run& r : c.runs) {
      const Vec3 p = at(r.truck);
      EXPECT_NEAR(p.x, r.target.x, 1e-3f) << r.truck;
      EXPECT_NEAR(p.y, r.target.y, 1e-3f) << r.truck;
      EXPECT_NEAR(p.z, r.target.z, 1e-3f) << r.truck;
    }
  }
}

// The tag must match as a whole: "velk" is a prefix of "velk1" and sets nothing off. Level 3 would
// send Cement_Truck, so that truck is the one to watch.
TEST_F(TruckRunTest, OnlyTheVelk1TagSetsThemOff) {
  GameManager::Instance().i_CurrentLevel = 3;
  for (const char* tag : {"velk", "1", "Untagged"}) {
    SCOPED_TRACE(tag);
    const std::size_t mark = e.log().mark();
    lane->on_trigger_enter(body("Probe", tag));
    EXPECT_TRUE(lines(mark).empty());
    EXPECT_EQ(engine::tween::count(e.require("Cement_Truck")), 0u);
  }
}

// Level 7 looks up Cement_Truck4 first and sends Cement_Truck1 after it, so the failed lookup
// leaves the second truck without a tween.
TEST_F(TruckRunTest, AMissingFirstTruckStopsTheRunBeforeTheSecond) {
  GameManager::Instance().i_CurrentLevel = 7;
  e.destroy_immediate(e.require("Cement_Truck4"));
  EXPECT_THROW(lane->on_trigger_enter(body("Probe", "velk1")), engine::MissingObject);
  EXPECT_EQ(engine::tween::count(e.require("Cement_Truck1")), 0u);
}

// ---- tagScrript ----------------------------------------------------------------------------

class HintTagTest : public SmallSceneTest {
 protected:
  void SetUp() override {
    SmallSceneTest::SetUp();
    for (int k = 1; k <= 6; ++k)
      e.create_object("tag" + std::to_string(k)).set_local_scale({0, 0, 0});
  }
  Vec3 scale(int k) { return e.require("tag" + std::to_string(k)).local_scale(); }
  // Kept out of SetUp so that a test can change the stored key or remove a tag before the
  // component starts.
  void add_hints() { e.create_object("Hints").add_component<tagScrript>(); }
};

// The timeline is 1 s of growth, 5 s of waiting and 1 s of shrinking, 7 s in all, and the checks
// fall just beside each change. The key is written in the first frame, so leaving the scene early
// still counts as shown.
TEST_F(HintTagTest, FirstTimeTheTagsGrowInOneSecondWaitFiveAndShrinkInOne) {
  add_hints();
  e.step(kDt);  // first frame: tweens issued, key written
  EXPECT_EQ(e.prefs().get_int("FirstTimeTag"), 1);
  seconds(0.5f);
  // At 1/60 of the full scale per frame, the tolerance of 0.03 allows a little less than two
  // frames of drift.
  EXPECT_NEAR(scale(3).x, 0.5f, 0.03f);
  seconds(0.55f);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(scale(k), Vec3(1, 1, 1)) << k;
  seconds(4.9f);  // 5.95 s: still shown
  EXPECT_EQ(scale(1), Vec3(1, 1, 1));
  seconds(0.6f);  // 6.55 s: shrinking
  EXPECT_GT(scale(1).x, 0.0f);
  EXPECT_LT(scale(1).x, 1.0f);
  seconds(0.5f);  // 7.05 s: gone
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(scale(k), Vec3(0, 0, 0)) << k;
  // The six callbacks made one shrink per tag, nothing left running.
  EXPECT_EQ(e.tweens().count(), 0u);
}

TEST_F(HintTagTest, OnceShownTheTagsKeepTheirSceneScale) {
  e.prefs().set_int("FirstTimeTag", 1);
  // Neither 0 nor 1, so a show that ran in spite of the key would leave a visible change in this
  // tag.
  e.require("tag2").set_local_scale({0.5f, 0.5f, 0.5f});
  add_hints();
  seconds(2.0f);
  EXPECT_EQ(scale(1), Vec3(0, 0, 0));
  EXPECT_EQ(scale(2), Vec3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(e.tweens().count(), 0u);
}

// The tags are handled in order and the key comes last. With tag4 gone, tags 1 to 3 have their
// tweens, tag5 is never reached, and the missing key lets a later start show the hints again.
TEST_F(HintTagTest, AMissingTagLeavesTheKeyUnwritten) {
  e.destroy_immediate(e.require("tag4"));
  add_hints();
  e.step(kDt);
  EXPECT_FALSE(e.prefs().has_key("FirstTimeTag"));
  seconds(1.1f);
  EXPECT_EQ(scale(3), Vec3(1, 1, 1));  // the tags before it still grew
  EXPECT_EQ(scale(5), Vec3(0, 0, 0));
}

// ---- in the gameplay scene -----------------------------------------------------------------

class LoadsInGameplayTest : public GameplaySceneTest {
 protected:
  // stop1 is static, so a stop request from an earlier test is dropped here.
  void SetUp() override {
    GameplaySceneTest::SetUp();
    gamewin::stop1 = false;
  }
  /// Drives `cart` to `to` in a straight line over `seconds`, frame by frame.
  void drive(const std::string& cart, Vec3 to, float seconds) {
    GameObject& c = e->require(cart);
    const Vec3 from = c.position();
    const int n = static_cast<int>(seconds * 60);
    for (int k = 1; k <= n; ++k) {
      c.set_position(from + (to - from) * (static_cast<float>(k) / static_cast<float>(n)));
      frames(1);
    }
    frames(2);  // frames without a physics step see nothing new
  }
  engine::ParticleSystem& a4() { return e->require("a4").require<engine::ParticleSystem>(); }
};

// The cart drives in to z = 391, which starts the effect, and backs out to z = 384, where the
// crate leaves the yard and ends it.
TEST_F(LoadsInGameplayTest, ThroughTheYardInLevelTwoTheChaffStartsAndStopsWithTheCrate) {
  start(2);
  // The cart of levels 1, 2 and 4 carries the effect.
  EXPECT_EQ(e->require("a4").parent()->name(), "HorseCartModel");
  EXPECT_FALSE(a4().is_playing());
  drive("Horse Cart", {0, 22.15f, 391}, 1.0f);
  EXPECT_TRUE(a4().is_playing());
  EXPECT_EQ(gamewin::speed, 200.0f);
  drive("Horse Cart", {0, 22.15f, 384}, 1.0f);
  EXPECT_FALSE(a4().is_playing());
  EXPECT_EQ(gamewin::speed, 0.0f);
}

TEST_F(LoadsInGameplayTest, TheChaffStopsWithTheCrateInEveryLevelOfTheFirstCart) {
  for (int level : {1, 2, 4}) {
    SCOPED_TRACE(level);
    // Each level needs a scene of its own, or the effect and log of the level before would still
    // be there.
    reset();
    start(level);
    drive("Horse Cart", {6, 22.15f, 391}, 1.0f);
    EXPECT_TRUE(a4().is_playing());
    drive("Horse Cart", {6, 22.15f, 384}, 1.0f);
    EXPECT_FALSE(a4().is_playing());
  }
}

TEST_F(LoadsInGameplayTest, TheLevelsOfTheSecondCartHaveTheirOwnYard) {
  start(6);
  EXPECT_EQ(e->require("a4").parent()->name(), "Horse Cart1");
  // Places the cart just short of its yard instead of driving the whole way. The two frames let
  // the physics see it there before it moves on.
  e->require("Horse Cart1").set_position({-4.44f, 22.15f, 478.9f});
  frames(2);
  drive("Horse Cart1", {-4.44f, 22.15f, 489}, 1.0f);
  EXPECT_TRUE(a4().is_playing());
  drive("Horse Cart1", {-4.44f, 22.15f, 496}, 1.0f);
  EXPECT_FALSE(a4().is_playing());
}

// Positions are compared in world space, because the trucks' own targets are relative to their
// parents: in level 3 the local x of -425.57 is x = 40 in the world. Level 8 has two rows, one for
// each of its trucks, and each row plays the level afresh.
TEST_F(LoadsInGameplayTest, TheTruckLanesSendEachLevelsTrucksBesideItsRoad) {
  struct Case {
    int level;
    const char* cart;
    Vec3 through;
    const char* truck;
    Vec3 world;
  };
  const Case cases[] = {
      {1, "Horse Cart", {0, 22.15f, 380}, "Cement_Truck1", {-15, 23, 345.4f}},
      {3, "Horse Cart1", {60, 22.15f, 440}, "Cement_Truck", {40, 23, 480}},
      {6, "Horse Cart1", {-4.44f, 22.15f, 486}, "Cement_Truck2", {7, 23, 500}},
      {7, "Horse Cart1", {-4.44f, 22.15f, 486}, "Cement_Truck4", {-27, 23, 510}},
      {8, "Horse Cart1", {-4.44f, 22.15f, 486}, "Cement_Truck6", {28, 23, 511}},
      {8, "Horse Cart1", {-4.44f, 22.15f, 486}, "Cement_Truck5", {-26, 23, 528}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + c.truck);
    reset();
    start(c.level);
    const std::size_t mark = e->log().mark();
    drive(c.cart, c.through, 2.0f);
    // The lane's own line shows that the cart really entered it, which separates a missed lane
    // from a truck that went to the wrong place.
    bool said = false;
    for (const auto& l : e->log().lines_since(mark)) said = said || l.text == "velk";
    EXPECT_TRUE(said);
    // 250 frames are about 4.17 s, longer than the slowest run of 4 s.
    frames(4 * 60 + 10);
    const Vec3 p = e->require(c.truck).position();
    EXPECT_NEAR(p.x, c.world.x, 0.01f);
    EXPECT_NEAR(p.z, c.world.z, 0.01f);
  }
}

TEST_F(LoadsInGameplayTest, TheHintTagsShowOnTheFirstLevelEverAndNeverAgain) {
  start(1);
  EXPECT_EQ(e->prefs().get_int("FirstTimeTag"), 1);
  // 70 frames are about 1.17 s, just past the growth; the 360 below bring the total to 430, about
  // 7.17 s, just past the end of the shrinking.
  frames(70);
  EXPECT_EQ(e->require("tag6").local_scale(), Vec3(1, 1, 1));
  frames(6 * 60);
  EXPECT_EQ(e->require("tag6").local_scale(), Vec3(0, 0, 0));
  // The next level keeps them at the scene's zero scale.
  EXPECT_TRUE(e->load_scene_now("Gameplay"));
  // Long enough for the tags to reach full scale if the show ran again, so a zero scale here means
  // that it did not.
  frames(70);
  EXPECT_EQ(e->require("tag1").local_scale(), Vec3(0, 0, 0));
}

}  // namespace
