// Mission checkpoints (characterCollider) on a small fixture: the cart, the marker overlay,
// the stage groups in the catalogue and one checkpoint volume at a time. The final rows stop
// at the missing "GamePlay", which shows how far their effects got and in what order.

#include "triggers/characterCollider.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/rigidbody.hpp"
#include "platform/target_markers.hpp"

namespace {

using engine::Engine;
using engine::GameObject;
using Slot = GameObject* GameManager::*;

// Hands checkpoint volumes to characterCollider and checks what they change: the marker overlay,
// the stage counter, the stage groups, the game-over flag and the bodies of the two carts.
// GameManager's level together with the volume's name and tag decides the reaction, so a test sets
// the level, builds a volume and calls on_trigger_enter() directly; the last test goes through the
// physics step instead. GameManager and GameController::gameover are shared beyond one test, so
// the fixture resets both before and after it.
struct Group {
  const char* name;
  Slot slot;
};

using G = GameManager;
// SetUp() creates the group objects from this table and the test of other triggers walks it whole,
// so a stage group left out here is neither created nor checked.
const Group kGroups[] = {
    {"Level1", &G::go_Level1},   {"Level2", &G::go_Level2},   {"Level3", &G::go_Level3},
    {"Level4", &G::go_Level4},   {"Level41", &G::go_Level41}, {"Level42", &G::go_Level42},
    {"Level5", &G::go_Level5},   {"Level51", &G::go_Level51}, {"Level52", &G::go_Level52},
    {"Level53", &G::go_Level53}, {"Level6", &G::go_Level6},   {"Level61", &G::go_Level61},
    {"Level62", &G::go_Level62}, {"Level63", &G::go_Level63}, {"Level64", &G::go_Level64},
    {"Level65", &G::go_Level65}, {"Level7", &G::go_Level7},   {"Level71", &G::go_Level71},
    {"Level72", &G::go_Level72}, {"Level73", &G::go_Level73}, {"Level74", &G::go_Level74},
    {"Level75", &G::go_Level75}, {"Level76", &G::go_Level76}, {"Level8", &G::go_Level8},
    {"Level81", &G::go_Level81}, {"Level82", &G::go_Level82}, {"Level83", &G::go_Level83},
    {"Level84", &G::go_Level84}, {"Level85", &G::go_Level85}, {"Level86", &G::go_Level86},
    {"Level87", &G::go_Level87},
};

class CheckpointTest : public ::testing::Test {
 protected:
  // Resets before filling the slots, because they live in the instance being reset. The cart has
  // to exist before markers() runs, since it is the target of every marker.
  void SetUp() override {
    GameManager::ResetForTests();
    GameController::gameover = false;
    cart = &e.create_object("Horse Cart");
    cart->add_component<engine::Rigidbody>();
    checkpoints = &cart->add_component<characterCollider>();
    cart1 = &e.create_object("Horse Cart1");
    cart1->add_component<engine::Rigidbody>();
    markers(31);
    // g.slot binds tighter than .*, so this assigns the new object to the member that the table
    // names.
    for (const Group& g : kGroups) GameManager::Instance().*g.slot = &e.create_object(g.name);
  }
  // Runs while the engine still exists; the slots point at its objects and must not be used after
  // it is gone.
  void TearDown() override {
    GameManager::ResetForTests();
    GameController::gameover = false;
  }

  // A fresh overlay of `n` markers, all shown.
  void markers(int n) {
    if (overlay) e.destroy_immediate(overlay->game_object());
    overlay = &e.create_object("TargetMarkers").add_component<engine::TargetMarkers>();
    overlay->targets.assign(static_cast<std::size_t>(n), cart);
    overlay->hidden.assign(static_cast<std::size_t>(n), false);
  }
  // Reads the slot at the moment of the call and so reaches hidden groups too; the slot must not
  // be null. An unknown name records a failure and returns the cart only because a reference has
  // to be returned.
  GameObject& group(const std::string& name) {
    for (const Group& g : kGroups)
      if (name == g.name) return *(GameManager::Instance().*g.slot);
    ADD_FAILURE() << "no group " << name;
    return *cart;
  }
  // A volume of that name and tag; the cart "enters" it.
  engine::Collider& volume(const std::string& name, const std::string& tag = "MissionCollider") {
    GameObject& o = e.create_object(name);
    o.set_tag(tag);
    auto& box = o.add_component<engine::BoxCollider>();
    box.is_trigger = true;
    return box;
  }
  bool said(std::size_t mark, const std::string& text) {
    for (const auto& line : e.log().lines_since(mark))
      if (line.text == text) return true;
    return false;
  }
  bool hidden(int marker) { return overlay->is_hidden(marker); }

