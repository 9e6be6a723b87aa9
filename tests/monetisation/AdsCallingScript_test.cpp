// The ad test panel: its buttons reach the ad manager, and its counters.

#include "monetisation/AdsCallingScript.hpp"

#include <gtest/gtest.h>

#include "monetisation/MobAdsNetwork.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"
#include "platform/text_label.hpp"

namespace {

// Presses the panel's buttons by calling its methods and checks the outcome in the engine's ad
// service and on the two counter labels. The ad manager must exist and be initialised before ads
// can load, and loading and playing take simulated time, which run() supplies.
class AdsTestPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager's class-wide state outlives each test's engine.
    MobAdsNetwork::reset_class_state();
    ads = &e.create_object("AdsManager").add_component<MobAdsNetwork>();
    ads->InterstitialIds = {"I"};
    panel = &e.create_object("Panel").add_component<AdsCallingScript>();
    panel->successCount = &e.create_object("Successes").add_component<engine::TextLabel>();
    panel->failCOunt = &e.create_object("Fails").add_component<engine::TextLabel>();
  }
  void TearDown() override { MobAdsNetwork::reset_class_state(); }
  void run(double seconds) {
    // The small margin absorbs rounding in the summed t, so 0.2 gives exactly two steps.
    for (double t = 0; t < seconds - 1e-9; t += 0.1) e.step(0.1f);
  }

  engine::Engine e;
  MobAdsNetwork* ads = nullptr;
  AdsCallingScript* panel = nullptr;
};

TEST_F(AdsTestPanelTest, ShowRewardedAdFailsWithoutAnAdAndPlaysOneWhenReady) {
  panel->ShowRewardedAd();
  EXPECT_EQ(panel->fails, 1);
  EXPECT_EQ(panel->failCOunt->text, "1");
  panel->InitializeAds();
  EXPECT_EQ(panel->failCOunt->text, "0");
  run(4);
  panel->ShowRewardedAd();
  run(6);
  EXPECT_EQ(panel->success, 1);
  EXPECT_EQ(panel->successCount->text, "1");
  // The shown ad is closed first, then the wait lets another one load.
  e.services().ads.close(engine::ads::AdFormat::Rewarded);
  run(4);
  panel->InitializeAds();  // resets the texts only
  panel->ShowRewardedAd();
  run(6);
  // "2" rather than "1": the count itself survived the text reset.
  EXPECT_EQ(panel->successCount->text, "2");
}

TEST_F(AdsTestPanelTest, BannerAndInterstitialButtons) {
  panel->InitializeAds();
  run(4);
  panel->HideBanner();
  EXPECT_EQ(e.services().ads.visible_banner(), nullptr);
  panel->ShowBanner();
  EXPECT_NE(e.services().ads.visible_banner(), nullptr);
  panel->ShowIntersitial();
  run(0.2);
  EXPECT_EQ(e.services().ads.last_shown(engine::ads::AdFormat::Interstitial), "I");
}

}  // namespace
