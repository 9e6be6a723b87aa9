// The ad manager over the ads SDK stand-in: start-up with the consent gate and the offline
// retry, the banner wish, the interstitial rotation and the rewarded offer.

#include "monetisation/MobAdsNetwork.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/services.hpp"

namespace {

using engine::ads::AdFormat;

// The caller of an offer: counts its success and failure actions.
class Offerer : public engine::Component {
 public:
  // The fixture's actions raise these counters; RewardOutcomes sets wins back to zero for each
  // case, while fails has to stay at zero through that whole test.
  int wins = 0;
  int fails = 0;
  void Win() { ++wins; }
  void Lose() { ++fails; }
  // The fixture builds its actions from the names "Win" and "Lose", which are looked up in this
  // table. A name missing here would not stop the build: the action would just run nothing, and
  // the counters would stay at zero.
  engine::OperationTable operations() const override {
    static const engine::Operation ops[] = {ENGINE_OP(Offerer, Win), ENGINE_OP(Offerer, Lose)};
    return ops;
  }
};

// MobAdsNetwork keeps its instance and its three ads in static members, so they outlive an engine.
// The fixture clears them on both sides of a test, and no test inherits an ad or an instance from
// the one before.
class MobAdsNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before add_component: with an instance still registered, the new component would
    // destroy itself as a copy.
    MobAdsNetwork::reset_class_state();
    ads = &e.create_object("AdsManager").add_component<MobAdsNetwork>();
    ads->PackageName = "com.farmcart.game";
    // Three ids are enough to tell moving on from wrapping, and they put the valid indices at 0 to
    // 2.
    ads->InterstitialIds = {"A", "B", "C"};
    offerer = &e.create_object("Offer").add_component<Offerer>();
    // Both panels start hidden, so an active one afterwards can only have been switched on by the
    // code under test.
    check = &e.create_object("CheckInternet");
    check->set_active(false);
    permission = &e.create_object("PermissionForAd");
    permission->set_active(false);
  }
  // Runs while the engine member still exists, because the fixture is destroyed after TearDown.
  void TearDown() override { MobAdsNetwork::reset_class_state(); }

  // Steps the engine in frames of a tenth of a second. The small slack absorbs rounding: ten
  // additions of 0.1 come out just under 1, so without it run(1) would take eleven frames instead
  // of ten.
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.1) e.step(0.1f);
  }
  engine::ads::AdsSdk& sdk() { return e.services().ads; }
  void set_online(bool online) {
    e.services().network = online ? engine::NetworkReachability::ViaCarrier
                                  : engine::NetworkReachability::NotReachable;
  }
  /// Initialises and lets every format load.
  void start_ads() {
    ads->InitializeAds();
    run(4);
    // A failed ASSERT in a helper leaves only the helper, so the calling test would still run on.
    ASSERT_TRUE(ads->initialized);
  }
  // Counts lines whose whole text matches, not lines that merely contain it; each comparison adds
  // 0 or 1.
  int log_count(const std::string& text) {
    int n = 0;
    for (const auto& l : e.log().lines()) n += l.text == text;
    return n;
  }
  // Makes an offer with fresh actions on each call. It does not show an ad: that takes a later
  // ShowRewardedVideo or ShowRewardedVideoSelection.
  void offer() {
    ads->ShowRewardedAd(engine::Action(*offerer, "Win"), engine::Action(*offerer, "Lose"), check,
                        permission);
  }

  engine::Engine e;
  MobAdsNetwork* ads = nullptr;
  Offerer* offerer = nullptr;
  engine::GameObject* check = nullptr;
  engine::GameObject* permission = nullptr;
};

// ---- start-up, consent and banner ----------------------------------------------------------