  Engine e;
  GameObject* cart = nullptr;
  GameObject* cart1 = nullptr;
  characterCollider* checkpoints = nullptr;
  engine::TargetMarkers* overlay = nullptr;
};

// One stage change: reaching the collider in that level hides one marker, shows another, sets the
// counter, shows group next and hides group reached. The first row, Collider4, swaps marker 3 for
// 4, sets the counter to 2 and swaps Level4 for Level41.
struct Step {
  const char* collider;
  int level;
  int hide, show;
  int counter;
  const char* next;
  const char* reached;
};

TEST_F(CheckpointTest, IntermediateCheckpointsAdvanceTheStage) {
  const Step steps[] = {
      {"Collider4", 4, 3, 4, 2, "Level41", "Level4"},
      {"Collider41", 4, 4, 5, 3, "Level42", "Level41"},
      {"Collider5", 5, 6, 7, 2, "Level51", "Level5"},
      {"Collider51", 5, 7, 8, 3, "Level52", "Level51"},
      {"Collider52", 5, 8, 9, 4, "Level53", "Level52"},
      {"Collider6", 6, 10, 11, 2, "Level61", "Level6"},
      {"Collider61", 6, 11, 12, 3, "Level62", "Level61"},
      {"Collider62", 6, 12, 13, 4, "Level63", "Level62"},
      {"Collider63", 6, 13, 14, 5, "Level64", "Level63"},
      {"Collider64", 6, 14, 15, 6, "Level65", "Level64"},
      {"Collider7", 7, 16, 17, 2, "Level71", "Level7"},
      {"Collider71", 7, 17, 18, 3, "Level72", "Level71"},
      {"Collider72", 7, 18, 19, 4, "Level73", "Level72"},
      {"Collider73", 7, 19, 20, 5, "Level74", "Level73"},
      {"Collider74", 7, 20, 21, 6, "Level75", "Level74"},
      {"Collider75", 7, 21, 22, 7, "Level76", "Level75"},
      {"Collider8", 8, 23, 24, 2, "Level81", "Level8"},
      {"Collider81", 8, 24, 25, 3, "Level82", "Level81"},
      {"Collider82", 8, 25, 26, 4, "Level83", "Level82"},
      {"Collider83", 8, 26, 27, 5, "Level84", "Level83"},
      {"Collider84", 8, 27, 28, 6, "Level85", "Level84"},
      {"Collider85", 8, 28, 29, 7, "Level86", "Level85"},
      {"Collider86", 8, 29, 30, 8, "Level87", "Level86"},
  };
  GameManager& gm = GameManager::Instance();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.collider);
    gm.i_CurrentLevel = s.level;
    // Each row starts from 1, yet Collider86 must end at 8: the counter is set to the stage's own
    // number, not raised by one.
    gm.i = 1;
    gm.b_IsDialogOpened = true;
    // Puts the markers and groups in the opposite of the expected state, so that a step which did
    // nothing would be noticed.
    overlay->hidden.assign(31, false);
    overlay->hidden[static_cast<std::size_t>(s.show)] = true;
    group(s.reached).set_active(true);
    group(s.next).set_active(false);
    engine::Collider& checkpoint = volume(s.collider);
    std::size_t mark = e.log().mark();

    checkpoints->on_trigger_enter(checkpoint);

    EXPECT_TRUE(hidden(s.hide));
    EXPECT_FALSE(hidden(s.show));
    EXPECT_EQ(gm.i, s.counter);
    EXPECT_TRUE(group(s.next).active_self());
    EXPECT_FALSE(group(s.reached).active_self());
    EXPECT_FALSE(gm.b_IsDialogOpened);
    EXPECT_FALSE(GameController::gameover);
    EXPECT_TRUE(said(mark, std::string("BEFORE CONDITIOn") + s.collider));
    EXPECT_TRUE(said(mark, "Arrowhandler is false>>"));
    EXPECT_FALSE(cart->require<engine::Rigidbody>().is_kinematic);
    e.destroy_immediate(checkpoint.game_object());
  }
}

