// The gameplay controller on the real gameplay scene, where a scenario cannot reach: the
// ad manager's interstitial after a game-over, the vehicle variants, the screen width and
// the next level's content in place.

#include "gameplay/GameController.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gameplay/GameManager.hpp"
#include "gameplay_fixture.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/analytics.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"
#include "platform/tween.hpp"
#include "platform/vehicle.hpp"

namespace {

using engine::GameObject;

// The ad manager is passed in by the second argument of start: with true, MobAdsNetwork::instance
// is the fixture's ads, and with false it is null. Frames here run at 60 to the second.
class GameControllerTest : public GameplaySceneTest {
 protected:
  // Counts the interstitial events whose name, key and value all match, each comparison adding 0
  // or 1, so a test can tell a single report from a repeated one.
  std::size_t reports(const std::string& value) const {
    std::size_t n = 0;
    for (const auto& ev : e->services().analytics.events()) {
      n += ev.name == "GamePlay" && ev.key == "Interstitial" && ev.value == value;
    }
    return n;
  }
};

TEST_F(GameControllerTest, GameOverRequestsOneInterstitialHalfASecondLater) {
  GameController& gc = start(2, true);
  ASSERT_EQ(MobAdsNetwork::instance, ads);
  gc.ShowGameOverDialog();
  // 29 frames stop just short of the 30 that make half a second; the two after them go past it, so
  // rounding in the summed frame times cannot decide the result.
  frames(29);
  EXPECT_EQ(ads->interstitial_requests(), 0);
  frames(2);
  EXPECT_EQ(ads->interstitial_requests(), 1);
  EXPECT_EQ(reports("Level Failed"), 1u);
  EXPECT_EQ(reports("Level Completed"), 0u);
}

TEST_F(GameControllerTest, RaceWonReportsLevelCompleted) {
  GameController& gc = start(3, true);
  // Set before the dialog call, because the same ShowGameOverDialog reports a win or a failure
  // depending on this flag.
  GameManager::Instance().gamecomplete = true;
  gc.ShowGameOverDialog();
  frames(40);
  EXPECT_EQ(ads->interstitial_requests(), 1);
  EXPECT_EQ(reports("Level Completed"), 1u);
}

TEST_F(GameControllerTest, FailureAfterAWinRequestsNoInterstitial) {
  GameController& gc = start(2, true);
  // Stands for a level already decided. The dialog call must then neither open the dialog nor
  // request an ad, and 60 frames wait out twice the half-second delay.
  GameController::gameover = true;
  gc.ShowGameOverDialog();
  frames(60);
  EXPECT_EQ(ads->interstitial_requests(), 0);
  EXPECT_FALSE(e->find_path("DialogCamera/GameOverDialog"));
}

TEST_F(GameControllerTest, WithoutAnAdManagerTheRequestIsSkipped) {
  GameController& gc = start(2, false);
  ASSERT_EQ(MobAdsNetwork::instance, nullptr);
  gc.ShowGameOverDialog();
  frames(60);
  // The report goes with the request, so without a manager neither is made, and the controller is
  // still active once the delay has passed.
  EXPECT_EQ(reports("Level Failed"), 0u);
  EXPECT_TRUE(gc.game_object().active_self());
}

TEST_F(GameControllerTest, VehicleVariantsShowTheirBodyAndColourAndTakeTheCamera) {
  struct Case {
    int bus;
    const char* body;
    const char* variant;
    const char* mesh;
    std::size_t material;
    engine::Color color;
  };
  // Variants 1 and 2 share one body and differ in the colour of material 0; 3 and 4 share the
  // other and are coloured through material 8.
  const Case cases[] = {
      {1, "CartBody1", "Variant1", "carMesh001", 0, {1, 0, 0, 1}},
      {2, "CartBody1", "Variant2", "carMesh001", 0, {0.14f, 0.18f, 0, 1}},
      {3, "CartBody2", "Variant3", "Car_Body", 8, {0, 0, 1, 1}},
      {4, "CartBody2", "Variant4", "Car_Body", 8, {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bus);
    GameManager::ResetForTests();
    // The number has to be in place before start, since the scene shows its vehicle from it, and
    // after the reset, which would drop it.
    GameManager::Instance().bus_Number = c.bus;
    start(1, false);
    GameObject* body = e->find(c.body);
    ASSERT_TRUE(body);
    EXPECT_TRUE(e->find(c.variant));
    engine::Color got = e->require(c.mesh).require<engine::Renderer>().material(c.material).color;
    EXPECT_FLOAT_EQ(got.r, c.color.r);
    EXPECT_FLOAT_EQ(got.g, c.color.g);
    EXPECT_FLOAT_EQ(got.b, c.color.b);
    // Compared by address: the camera must follow the very body that is shown.
    EXPECT_EQ(e->require("RigMainCamera").require<engine::ChaseCamera>().target, body);
  }
}

TEST_F(GameControllerTest, GuiWidthIsHalfTheScreenLess200) {
  e->services().screen_width = 1080;
  GameController& gc = start(1, false);
  // 1080 / 2 - 200 = 340.
  EXPECT_FLOAT_EQ(gc.guiWidth, 340);
}

TEST_F(GameControllerTest, NextLevelInstructionsPutTheNextLevelInPlace) {
  GameController& gc = start(2, false);
  // Only lines logged after this mark count, so nothing written while the scene started can
  // satisfy the check below.
  std::size_t mark = e->log().mark();
  gc.ShowNewLevelInstructions();
  frames(1);
  GameManager& gm = GameManager::Instance();
  EXPECT_EQ(gm.i_CurrentLevel, 3);
  EXPECT_FALSE(gm.go_Level2->active_self());
  EXPECT_TRUE(gm.go_Level3->active_self());
  EXPECT_EQ(gm.go_MissionImage->require<engine::Sprite>().sprite, "3");
  engine::Vec3 p = gm.go_Mission->local_position();
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.z, 99.7f);
  EXPECT_TRUE(e->log().contains_since(mark, "Here We Go"));
}

// What a player calls the thing that ended the level, from its object's name.
TEST(GameControllerFailure, ObjectsAreNamedAsAPlayerSaysThem) {
  // Digits and outer spaces go, an underscore or an inner capital starts a new word, and all is
  // lower case: "HayBale1" gives "hay bale", while "42" leaves nothing.
  const std::pair<const char*, const char*> names[] = {
      {"Tractor2", "tractor"},  {"Ditch1", "ditch"},           {"River41", "river"},
      {"Pond2", "pond"},        {"Cement_Truck", "cement truck"}, {"HayBale1", "hay bale"},
      {"colider11 ", "colider"}, {"", ""},                       {"42", ""}};
  for (const auto& [name, spoken] : names) EXPECT_EQ(GameController::spokenName(name), spoken) << name;
}

}  // namespace