TEST_F(MobAdsNetworkTest, ConsentReachesThePartnerFlagAndEveryRequest) {
  // An empty partner means the flag was never passed on, which differs from passing false. An
  // empty npa means the request carries no such extra. Only a stored 1 counts as consent: 2 gives
  // false and "1", just like 0.
  struct Case {
    const char* name;
    std::optional<int> stored;
    std::optional<bool> partner;
    std::optional<std::string> npa;
  };
  const Case cases[] = {
      {"absent", std::nullopt, std::nullopt, "1"},
      {"refused", 0, false, "1"},
      {"any other value", 2, false, "1"},
      {"given", 1, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh run per case: the partner flag is passed once per run.
    MobAdsNetwork::reset_class_state();
    // A new engine also brings its own preferences and request list, so a stored answer or a
    // request from one case cannot show up in the next.
    auto fresh = std::make_unique<engine::Engine>();
    if (c.stored) fresh->prefs().set_int("ConsentSet", *c.stored);
    auto& m = fresh->create_object("AdsManager").add_component<MobAdsNetwork>();
    m.InterstitialIds = {"A"};
    m.InitializeAds();
    for (int k = 0; k < 10; ++k) fresh->step(0.1f);
    auto& s = fresh->services().ads;
    EXPECT_EQ(s.partner_consent(), c.partner);
    // One id and one completed initialisation give one request per format. The count is asserted
    // first, because the loop below would pass without checking anything on an empty list.
    ASSERT_EQ(s.requests().size(), 3u);  // interstitial, banner, rewarded
    for (const auto& r : s.requests()) {
      EXPECT_EQ(r.keywords, std::vector<std::string>{"game"});
      EXPECT_EQ(r.extra("npa"), c.npa);
    }
  }
}

TEST_F(MobAdsNetworkTest, AnAnswerAfterInitialisationReachesRequestsButNotThePartner) {
  start_ads();
  EXPECT_EQ(sdk().partner_consent(), std::nullopt);
  e.prefs().set_int("ConsentSet", 1);
  ads->InitializeAds();  // does nothing once initialised
  EXPECT_EQ(sdk().initialize_calls(), 1);
  // A new load builds a new request, which reads the stored answer again. That is why the npa
  // extra is gone here although the partner flag has not moved.
  ads->loadBanner();
  EXPECT_EQ(sdk().partner_consent(), std::nullopt);
  EXPECT_EQ(sdk().requests().back().extra("npa"), std::nullopt);
}

TEST_F(MobAdsNetworkTest, OfflineStartRetriesEveryFiveRealSecondsWhilePaused) {
  set_online(false);
  // Frozen game time proves that the retry waits on real time; a wait on scaled time would never
  // end here.
  e.time().time_scale = 0;
  ads->InitializeAds();
  EXPECT_TRUE(ads->initializedCalled);
  ads->InitializeAds();  // a pending retry: this one ends after a zero wait
  ads->InitializeAds();
  // Stops one frame short of the five seconds. The next 0.2 carries the clock to 5.1, past the
  // first retry, and the run of 5 after going online reaches 10.1, past the second.
  run(4.9);
  EXPECT_EQ(sdk().initialize_calls(), 0);
  run(0.2);  // the one retry fired, still offline: the next one is pending
  EXPECT_TRUE(ads->initializedCalled);
  EXPECT_EQ(sdk().initialize_calls(), 0);
  set_online(true);
  run(5);
  // The flag stands for a pending retry, so it drops once an attempt gets through to the SDK.
  EXPECT_FALSE(ads->initializedCalled);
  EXPECT_EQ(sdk().initialize_calls(), 1);
  run(1);
  EXPECT_TRUE(ads->initialized);
  // Neither the extra calls nor the spent retries may leave a coroutine running.
  EXPECT_EQ(e.routine_count(), 0u);
}

// While online, nothing holds back a second call before the first completes. The SDK answers both,
// and each answer loads all three formats.
TEST_F(MobAdsNetworkTest, TwoInitialisationsBeforeCompletionReloadEveryFormatTwice) {
  ads->InitializeAds();
  ads->InitializeAds();
  EXPECT_EQ(sdk().initialize_calls(), 2);
  run(4);
  for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
    SCOPED_TRACE(engine::ads::format_name(f));
    EXPECT_EQ(sdk().count(f, "load"), 2);
  }
  // The second banner load destroys the banner of the first, so a single one remains.
  EXPECT_EQ(sdk().count(AdFormat::Banner, "destroyed"), 1);
  // Loading the first unit again does not move the rotation.
  EXPECT_EQ(ads->interstitialCounter, 0);
}

// Hiding is remembered even when no banner exists yet: the banner made later still loads but stays
// out of sight until showBanner reverses the wish.
TEST_F(MobAdsNetworkTest, BannerFollowsTheLastWish) {
  ads->HideBanner();
  start_ads();
  ASSERT_TRUE(MobAdsNetwork::bannerView && MobAdsNetwork::bannerView->is_loaded());
  EXPECT_EQ(sdk().visible_banner(), nullptr);
  EXPECT_EQ(log_count("HandleAdLoaded event received"), 1);
  ads->showBanner();
  EXPECT_EQ(sdk().visible_banner(), MobAdsNetwork::bannerView.get());
}