// With too few markers the reaction stops at the first marker beyond the list: "Collider4"
// and "Collider41" have raised the counter by then, the others have not.
TEST_F(CheckpointTest, OnlyTheFirstTwoOfLevel4SetTheCounterBeforeTheMarkers) {
  struct Case {
    const char* collider;
    int level;
    int counter_after;
  };
  const Case cases[] = {{"Collider4", 4, 2}, {"Collider41", 4, 3}, {"Collider5", 5, 1},
                        {"Collider6", 6, 1}};
  // Four markers are numbered 0 to 3. Collider4 needs 3 and 4, so it fails on 4; the other rows
  // need markers from 4 upwards and find none of theirs.
  markers(4);
  GameManager& gm = GameManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collider);
    gm.i_CurrentLevel = c.level;
    gm.i = 1;
    engine::Collider& checkpoint = volume(c.collider);
    EXPECT_THROW(checkpoints->on_trigger_enter(checkpoint), engine::ScriptError);
    EXPECT_EQ(gm.i, c.counter_after);
    // Nothing after the failed marker step: the groups are as they were.
    EXPECT_TRUE(group(std::string("Level") + std::to_string(c.level)).active_self());
    e.destroy_immediate(checkpoint.game_object());
  }
}

// The expected effects up to the dialog call. marker_after_dialog means that the marker is still
// shown when that call throws, as with marker 5 for Collider42; on_cart1 picks the body that must
// be frozen, and the other one must stay free.
struct Finish {
  const char* collider;
  int level;
  int marker;  // -1: none
  bool on_cart1;  // the frozen cart is "Horse Cart1"
  bool win;
  bool logs_one;
  bool marker_after_dialog;
  const char* reached;
};

// Without "GamePlay" a final row stops at the dialog call; what it did before shows.
TEST_F(CheckpointTest, FinalCheckpointsFlagFreezeAndCallTheDialogInTheirOrder) {
  const Finish finals[] = {
      {"Collider1", 1, -1, false, true, true, false, "Level1"},
      {"Collider2", 2, -1, false, true, true, false, "Level2"},
      {"Collider42", 4, 5, false, true, false, true, "Level42"},
      {"Collider53", 5, 9, true, true, false, false, "Level53"},
      {"Collider65", 6, 15, true, true, false, false, "Level65"},
      {"Collider76", 7, 22, true, true, false, false, "Level76"},
      {"Collider87", 8, 30, true, true, false, false, "Level87"},
  };
  GameManager& gm = GameManager::Instance();
  for (const Finish& f : finals) {
    SCOPED_TRACE(f.collider);
    gm.i_CurrentLevel = f.level;
    gm.i = 5;
    GameController::gameover = false;
    overlay->hidden.assign(31, false);
    // Both carts outlast the loop, so the freeze left by the row before is lifted here.
    for (GameObject* c : {cart, cart1}) c->require<engine::Rigidbody>().is_kinematic = false;
    engine::Collider& checkpoint = volume(f.collider);
    std::size_t mark = e.log().mark();

    EXPECT_THROW(checkpoints->on_trigger_enter(checkpoint), engine::MissingObject);

    EXPECT_EQ(GameController::gameover, f.win);
    EXPECT_EQ(said(mark, "1"), f.logs_one);
    if (f.marker >= 0) {
      EXPECT_EQ(hidden(f.marker), !f.marker_after_dialog);
    }
    GameObject* frozen = f.on_cart1 ? cart1 : cart;
    GameObject* other = f.on_cart1 ? cart : cart1;
    EXPECT_TRUE(frozen->require<engine::Rigidbody>().is_kinematic);
    EXPECT_FALSE(other->require<engine::Rigidbody>().is_kinematic);
    // Unlike the intermediate checkpoints, a final one has neither hidden its group nor touched
    // the counter by the time of the dialog call.
    EXPECT_TRUE(group(f.reached).active_self());
    EXPECT_EQ(gm.i, 5);
    e.destroy_immediate(checkpoint.game_object());
  }
}

// The race is won at its finish only: its gate behind the finish ends nothing.
TEST_F(CheckpointTest, Collider3EndsNothingInTheRace) {
  GameManager& gm = GameManager::Instance();
  gm.i_CurrentLevel = 3;
  // Tried with the flag down and up, so that both setting it and clearing it would show. Reaching
  // the dialog would throw here for want of "GamePlay", so the absence of a throw also shows that
  // no dialog was asked for.
  for (bool flag : {false, true}) {
    GameController::gameover = flag;
    cart1->require<engine::Rigidbody>().is_kinematic = false;
    EXPECT_NO_THROW(checkpoints->on_trigger_enter(volume("Collider3")));
    EXPECT_EQ(GameController::gameover, flag);
    EXPECT_FALSE(cart1->require<engine::Rigidbody>().is_kinematic);
    EXPECT_TRUE(group("Level3").active_self());
  }
}

// The lookup of "Horse Cart1" does not find a hidden object. The dialog call throws the same
// MissingObject, so the body's state tells the two apart: it is still free, while in the usual run
// it is frozen before the dialog.
TEST_F(CheckpointTest, AHiddenCartStopsTheFinishBeforeTheFreeze) {
  GameManager::Instance().i_CurrentLevel = 5;
  cart1->set_active(false);
  EXPECT_THROW(checkpoints->on_trigger_enter(volume("Collider53")), engine::MissingObject);
  EXPECT_TRUE(GameController::gameover);
  EXPECT_TRUE(hidden(9));
  EXPECT_FALSE(cart1->require<engine::Rigidbody>().is_kinematic);
}

