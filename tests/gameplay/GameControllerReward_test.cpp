// The rewarded-video offer on the real gameplay scene: when the button shows, the panels
// of each outcome, the 3 minutes, and rewards that come late or find the scene gone.

#include <gtest/gtest.h>

#include <string>

#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay_fixture.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/services.hpp"
#include "platform/text_label.hpp"

namespace {

using engine::ads::AdFormat;

// Drives the offer by calling the controller's button handlers directly and reads the outcome from
// the panels, the time scale and the clock. Frames count as 60 to the second.
class RewardOfferTest : public GameplaySceneTest {
 protected:
  /// Level 2 with ads initialised and a rewarded ad loaded, the clock running at `m`:`s`.
  GameController& ready(float m, float s) {
    GameController& gc = start(2, true);
    ads->InterstitialIds = {"I"};
    ads->InitializeAds();
    // 4 s of frames for the start-up and the loading of the rewarded ad to finish. The clock is
    // set after them, so the wait cannot use up any of the time a test asks for.
    frames(240);
    clock(m, s);
    return gc;
  }
  // Writes the countdown straight into the manager and switches it on, so a test can begin at any
  // moment of a level.
  void clock(float m, float s) {
    GameManager& gm = GameManager::Instance();
    gm.b_IsTimeEnable = true;
    gm.f_Munites = m;
    gm.f_Seconds = s;
    gm.f_Miliseconds = 100;
  }
  // Takes an object as shown when `find` returns it, so a hidden panel and one that does not exist
  // both give false.
  bool shown(const char* name) { return e->find(name) != nullptr; }
  float scale() { return e->time().time_scale; }
  engine::ads::AdsSdk& sdk() { return e->services().ads; }
  std::string timer() { return e->require("TimerText").require<engine::TextLabel>().text; }
};

TEST_F(RewardOfferTest, ButtonShowsOnlyInTheLastThirtySecondsOfTheLastMinute) {
  start(2);
  struct Case {
    float minutes, seconds;
    bool complete;
    bool expected;
  };
  // The cases follow each other in one scene, so the button must also go away again after the
  // second one. 1:10 has few seconds left in its minute but a whole minute besides, so it does not
  // qualify.
  const Case cases[] = {
      {0, 31, false, false}, {0, 29, false, true}, {1, 10, false, false}, {0, 29, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.minutes) + ":" + std::to_string(c.seconds));
    clock(c.minutes, c.seconds);
    GameManager::Instance().gamecomplete = c.complete;
    frames(1);
    EXPECT_EQ(shown("WatchVideoBtn"), c.expected);
  }
}

TEST_F(RewardOfferTest, WatchedToTheEndAddsThreeMinutes) {
  GameController& gc = ready(0, 12);
  frames(1);
  gc.WatchVideo();
  EXPECT_TRUE(shown("PermissionForAd"));
  EXPECT_FALSE(shown("CheckInternet"));
  EXPECT_FALSE(shown("PauseBtn"));
  EXPECT_EQ(scale(), 0);
  gc.WatchVideo_yes();
  frames(1);
  EXPECT_NE(sdk().showing(AdFormat::Rewarded), nullptr);
  EXPECT_TRUE(shown("PermissionForAd"));
  frames(300);  // the 5-second video, in real time
  EXPECT_EQ(GameManager::Instance().f_Munites, 3);
  EXPECT_FALSE(shown("PermissionForAd"));
  EXPECT_TRUE(shown("youAreRewarded"));
  EXPECT_FALSE(shown("WatchVideoBtn"));
  // The reward panel holds the game until its OK.
  EXPECT_EQ(scale(), 0);
  EXPECT_EQ(timer(), "3:12");
  sdk().close(AdFormat::Rewarded);
  frames(120);
  EXPECT_EQ(timer(), "3:12");
  gc.ok_RewardedPannel();
  EXPECT_FALSE(shown("youAreRewarded"));
  EXPECT_TRUE(shown("PauseBtn"));
  EXPECT_EQ(scale(), 1);
}

TEST_F(RewardOfferTest, ClosedBeforeTheRewardLeavesThePermissionPanelToDecline) {
  GameController& gc = ready(0, 20);
  gc.WatchVideo();
  gc.WatchVideo_yes();
  // 1 s into the 5-second video, too early for a reward.
  frames(60);
  sdk().close(AdFormat::Rewarded);
  // Long enough for a full video, to show that no reward arrives afterwards either. Time stays
  // frozen until the player declines.
  frames(300);
  EXPECT_EQ(GameManager::Instance().f_Munites, 0);
  EXPECT_TRUE(shown("PermissionForAd"));
  EXPECT_EQ(scale(), 0);
  gc.WatchVideo_No();
  EXPECT_FALSE(shown("PermissionForAd"));
  EXPECT_TRUE(shown("PauseBtn"));
  EXPECT_EQ(scale(), 1);
}

TEST_F(RewardOfferTest, NoAdReadyShowsBothPanelsAndOkClosesBothAndResumesTime) {
  GameController& gc = start(2, true);  // never initialised: no ad
  clock(0, 20);
  gc.WatchVideo();
  EXPECT_TRUE(shown("PermissionForAd"));
  EXPECT_TRUE(shown("CheckInternet"));
  EXPECT_EQ(scale(), 0);
  gc.Ok_CheckInternet();
  EXPECT_FALSE(shown("CheckInternet"));
  EXPECT_FALSE(shown("PermissionForAd"));
  EXPECT_TRUE(shown("PauseBtn"));
  EXPECT_EQ(scale(), 1);
}

