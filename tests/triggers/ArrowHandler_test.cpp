// The guidance arrow (ArrowHandler) on a small fixture: the arrow, the vehicle carrying the
// handler and one target object per level.

#include "triggers/ArrowHandler.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gameplay/GameManager.hpp"
#include "platform/engine.hpp"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// Runs an ArrowHandler one frame at a time and checks where it turns the arrow and which lines it
// logs. The level set on GameManager selects the target, while the mode, the time flag and the
// arrow's visibility decide whether it aims at all. turned() straightens the arrow, marks the log
// and steps the engine, so said() and aims_at() describe a frame only when called after it.
struct Target {
  int level;
  const char* name;
  Vec3 place;
};

// Each target lies in its own direction from the arrow at the origin, none straight ahead.
const Target kTargets[] = {
    {1, "Collider1", {10, 0, 0}},   {2, "Collider2", {-10, 0, 0}}, {3, "gamecolider", {2, 3, 10}},
    {4, "Level4", {0, 0, -10}},     {5, "Level5", {10, 0, 10}},    {6, "Level6", {-10, 0, 10}},
    {7, "Level7", {10, 0, -10}},    {8, "Level8", {-10, 0, -10}},  {9, "Collider13", {5, 0, 10}},
    {10, "Collider17", {-5, 0, 10}},
};

class ArrowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::ResetForTests();
    GameManager& gm = GameManager::Instance();
    gm.i_GameMode = 1;
    gm.b_IsTimeEnable = true;
    gm.i = 1;
    arrow = &e.create_object("Arrow");
    vehicle = &e.create_object("Horse Cart");
    handler = &vehicle->add_component<ArrowHandler>();
    handler->arrow = arrow;
    for (const Target& t : kTargets) e.create_object(t.name).set_position(t.place);
    // The race's group stands at the origin, behind the cart: the race aims at its finish.
    e.create_object("Level3");
  }
  void TearDown() override { GameManager::ResetForTests(); }

  // One frame with the arrow set straight; true when it was turned.
  bool turned() {
    // Any angle left after the step is then this frame's work. A target straight ahead would read
    // as not turned, so the table has none.
    arrow->set_rotation({});
    mark = e.log().mark();
    e.step(1.0f / 60);
    return Quat::angle(arrow->rotation(), Quat{}) > 0.01f;
  }
  bool said(const std::string& text) {
    for (const auto& line : e.log().lines_since(mark))
      if (line.text == text) return true;
    return false;
  }
  // The arrow stands at the origin, so the target's normalized position is the direction to it.
  // Height counts: Level3 at (2, 3, 10) needs a forward of about (0.19, 0.28, 0.94).
  bool aims_at(Vec3 place) {
    Vec3 forward = arrow->forward();
    Vec3 want = place.normalized();
    return Vec3::distance(forward, want) < 1e-3f;
  }

  Engine e;
  GameObject* arrow = nullptr;
  GameObject* vehicle = nullptr;
  ArrowHandler* handler = nullptr;
  std::size_t mark = 0;
};