// The first log line and the clearing of the dialog flag do not depend on the tag. The second line
// needs the right tag but no matching level and name, so it is written even when no checkpoint row
// applies.
TEST_F(CheckpointTest, OtherTriggersOnlyClearTheDialogFlag) {
  struct Case {
    const char* name;
    const char* tag;
    int level;
    bool past_tag;  // "Arrowhandler is false>>" written
  };
  const Case cases[] = {
      {"Collider41", "MissionCollider", 5, true},  // another level's checkpoint
      {"Collider5", "MissionCollider", 4, true},
      {"Collider9", "MissionCollider", 9, true},   // no such row
      {"Collider5", "Untagged", 5, false},         // right name, wrong tag
      {"Fail", "Fail", 5, false},
      {"Collider1", "MissionCollider", 0, true},   // no level 0
  };
  GameManager& gm = GameManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.tag + " level " + std::to_string(c.level));
    gm.i_CurrentLevel = c.level;
    gm.i = 3;
    gm.b_IsDialogOpened = true;
    overlay->hidden.assign(31, false);
    for (const Group& g : kGroups) (gm.*g.slot)->set_active(true);
    engine::Collider& other = volume(c.name, c.tag);
    std::size_t mark = e.log().mark();

    checkpoints->on_trigger_enter(other);

    EXPECT_FALSE(gm.b_IsDialogOpened);
    EXPECT_EQ(gm.i, 3);
    EXPECT_FALSE(GameController::gameover);
    for (int m = 0; m < 31; ++m) EXPECT_FALSE(hidden(m)) << m;
    for (const Group& g : kGroups) EXPECT_TRUE((gm.*g.slot)->active_self()) << g.name;
    EXPECT_TRUE(said(mark, std::string("BEFORE CONDITIOn") + c.name));
    EXPECT_EQ(said(mark, "Arrowhandler is false>>"), c.past_tag);
    // The exact count also rules out further lines, such as an error.
    EXPECT_EQ(e.log().lines_since(mark).size(), c.past_tag ? 2u : 1u);
    e.destroy_immediate(other.game_object());
  }
}

// The groups come from the catalogue, so a hidden next group is shown, and an empty slot
// (a scene without that group) stops the step there.
TEST_F(CheckpointTest, StageGroupsComeFromTheCatalogue) {
  GameManager& gm = GameManager::Instance();
  gm.i_CurrentLevel = 6;
  // A search by name would miss the hidden group, as it does the hidden cart above; the slot still
  // reaches it.
  gm.go_Level61->set_active(false);
  checkpoints->on_trigger_enter(volume("Collider6"));
  EXPECT_TRUE(gm.go_Level61->active_self());
  EXPECT_FALSE(gm.go_Level6->active_self());

  // Collider62 sets the counter to 4 and then throws on the empty slot of the next group. Level62
  // is still shown, so the next group is handled before the reached one is hidden.
  gm.go_Level63 = nullptr;
  EXPECT_THROW(checkpoints->on_trigger_enter(volume("Collider62")), engine::MissingObject);
  EXPECT_EQ(gm.i, 4);
  EXPECT_TRUE(gm.go_Level62->active_self());
}

// Through the physics: the cart's body entering a checkpoint volume in a fixed step.
TEST_F(CheckpointTest, TheCartsBodyEnteringAVolumeFiresIt) {
  GameManager& gm = GameManager::Instance();
  gm.i_CurrentLevel = 7;
  // The body needs a shape of its own to overlap the volume; the tests that call
  // on_trigger_enter() directly do without.
  cart->add_component<engine::BoxCollider>();
  GameObject& checkpoint = volume("Collider7").game_object();
  // The volume sits inside the group that its own reaction hides, so its parent is switched off
  // while the event is being handled.
  checkpoint.set_parent(gm.go_Level7);
  checkpoint.set_position({0, 0, 10});
  // With the cart 10 m away this step must fire nothing, and the counter stays at its starting 1.
  e.step(0.02f);
  EXPECT_EQ(gm.i, 1);
  cart->set_position({0, 0, 10});
  // The entry is reported within this one step, so the effects can be read straight after it.
  e.step(0.02f);
  EXPECT_EQ(gm.i, 2);
  EXPECT_FALSE(gm.go_Level7->active_self());
  EXPECT_TRUE(gm.go_Level71->active_self());
}

}  // namespace