// With no banner to show, showBanner loads one without waiting for initialisation. Completion then
// destroys it and loads another, hence two loads and one destroyed.
TEST_F(MobAdsNetworkTest, ShowBannerBeforeInitialisationLoadsAtOnceThenAFreshOne) {
  ads->showBanner();
  EXPECT_EQ(sdk().count(AdFormat::Banner, "load"), 1);
  start_ads();
  EXPECT_EQ(sdk().count(AdFormat::Banner, "destroyed"), 1);
  EXPECT_EQ(sdk().count(AdFormat::Banner, "load"), 2);
  EXPECT_NE(sdk().visible_banner(), nullptr);
}

// A banner that got no fill still counts as present, so showBanner does not request another and
// the load count stays at 1.
TEST_F(MobAdsNetworkTest, FailedBannerStaysAndIsOnlyAskedToShow) {
  sdk().script(AdFormat::Banner).fill = false;
  start_ads();
  EXPECT_EQ(log_count("HandleFailedToReceiveAd event received with message: No fill"), 1);
  ads->showBanner();
  EXPECT_EQ(sdk().count(AdFormat::Banner, "load"), 1);
}

TEST_F(MobAdsNetworkTest, StartLogsThePackageName) {
  // The name is logged from the component's first frame, not when it is added.
  e.step(0.1f);
  EXPECT_EQ(log_count("Package Name IS :com.farmcart.game"), 1);
  auto& second = e.create_object("Other").add_component<MobAdsNetwork>();
  (void)second;
  EXPECT_EQ(MobAdsNetwork::instance, ads);
  EXPECT_FALSE(e.find("Other"));  // the copy destroyed itself at once
  // Clears the registered instance so that the third component can stay alive instead of removing
  // itself like the second.
  MobAdsNetwork::reset_class_state();
  auto& empty = e.create_object("Third").add_component<MobAdsNetwork>();
  e.step(0.1f);
  EXPECT_EQ(log_count("Enter a valid package name in inspector view!"), 1);
  empty.RateUs();
  EXPECT_EQ(e.services().opened_links.back(), "market://details?id=");
  ads->RateUs();
  EXPECT_EQ(e.services().opened_links.back(), "market://details?id=com.farmcart.game");
}

// ---- interstitial rotation -----------------------------------------------------------------

TEST_F(MobAdsNetworkTest, RotationWalksTheListAndWraps) {
  // The counter starts at 0 with A loaded. Each close moves it on and loads the next unit, so four
  // closes take it through 1, 2, 0 and 1.
  start_ads();
  for (const char* unit : {"A", "B", "C", "A"}) {
    SCOPED_TRACE(unit);
    ads->ShowInterstitial();
    run(0.2);
    EXPECT_EQ(sdk().last_shown(AdFormat::Interstitial), unit);
    sdk().close(AdFormat::Interstitial);
    // Gives the unit requested by the close time to load; a show that came too early would skip
    // past it.
    run(3);
  }
  EXPECT_EQ(ads->interstitialCounter, 1);  // A shown the second time, B loading
}

TEST_F(MobAdsNetworkTest, AFailureInTheMiddleMovesOnAtTheNextShow) {
  start_ads();
  ads->ShowInterstitial();
  run(0.2);
  sdk().script(AdFormat::Interstitial).fill = false;
  sdk().close(AdFormat::Interstitial);  // B loads and fails
  run(3);
  // The failed ad stays in the slot with its handlers detached, so nothing retries by itself and
  // the rotation waits for the next show.
  EXPECT_EQ(MobAdsNetwork::interstitial->unit_id(), "B");
  EXPECT_EQ(MobAdsNetwork::interstitial->on_ad_closed.handler_count(), 0u);
  sdk().script(AdFormat::Interstitial).fill = true;
  ads->ShowInterstitial();  // B not loaded: C loads, nothing shown
  run(0.2);
  // Still the one show of A from the start of the test.
  EXPECT_EQ(sdk().count(AdFormat::Interstitial, "shown"), 1);
  run(3);
  ads->ShowInterstitial();
  run(0.2);
  EXPECT_EQ(sdk().last_shown(AdFormat::Interstitial), "C");
}