TEST_F(ArrowTest, EachLevelAimsAtItsTarget) {
  struct Row {
    int level;
    const char* log;  // nullptr: none
  };
  const Row rows[] = {{1, "inside the level1"}, {2, nullptr},          {3, nullptr},
                      {4, nullptr},             {5, "First Position"}, {6, nullptr},
                      {7, "First Position"},    {8, "First Position"}, {9, "First Position"},
                      {10, "bbbb"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    GameManager::Instance().i_CurrentLevel = r.level;
    ASSERT_TRUE(turned());
    // kTargets is in level order starting at 1, so level 3 is at index 2.
    EXPECT_TRUE(aims_at(kTargets[r.level - 1].place));
    EXPECT_TRUE(said("999"));
    EXPECT_TRUE(said("888"));
    // Checks all three lines at every level, so one logged at the wrong level fails as well.
    for (const char* line : {"inside the level1", "First Position", "bbbb"}) {
      EXPECT_EQ(said(line), r.log != nullptr && std::string(r.log) == line) << line;
    }
    // "999" and "888" make two lines and the row's own makes three; the count rules out anything
    // else.
    EXPECT_EQ(e.log().lines_since(mark).size(), r.log ? 3u : 2u);
  }
}

TEST_F(ArrowTest, LevelsSevenToNineAimOnlyAtTheFirstStage) {
  GameManager& gm = GameManager::Instance();
  for (int level : {7, 8, 9}) {
    SCOPED_TRACE(level);
    gm.i_CurrentLevel = level;
    gm.i = 2;
    EXPECT_FALSE(turned());
    // "888" is still logged, so the handler passed its general conditions and declined only at the
    // level's own.
    EXPECT_TRUE(said("888"));
    EXPECT_FALSE(said("First Position"));
  }
  // The other levels have no such condition.
  for (int level : {1, 5, 6, 10}) {
    SCOPED_TRACE(level);
    gm.i_CurrentLevel = level;
    gm.i = 4;
    EXPECT_TRUE(turned());
  }
}

TEST_F(ArrowTest, ConditionsThatKeepTheArrowStill) {
  struct Case {
    const char* what;
    int mode;
    bool time;
    bool arrow_shown;
    bool says_999;
  };
  // The log shows how far the handler got: a wrong mode or a hidden arrow stops it before "999", a
  // stopped clock between "999" and "888".
  const Case cases[] = {
      {"free drive", 2, true, true, false},
      {"game mode 0", 0, true, true, false},
      {"arrow hidden", 1, true, false, false},
      {"clock stopped", 1, false, true, true},
  };
  GameManager& gm = GameManager::Instance();
  gm.i_CurrentLevel = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gm.i_GameMode = c.mode;
    gm.b_IsTimeEnable = c.time;
    arrow->set_active(c.arrow_shown);
    EXPECT_FALSE(turned());
    EXPECT_EQ(said("999"), c.says_999);
    EXPECT_FALSE(said("888"));
  }
}

TEST_F(ArrowTest, LevelsOutsideTheTableAndLostTargetsLeaveItStill) {
  GameManager& gm = GameManager::Instance();
  // Takes the values just below and just above the table, and a negative one.
  for (int level : {0, 11, -3}) {
    SCOPED_TRACE(level);
    gm.i_CurrentLevel = level;
    EXPECT_FALSE(turned());
    EXPECT_TRUE(said("888"));
  }
  // A hidden target (a stage group once its stage is passed) stops the arrow without an
  // error line.
  gm.i_CurrentLevel = 4;
  e.find("Level4")->set_active(false);
  EXPECT_FALSE(turned());
  for (const auto& line : e.log().lines_since(mark)) EXPECT_NE(line.level, engine::LogLevel::Error);
}

TEST_F(ArrowTest, TheArrowIsFoundByName) {
  // The field only says whether to aim; the object turned is the one named "Arrow".
  GameObject& other = e.create_object("Pointer");
  handler->arrow = &other;
  GameManager::Instance().i_CurrentLevel = 3;
  EXPECT_TRUE(turned());
  EXPECT_TRUE(aims_at(kTargets[2].place));
  EXPECT_TRUE(Quat::angle(other.rotation(), Quat{}) < 0.01f);

  // The field still points at the visible Pointer, so the handler goes on to look for "Arrow";
  // hidden, that object is not found, and an error line is logged.
  arrow->set_active(false);
  mark = e.log().mark();
  e.step(1.0f / 60);
  bool error = false;
  for (const auto& line : e.log().lines_since(mark)) error |= line.level == engine::LogLevel::Error;
  EXPECT_TRUE(error);
}

TEST_F(ArrowTest, ADisabledHandlerDoesNothing) {
  GameManager::Instance().i_CurrentLevel = 1;
  handler->set_enabled(false);
  EXPECT_FALSE(turned());
  // Without even "999", the handler's frame code did not run at all.
  EXPECT_FALSE(said("999"));
}

}  // namespace
