// Pause, resume and the way back to the menu, on the real gameplay scene: the pause
// table over every level and stage value, and the loading screen's interstitial, which
// needs an ad manager that the scenes do not have.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/GameController.hpp"
#include "gameplay/TimeHandler.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay_fixture.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"
#include "platform/target_markers.hpp"
#include "triggers/CapsuleManController1.hpp"
#include "triggers/stoponcolider.hpp"

namespace {

using engine::GameObject;

class PauseNavigationTest : public GameplaySceneTest {
 protected:
  bool driving(const char* cart) {
    const auto& named = e->objects_named(cart);
    return !named.empty() && named.front()->require<CapsuleManController1>().enabled();
  }
  int logged(const std::string& text) const {
    int n = 0;
    for (const auto& line : e->log().lines()) n += line.text == text;
    return n;
  }
  std::size_t loadingReports() const {
    std::size_t n = 0;
    for (const auto& ev : e->services().analytics.events()) {
      n += ev.name == "LevelsSelection" && ev.key == "Interstitial" && ev.value == "Loading";
    }
    return n;
  }
};

// Markers that changed from `before` to the opposite flag.
std::vector<int> flipped(const engine::TargetMarkers& m, bool before) {
  std::vector<int> out;
  for (std::size_t k = 0; k < m.size(); ++k) {
    if (m.hidden[k] != before) out.push_back(static_cast<int>(k));
  }
  return out;
}

TEST_F(PauseNavigationTest, PauseTableOverEveryLevelAndStage) {
  constexpr std::array<int, 6> kStages = {0, 1, 2, 3, 7, 8};
  struct Row {
    int level;
    const char* cart;             // drive switched off by pause, on by resume; null for none
    std::array<int, 6> onPause;   // marker hidden per stage value above; -1 for none
    std::array<int, 6> onResume;  // marker shown again
  };
  constexpr int N = -1;
  const Row rows[] = {
      {1, "Horse Cart", {N, N, N, N, N, N}, {N, N, N, N, N, N}},
      {2, "Horse Cart", {N, N, N, N, N, N}, {N, N, N, N, N, N}},
      {3, "Horse Cart1", {N, N, N, N, N, N}, {N, N, N, N, N, N}},
      {4, "Horse Cart", {N, N, N, N, N, N}, {5, N, 4, 5, 5, 5}},
      {5, "Horse Cart1", {9, 6, 7, 8, 9, 9}, {9, 6, 7, 8, 9, 9}},
      {6, "Horse Cart1", {15, 10, 11, 12, 15, 15}, {15, 10, 11, 12, 15, 15}},
      {7, "Horse Cart1", {22, 16, 17, 18, 22, 22}, {22, 16, 17, 18, 22, 22}},
      {8, "Horse Cart1", {30, 23, 24, 25, 29, 30}, {30, 23, 24, 25, 29, 30}},
      {9, nullptr, {N, N, N, N, N, N}, {N, N, N, N, N, N}},
      {10, nullptr, {N, N, N, N, N, N}, {N, N, N, N, N, N}},
  };
  for (const Row& row : rows) {
    reset();
    GameController& gc = start(row.level);
    // The level running: resume gives back only the drive of a level that has started.
    if (row.level == 3) TimeHandler::time = 0;
    gc.DisableDialog();
    auto& markers = engine::TargetMarkers::current();
    for (std::size_t k = 0; k < kStages.size(); ++k) {
      SCOPED_TRACE("level " + std::to_string(row.level) + " stage " + std::to_string(kStages[k]));
      GameManager::Instance().i = kStages[k];
      const bool cart = driving("Horse Cart"), cart1 = driving("Horse Cart1");
      std::fill(markers.hidden.begin(), markers.hidden.end(), false);
      gc.PauseBtnUp();
      const std::vector<int> none;
      EXPECT_EQ(flipped(markers, false), row.onPause[k] < 0 ? none : std::vector<int>{row.onPause[k]});
      EXPECT_EQ(driving("Horse Cart"), row.cart && std::string(row.cart) == "Horse Cart" ? false : cart);
      EXPECT_EQ(driving("Horse Cart1"), row.cart && std::string(row.cart) == "Horse Cart1" ? false : cart1);

      std::fill(markers.hidden.begin(), markers.hidden.end(), true);
      gc.ResumeBtnUp();
      EXPECT_EQ(flipped(markers, true), row.onResume[k] < 0 ? none : std::vector<int>{row.onResume[k]});
      if (row.cart) {
        EXPECT_TRUE(driving(row.cart));
      }
      EXPECT_EQ(e->time().time_scale, 1.0f);
    }
  }
}

TEST_F(PauseNavigationTest, MenuRequestsTheInterstitialAfterTwoSecondsAndLoadsTheMenuAfterFour) {
  struct Case {
    engine::NetworkReachability network;
    bool adCaption;
  };
  const Case cases[] = {{engine::NetworkReachability::NotReachable, false},
                        {engine::NetworkReachability::ViaCarrier, true},
                        {engine::NetworkReachability::ViaLocalArea, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.network));
    reset();
    GameController& gc = start(1, true);
    e->services().network = c.network;
    e->time().time_scale = 0;  // as from a frozen dialog
    gc.MenuBtnUp();
    EXPECT_EQ(e->time().time_scale, 1.0f);
    EXPECT_TRUE(gc.Loading->active_self());
    EXPECT_EQ(gc.LoadingAdText->active_self(), c.adCaption);
    EXPECT_EQ(gc.LoadingText->active_self(), !c.adCaption);
    frames(119);
    EXPECT_EQ(ads->interstitial_requests(), 0);
    frames(2);
    // Offline the request finds nothing to show, but it is made and reported all the same.
    EXPECT_EQ(ads->interstitial_requests(), 1);
    EXPECT_EQ(loadingReports(), 1u);
    frames(117);
    EXPECT_EQ(e->active_scene().name, "Gameplay");
    frames(3);
    EXPECT_EQ(e->active_scene().name, "MainMenu");
    EXPECT_EQ(ads->interstitial_requests(), 1);
  }
}

TEST_F(PauseNavigationTest, MenuWithoutAnAdManagerStillLoadsTheMenu) {
  GameController& gc = start(2);
  ASSERT_EQ(MobAdsNetwork::instance, nullptr);
  gc.MenuBtnUp();
  frames(241);
  EXPECT_EQ(e->active_scene().name, "MainMenu");
  EXPECT_EQ(loadingReports(), 0u);
}

TEST_F(PauseNavigationTest, ReplayKeepsTheLevelAndReloads) {
  GameController& gc = start(5);
  GameManager::Instance().i = 3;
  gc.ReplayBtnUp();
  frames(2);
  EXPECT_EQ(GameManager::Instance().i_CurrentLevel, 5);
  EXPECT_EQ(e->active_scene().name, "Gameplay");
  EXPECT_EQ(logged("Current Level --> 5"), 2);
}

}  // namespace