TEST_F(MobAdsNetworkTest, LoadWithTheCountAsIdAdvancesLikeTheBareForm) {
  start_ads();
  // With three ids, 3 is one past the end. An index outside the list means "the next one", so the
  // counter goes from 0 to 1 and B is loaded.
  ads->LoadInterstitial(3);
  EXPECT_EQ(ads->interstitialCounter, 1);
  EXPECT_EQ(MobAdsNetwork::interstitial->unit_id(), "B");
  ads->LoadInterstitial(-1);  // out of range the other way: the same
  EXPECT_EQ(ads->interstitialCounter, 2);
  ads->LoadInterstitial(0);  // in range: the counter stays
  EXPECT_EQ(ads->interstitialCounter, 2);
  EXPECT_EQ(MobAdsNetwork::interstitial->unit_id(), "A");
}

// The counter rests at 0 even though A was never requested. The first show finds nothing loaded
// and advances before it loads, so the rotation begins with B and reaches A only after C.
TEST_F(MobAdsNetworkTest, WithoutTheFirstLoadTheFirstShowLoadsIndexOne) {
  ads->intersitialUsed = false;
  start_ads();
  EXPECT_EQ(sdk().count(AdFormat::Interstitial, "load"), 0);
  EXPECT_EQ(ads->interstitialCounter, 0);
  ads->ShowInterstitial();
  EXPECT_EQ(MobAdsNetwork::interstitial->unit_id(), "B");
  run(3);
  ads->ShowInterstitial();
  run(0.2);
  EXPECT_EQ(sdk().last_shown(AdFormat::Interstitial), "B");
}

TEST_F(MobAdsNetworkTest, OfflineOrBeforeInitialisationShowRequestsNothing) {
  ads->ShowInterstitial();
  EXPECT_EQ(sdk().count(AdFormat::Interstitial, "load"), 0);
  start_ads();
  set_online(false);
  sdk().script(AdFormat::Interstitial).fill = true;
  // Takes away the ready ad, so the show below would have a reason to load. Being offline is what
  // stops it, and the count stays at the one load from start-up.
  MobAdsNetwork::interstitial->destroy();
  ads->ShowInterstitial();
  EXPECT_EQ(sdk().count(AdFormat::Interstitial, "load"), 1);
}

TEST_F(MobAdsNetworkTest, AnEmptyListMakesNoInterstitial) {
  ads->InterstitialIds.clear();
  start_ads();
  ads->ShowInterstitial();
  // Index 0 is out of range too when the list is empty, so even an explicit load must leave the
  // slot null and the counter alone.
  ads->LoadInterstitial(0);
  EXPECT_EQ(MobAdsNetwork::interstitial, nullptr);
  EXPECT_EQ(ads->interstitialCounter, 0);
  EXPECT_TRUE(MobAdsNetwork::bannerView && MobAdsNetwork::rewardedAd);
}

// ---- rewarded ads --------------------------------------------------------------------------

TEST_F(MobAdsNetworkTest, OfferBeforeInitialisationFailsAtOnceAndQuietly) {
  // The fail action runs inside the call itself: no frame passes before the checks.
  offer();
  EXPECT_TRUE(check->active_self());
  EXPECT_FALSE(permission->active_self());
  EXPECT_EQ(offerer->fails, 1);
  EXPECT_EQ(sdk().count(AdFormat::Rewarded, "load"), 0);
  EXPECT_EQ(log_count("Rewarded ad is not ready yet"), 0);
}

TEST_F(MobAdsNetworkTest, OfferWithAnAdReadyShowsOnlyThePermission) {
  start_ads();
  offer();
  EXPECT_TRUE(permission->active_self());
  EXPECT_FALSE(check->active_self());
  EXPECT_EQ(offerer->fails, 0);
  // The offer only asks; the ad starts here. Six seconds are enough to earn the reward, while the
  // two seconds used in RewardOutcomes are not.
  ads->ShowRewardedVideo();
  run(6);
  EXPECT_EQ(offerer->wins, 1);
  sdk().close(AdFormat::Rewarded);
  run(0.2);
  EXPECT_EQ(sdk().count(AdFormat::Rewarded, "load"), 2);  // the next one is loading
}