// A panel's answer ends the offer but not a pause: the pause dialog keeps the game frozen
// until Resume, and Resume keeps it frozen while a panel of the offer is still up.
TEST_F(RewardOfferTest, AnAnswerUnderThePauseDialogLeavesThePauseFrozen) {
  struct Case {
    const char* what;
    void (GameController::*late)();    // what the ad manager reports during the pause
    void (GameController::*answer)();  // the panel's button
    const char* panel;
  };
  const Case cases[] = {
      {"failure, OK", &GameController::RewardFailed, &GameController::Ok_CheckInternet,
       "CheckInternet"},
      {"reward, OK", &GameController::RewardSuccessfull, &GameController::ok_RewardedPannel,
       "youAreRewarded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    GameController& gc = ready(0, 20);
    gc.PauseBtnUp();
    frames(10);  // the pause dialog still sliding in
    (gc.*c.late)();
    EXPECT_TRUE(shown(c.panel));
    EXPECT_EQ(scale(), 1) << "the slide must not freeze half-way";
    frames(60);
    EXPECT_EQ(scale(), 0);
    (gc.*c.answer)();
    EXPECT_FALSE(shown(c.panel));
    EXPECT_TRUE(shown("PausePanel"));
    EXPECT_EQ(scale(), 0);
    frames(60);
    EXPECT_EQ(scale(), 0);
    gc.ResumeBtnUp();
    EXPECT_EQ(scale(), 1);
  }
}

TEST_F(RewardOfferTest, ResumeLeavesTheGameHeldByARewardPanelStillUp) {
  GameController& gc = ready(0, 20);
  gc.PauseBtnUp();
  frames(60);
  gc.RewardSuccessfull();  // reported late, under the pause
  gc.ResumeBtnUp();
  EXPECT_TRUE(shown("youAreRewarded"));
  EXPECT_EQ(scale(), 0);
  gc.ok_RewardedPannel();
  EXPECT_EQ(scale(), 1);
}

TEST_F(RewardOfferTest, NoNetworkOnYesSwapsThePanels) {
  GameController& gc = ready(0, 20);
  gc.WatchVideo();
  // The network goes after the offer opened, so the check has to be made again on Yes. The ad is
  // loaded, yet it must not be shown.
  e->services().network = engine::NetworkReachability::NotReachable;
  gc.WatchVideo_yes();
  EXPECT_TRUE(shown("CheckInternet"));
  EXPECT_FALSE(shown("PermissionForAd"));
  EXPECT_EQ(sdk().showing(AdFormat::Rewarded), nullptr);
  gc.Ok_CheckInternet();
  EXPECT_EQ(scale(), 1);
}

TEST_F(RewardOfferTest, WithoutAnAdManagerNoClosesTheOffer) {
  GameController& gc = start(2, false);
  gc.WatchVideo();
  EXPECT_TRUE(shown("PermissionForAd"));
  EXPECT_EQ(scale(), 0);
  gc.WatchVideo_yes();
  // Yes has nothing to play without a manager, so the panel stays and No is the way out of the
  // frozen state.
  EXPECT_TRUE(shown("PermissionForAd"));
  gc.WatchVideo_No();
  EXPECT_EQ(scale(), 1);
}

TEST_F(RewardOfferTest, ALateRewardCountsButKeepsAPauseFrozen) {
  GameController& gc = ready(0, 20);
  // Set after `ready`, so the loading is not delayed. The reward of the 5 s video now comes at
  // about 8 s, frame 480.
  sdk().callback_delay = 3;
  gc.WatchVideo();
  gc.WatchVideo_yes();
  frames(330);  // the video ran out; its reward is on its way
  sdk().close(AdFormat::Rewarded);
  gc.WatchVideo_No();
  gc.PauseBtnUp();
  // Brings the total to 450 frames, just short of the reward; the next 120 pass it. A reward
  // normally sets the scale back to 1, which here would undo the pause.
  frames(120);  // the pause dialog is in place
  EXPECT_EQ(scale(), 0);
  frames(120);
  EXPECT_EQ(GameManager::Instance().f_Munites, 3);
  EXPECT_EQ(scale(), 0);
}

TEST_F(RewardOfferTest, ALateRewardWithTheGameRunningHoldsItUntilOk) {
  GameController& gc = ready(0, 20);
  sdk().callback_delay = 3;
  gc.WatchVideo();
  gc.WatchVideo_yes();
  frames(330);
  sdk().close(AdFormat::Rewarded);
  gc.WatchVideo_No();
  EXPECT_EQ(scale(), 1);
  frames(200);  // the reward arrives, 3 s after the video ended
  EXPECT_TRUE(shown("youAreRewarded"));
  EXPECT_EQ(scale(), 0);
  gc.ok_RewardedPannel();
  EXPECT_EQ(scale(), 1);
}

TEST_F(RewardOfferTest, ARewardAfterTheSceneHasGoneRunsNothing) {
  GameController& gc = ready(0, 20);
  sdk().callback_delay = 3;
  gc.WatchVideo();
  gc.WatchVideo_yes();
  frames(320);
  // Frame 320: the video is over but its reward is due near frame 480. The controller goes with
  // its scene, so `gc` must not be used from here on.
  e->load_scene_now(1);
  frames(240);
  EXPECT_EQ(GameManager::Instance().f_Munites, 0);
  // The ad manager outlives the scene change, so the late callback still has a living receiver and
  // must find the controller gone.
  EXPECT_EQ(MobAdsNetwork::instance, ads);
}

}  // namespace
