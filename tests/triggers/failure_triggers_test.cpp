// The failure volume (gameover), the animal crossings (gameoverTrigger), the cart reset
// (reposition) and the lives counter, each on a small fixture.

#include <gtest/gtest.h>

#include <string>

#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/animation.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/text_label.hpp"
#include "triggers/gameover.hpp"
#include "triggers/gameoverTrigger.hpp"
#include "triggers/lives.hpp"
#include "triggers/reposition.hpp"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

constexpr float kDt = 1.0f / 60;

// Handlers are called directly with made-up colliders, and the engine is stepped only where
// something needs time. The static levelcomplet flag is cleared on both sides of each test, since
// it would otherwise carry over to the next one.
class FailureTriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::ResetForTests();
    GameController::levelcomplet = false;
  }
  void TearDown() override {
    GameManager::ResetForTests();
    GameController::levelcomplet = false;
  }
  // Each call creates a new object, so probes from earlier cases keep their own tags and are not
  // reused.
  engine::Collider& probe(const std::string& tag) {
    GameObject& o = e.create_object("Probe");
    o.set_tag(tag);
    auto& box = o.add_component<engine::BoxCollider>();
    box.is_trigger = true;
    return box;
  }
  void seconds(float s) {
    for (int k = 0; k < static_cast<int>(s / kDt + 0.5f); ++k) e.step(kDt);
  }
  // Compares whole lines logged since the mark, so "velk1" does not satisfy a search for "velk",
  // and lines from earlier cases are ignored.
  bool said(std::size_t mark, const std::string& text) {
    for (const auto& line : e.log().lines_since(mark))
      if (line.text == text) return true;
    return false;
  }
  Engine e;
};

// ---- gameover ------------------------------------------------------------------------------

TEST_F(FailureTriggerTest, AFailureVolumeCatchesOnlyTheHadlerTag) {
  gameover& pond = e.create_object("Pond").add_component<gameover>();
  for (const char* tag : {"1", "velk", "Fail", "Untagged"}) {
    SCOPED_TRACE(tag);
    // Taken anew for each tag, so a line logged for one tag cannot be blamed on the next.
    std::size_t mark = e.log().mark();
    pond.on_trigger_enter(probe(tag));
    EXPECT_FALSE(GameController::levelcomplet);
    EXPECT_TRUE(e.log().lines_since(mark).empty());
  }
  std::size_t mark = e.log().mark();
  // The flag and the log line come before the game-over request, which finds no "GamePlay".
  EXPECT_THROW(pond.on_trigger_enter(probe("Hadler")), engine::MissingObject);
  // The flag stays set although the request threw: the handler does not roll back what it did
  // before the exception.
  EXPECT_TRUE(GameController::levelcomplet);
  EXPECT_TRUE(said(mark, "velk1"));
}

// ---- gameoverTrigger -------------------------------------------------------------------------

class CrossingTest : public FailureTriggerTest {
 protected:
  void SetUp() override {
    FailureTriggerTest::SetUp();
    field = &e.create_object("Field");
    // The parent is shifted by 100 so that local and world positions differ. A walk to local x 33
    // ends at world x 133, and a tween that mixed the two up would miss the checks.
    field->set_position({100, 0, 0});
    // Each pair carries the address of a fixture pointer, so the assignment through animal at the
    // end of the loop fills co or co1 itself, even though the binding is a copy.
    for (auto [name, animal] : {std::pair{"CO", &co}, std::pair{"Co1", &co1}}) {
      GameObject& o = e.create_object(name, field);
      // Nonzero y and z let the tests see that the walk changes x alone.
      o.set_local_position({0, 2, 5});
      auto& clips = o.add_component<engine::Animation>();
      clips.clips = {"walk", "idle3"};
      clips.play("idle3");
      *animal = &o;
    }
    crossing = &e.create_object("Crossing").add_component<gameoverTrigger>();
  }
  std::string clip(GameObject* animal) { return animal->require<engine::Animation>().playing(); }

  GameObject* field = nullptr;
  GameObject* co = nullptr;
  GameObject* co1 = nullptr;
  gameoverTrigger* crossing = nullptr;
};

