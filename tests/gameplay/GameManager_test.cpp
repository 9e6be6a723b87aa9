// The game state: its first values, one instance for the process, and the level catalogue
// that always points into the live gameplay scene or nowhere.

#include "gameplay/GameManager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine.hpp"
#include "support/game.hpp"

namespace {

// Checks the process-wide game state directly and then through real scene loads. Because that
// state outlives a test, the fixture resets it before and after each one. The second test loads
// the gameplay scene twice and then the menu, and follows the scene pointers: a load clears them,
// and the first gameplay frame fills them.
class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { GameManager::ResetForTests(); }
  void TearDown() override { GameManager::ResetForTests(); }

  std::unique_ptr<engine::Engine> game() {
    std::string error;
    auto e = test_support::make_test_game(error);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_TRUE(e) << error;
    return e;
  }
};

TEST_F(GameManagerTest, FirstValuesAndOneInstance) {
  GameManager& gm = GameManager::Instance();
  EXPECT_EQ(&gm, &GameManager::Instance());
  // Flags that start true; every other flag starts false.
  EXPECT_TRUE(gm.move && gm.left && gm.right && gm.stop);
  EXPECT_TRUE(gm.firsttimetag && gm.showtag && gm.time);
  EXPECT_FALSE(gm.second || gm.thrid || gm.gamecomplete || gm.hurryup || gm.b_IsFirstTime ||
               gm.b_HeadLightStatus || gm.b_GearBoxFlag1 || gm.b_GearBoxFlag2 ||
               gm.b_IsDialogOpened || gm.b_IsMenuDialogOpened || gm.b_IsTimeEnable ||
               gm.b_IsGameOver || gm.b_IsDialogEnabled || gm.check || gm.ARROW ||
               gm.stoptime || gm.starttime);
  EXPECT_EQ(gm.i_AcceleratorValue, 0);
  EXPECT_EQ(gm.i_CurrentLevel, 1);
  EXPECT_EQ(gm.i_GameMode, 1);
  EXPECT_EQ(gm.i, 1);
  EXPECT_EQ(gm.bus_Number, 0);
  EXPECT_EQ(gm.current_Color, 1);
  EXPECT_EQ(gm.f_Munites, 0.0f);
  EXPECT_EQ(gm.f_Seconds, 0.0f);
  EXPECT_EQ(gm.f_Miliseconds, 0.0f);
  // The countdown's seconds, separate from the level clock's f_Seconds, which starts at 0.
  EXPECT_EQ(gm.f_Second, 3.0f);
  EXPECT_EQ(gm.health, 1.0f);
  EXPECT_EQ(gm.f_Timer, 0.0f);
  EXPECT_EQ(gm.horseSpeed, 1.0f);
  EXPECT_EQ(gm.go_Level1, nullptr);
  EXPECT_EQ(gm.go_Level9, nullptr);
  EXPECT_EQ(gm.go_FlatCamera, nullptr);
}

TEST_F(GameManagerTest, SurvivesSceneLoadsAndTheCatalogueFollowsTheLiveScene) {
  auto e = game();
  GameManager& gm = GameManager::Instance();
  // A value other than 1, so that the check after the second load can tell a reset from an
  // untouched counter.
  gm.i = 3;
  gm.i_GameMode = 1;
  ASSERT_TRUE(e->load_scene_now("Gameplay"));
  e->step(1.0f / 60);
  // Kept so that its address can be compared after the reload; the object itself belongs to the
  // first load.
  engine::GameObject* first = gm.go_Level4;
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->active_self()) << "found while authored active, then hidden";
  EXPECT_EQ(gm.go_MainCamera, e->find("RigMainCamera"));

  ASSERT_TRUE(e->load_scene_now("Gameplay"));
  EXPECT_EQ(gm.go_Level4, nullptr) << "cleared while no gameplay scene is running";
  // Loading alone leaves the catalogue empty; this frame fills it.
  e->step(1.0f / 60);
  EXPECT_NE(gm.go_Level4, nullptr);
  EXPECT_NE(gm.go_Level4, first) << "the second load's objects, not the first's";
  EXPECT_EQ(gm.i, 1) << "every level start begins at stage 1";

  ASSERT_TRUE(e->load_scene_now("MainMenu"));
  EXPECT_EQ(gm.go_Level4, nullptr);
  EXPECT_EQ(gm.go_Mission, nullptr);
  EXPECT_EQ(&gm, &GameManager::Instance());
  EXPECT_EQ(gm.i, 1) << "leaving for the menu leaves the counter alone";
}

}  // namespace