TEST_F(MobAdsNetworkTest, OfferWhileLoadingReplacesTheAdAndTheOldOnesEventsActOnTheNew) {
  sdk().script(AdFormat::Rewarded).fill = false;
  ads->InitializeAds();
  run(1);  // initialised; the first rewarded ad is loading (and will fail)
  // Whether a load fills is settled when it starts. The first ad therefore still fails after this
  // change, while the ads made from here on fill.
  sdk().script(AdFormat::Rewarded).fill = true;
  offer();  // a second ad replaces it
  EXPECT_EQ(log_count("Rewarded ad is not ready yet"), 1);
  EXPECT_EQ(offerer->fails, 1);
  // This copy keeps the second ad alive after the static slot moves on to the third, so its
  // handlers can still be counted.
  auto second = MobAdsNetwork::rewardedAd;
  run(2.7);  // the first fails: its handler detaches the second's and makes a third
  EXPECT_EQ(log_count("RewardedAdFailedToLoad event received with message: No fill"), 1);
  EXPECT_NE(MobAdsNetwork::rewardedAd, second);
  EXPECT_EQ(second->on_ad_loaded.handler_count(), 0u);
  run(4);
  EXPECT_EQ(log_count("RewardedAdLoaded event received"), 1);  // only the third's
}

TEST_F(MobAdsNetworkTest, RewardOutcomes) {
  // A win needs a full watch and a reward that arrives before the close, and it is paid once even
  // if the SDK reports it twice.
  struct Case {
    const char* name;
    double watch;
    bool reward_after_close;
    bool twice;
    int wins;
  };
  const Case cases[] = {
      {"watched", 6, false, false, 1},
      {"closed before the end", 2, false, false, 0},
      {"reward after the close", 6, true, false, 0},
      {"reported twice", 6, false, true, 1},
  };
  start_ads();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    offerer->wins = 0;
    sdk().reward_after_close = c.reward_after_close;
    sdk().deliver_twice = c.twice;
    // From the second case on, this wait lets the ad requested by the previous close finish
    // loading.
    run(4);
    offer();
    ASSERT_TRUE(permission->active_self());
    // Hidden again so that the next case's check cannot pass on a panel left open by this one.
    permission->set_active(false);
    ads->ShowRewardedVideo();
    run(c.watch);
    sdk().close(AdFormat::Rewarded);
    // Leaves room for callbacks that arrive after the close, such as the late reward in the third
    // case.
    run(0.3);
    EXPECT_EQ(offerer->wins, c.wins);
    EXPECT_EQ(offerer->fails, 0);
  }
}

TEST_F(MobAdsNetworkTest, FailureToShowRunsTheFailActionAndReloads) {
  start_ads();
  sdk().script(AdFormat::Rewarded).show_fails = true;
  offer();
  ads->ShowRewardedVideoSelection();
  run(0.2);
  EXPECT_EQ(offerer->fails, 1);
  // The load from start-up plus the one made after the failed show, so a later offer has a new ad
  // to wait for.
  EXPECT_EQ(sdk().count(AdFormat::Rewarded, "load"), 2);
  EXPECT_EQ(log_count("RewardedAdFailedToShow event received with message: Ad failed to show"), 1);
}

TEST_F(MobAdsNetworkTest, ARewardForAGoneCallerRunsNothing) {
  start_ads();
  offer();
  ads->ShowRewardedVideo();
  // The caller goes away between the show and its reward. The offerer pointer dangles afterwards,
  // so the checks below look at the SDK's record and the action rather than at the counters.
  e.destroy(offerer->game_object());
  run(6);
  EXPECT_TRUE(sdk().records().back().what == "reward");
  EXPECT_FALSE(ads->successAction.alive());
}

TEST_F(MobAdsNetworkTest, ShowRewardedVideoWithoutALoadedAdDoesNothing) {
  // Tried twice for two different states: first with no rewarded ad at all, then with one that
  // stays loading.
  ads->ShowRewardedVideo();
  sdk().script(AdFormat::Rewarded).load_seconds = engine::ads::AdsScript::kNever;
  ads->InitializeAds();
  run(1);
  ads->ShowRewardedVideo();
  EXPECT_EQ(sdk().count(AdFormat::Rewarded, "shown"), 0);
}

}  // namespace