// Each walk is sampled 0.2 s before its end and 0.1 s after it. For level 3 that means 3.1 s,
// still walking and short of x 33, and 3.4 s, arrived and idle. In levels 6 and 7 the clip goes on
// playing "walk" after arrival.
TEST_F(CrossingTest, EachLevelSendsItsAnimalAcross) {
  struct Case {
    int level;
    const char* animal;  // nullptr: none walks
    float x;
    float seconds;
    const char* clip_after;
    bool logs_2;
  };
  const Case cases[] = {
      {3, "CO", 33.0f, 3.3f, "idle3", false},   {4, "Co1", -146.78f, 3.3f, "idle3", true},
      {6, "CO", 35.0f, 5.0f, "walk", false},    {7, "CO", 35.0f, 5.0f, "walk", false},
      {1, nullptr, 0, 0, nullptr, false},       {2, nullptr, 0, 0, nullptr, false},
      {5, nullptr, 0, 0, nullptr, false},       {8, nullptr, 0, 0, nullptr, false},
      {10, nullptr, 0, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The previous case leaves its animal at the target, and after levels 6 and 7 still playing
    // "walk", so both are put back before the next trigger.
    for (GameObject* a : {co, co1}) {
      a->set_local_position({0, 2, 5});
      a->require<engine::Animation>().play("idle3");
    }
    GameManager::Instance().i_CurrentLevel = c.level;
    std::size_t mark = e.log().mark();
    crossing->on_trigger_enter(probe("velk"));
    EXPECT_TRUE(said(mark, "velk"));
    EXPECT_EQ(said(mark, "2"), c.logs_2);
    if (!c.animal) {
      // Longer than the longest walk in the table (5 s), so an animal sent by mistake would have
      // moved by now.
      seconds(5.5f);
      EXPECT_EQ(co->local_position(), (Vec3{0, 2, 5}));
      EXPECT_EQ(co1->local_position(), (Vec3{0, 2, 5}));
      EXPECT_EQ(clip(co), "idle3");
      continue;
    }
    // This must stay below the null check, because building a std::string from a null pointer is
    // undefined. Going through std::string also compares the text rather than two pointers.
    GameObject* animal = std::string(c.animal) == "CO" ? co : co1;
    GameObject* other = animal == co ? co1 : co;
    EXPECT_EQ(clip(animal), "walk");
    seconds(c.seconds - 0.2f);
    EXPECT_EQ(clip(animal), "walk");
    EXPECT_NE(animal->local_position().x, c.x);
    seconds(0.3f);
    EXPECT_FLOAT_EQ(animal->local_position().x, c.x);
    EXPECT_FLOAT_EQ(animal->local_position().y, 2);
    EXPECT_FLOAT_EQ(animal->local_position().z, 5);
    EXPECT_EQ(clip(animal), c.clip_after);
    EXPECT_EQ(other->local_position(), (Vec3{0, 2, 5}));
  }
}

TEST_F(CrossingTest, OnlyTheVelkTagSetsItOff) {
  // Level 3 does send an animal for the right tag, so the silence below comes from the tag and not
  // from the level.
  GameManager::Instance().i_CurrentLevel = 3;
  for (const char* tag : {"1", "Hadler", "Untagged"}) {
    SCOPED_TRACE(tag);
    std::size_t mark = e.log().mark();
    crossing->on_trigger_enter(probe(tag));
    EXPECT_TRUE(e.log().lines_since(mark).empty());
    EXPECT_EQ(clip(co), "idle3");
  }
}

TEST_F(CrossingTest, TheIdleCallbacksStopTheWalk) {
  for (auto [op, animal] : {std::pair{"animation", co}, std::pair{"animation1", co1}}) {
    SCOPED_TRACE(op);
    animal->require<engine::Animation>().play("walk");
    // The callbacks are reached by name on the crossing's object: "animation" idles CO and
    // "animation1" idles Co1. Both names have to match the operations that the component exposes.
    e.call_operation(crossing->game_object(), op, "test");
    EXPECT_EQ(clip(animal), "idle3");
  }
}

TEST_F(CrossingTest, AMissingAnimalEndsTheReactionAfterTheLogLine) {
  // An inactive object is not found by the lookup. Level 4 needs Co1, so the handler throws there,
  // after "velk" and "2" have been logged.
  co1->set_active(false);
  GameManager::Instance().i_CurrentLevel = 4;
  std::size_t mark = e.log().mark();
  EXPECT_THROW(crossing->on_trigger_enter(probe("velk")), engine::MissingObject);
  EXPECT_TRUE(said(mark, "velk"));
  EXPECT_TRUE(said(mark, "2"));
}

// ---- reposition ------------------------------------------------------------------------------

TEST_F(FailureTriggerTest, TheFenceBringsTheCartBack) {
  GameObject& cart = e.create_object("Horse Cart");
  // Position and yaw both start away from the reset values, so that either one being skipped would
  // be noticed.
  cart.set_position({5, 1, 5});
  cart.set_euler_angles({0, 200, 0});
  reposition& reset = e.create_object("Wheels").add_component<reposition>();
  EXPECT_EQ(reset.place, (Vec3{10.45f, 6.5f, 30.57f}));

  for (const char* tag : {"1", "stop", "Untagged"}) {
    SCOPED_TRACE(tag);
    GameObject& other = e.create_object("Other");
    other.set_tag(tag);
    engine::Collision c;
    c.game_object = &other;
    reset.on_collision_enter(c);
    EXPECT_EQ(cart.position(), (Vec3{5, 1, 5}));
  }
  GameObject& fence = e.create_object("Fence");
  fence.set_tag("position");
  engine::Collision c;
  c.game_object = &fence;
  reset.on_collision_enter(c);
  EXPECT_EQ(cart.local_position(), (Vec3{10.45f, 6.5f, 30.57f}));
  // Compares the rotations by the angle between them, since one rotation can be written as
  // different Euler angles or as a quaternion of opposite sign.
  EXPECT_LT(Quat::angle(cart.rotation(), Quat::euler({0, 90, 0})), 0.01f);

  reset.place = {-40, 22.15f, 385};
  // The cart was found a moment ago, yet hiding it now makes the same collision throw, so the
  // handler looks the cart up at each collision and keeps no earlier result.
  cart.set_active(false);
  EXPECT_THROW(reset.on_collision_enter(c), engine::MissingObject);
}

// ---- lives -----------------------------------------------------------------------------------

TEST_F(FailureTriggerTest, LivesStartAtEight) {
  // Starting from 2 proves that the 8 comes from the component's first frame. The label text "x"
  // must survive, as that frame sets the number without writing it out.
  lives::live = 2;
  GameObject& o = e.create_object("Lives");
  auto& label = o.add_component<engine::TextLabel>();
  label.text = "x";
  auto& counter = o.add_component<lives>();
  counter.livelabe = &label;
  e.step(kDt);
  EXPECT_EQ(lives::live, 8);
  EXPECT_EQ(label.text, "x");
}

}  // namespace
