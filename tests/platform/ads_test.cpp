// The ads SDK stand-in: loads in real time, fills and failures, shows and closes, the
// rewarded run, handlers attached and detached like C# events, and every callback handed
// out by the frame loop on the main thread. Also the Action that ads call back through.

#include "platform/ads.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/action.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"

namespace {

using engine::ads::Ad;
using engine::ads::AdErrorEventArgs;
using engine::ads::AdEventArgs;
using engine::ads::AdFormat;
using engine::ads::AdsScript;
using engine::ads::AdState;
using engine::ads::Reward;

// A handler owner that writes what reaches it.
struct Listener {
  // Handlers append in the order they are called, so comparing this list checks the order and the
  // number of callbacks as well as their content.
  std::vector<std::string> seen;
  void loaded(Ad& a, const AdEventArgs&) { seen.push_back("loaded " + a.unit_id()); }
  void failed(Ad&, const AdErrorEventArgs& e) { seen.push_back("failed " + e.message); }
  void opening(Ad&, const AdEventArgs&) { seen.push_back("opening"); }
  void closed(Ad&, const AdEventArgs&) { seen.push_back("closed"); }
  void reward(Ad&, const Reward&) { seen.push_back("reward"); }
  void show_fail(Ad&, const AdErrorEventArgs& e) { seen.push_back("show failed " + e.message); }
};

class AdsSdkTest : public ::testing::Test {
 protected:
  engine::Engine e;
  // Refers into e, so e must be declared before it; members are initialised in order of
  // declaration.
  engine::ads::AdsSdk& sdk = e.services().ads;
  Listener l;

  void frames(double seconds) {
    // The small tolerance keeps rounding from adding a step. Ten additions of 0.1 give slightly
    // less than 1, so frames(1.0) would otherwise run an eleventh time.
    for (double t = 0; t < seconds - 1e-9; t += 0.1) e.step(0.1f);
  }
  // Attaches the four events that the ad formats here share. The two that are specific to rewarded
  // ads are added in rewarded().
  template <class A>
  void attach(A& ad) {
    ad.on_ad_loaded.attach(l, &Listener::loaded);
    ad.on_ad_failed_to_load.attach(l, &Listener::failed);
    ad.on_ad_opening.attach(l, &Listener::opening);
    ad.on_ad_closed.attach(l, &Listener::closed);
  }
  std::shared_ptr<engine::ads::RewardedAd> rewarded() {
    auto ad = sdk.create_rewarded("R");
    attach(*ad);
    ad->on_user_earned_reward.attach(l, &Listener::reward);
    ad->on_ad_failed_to_show.attach(l, &Listener::show_fail);
    return ad;
  }
  // Building a request also records it in sdk.requests(), so a test that counts requests has to
  // allow for each call.
  engine::ads::AdRequest request() {
    return engine::ads::AdRequestBuilder(sdk).add_keyword("game").build();
  }
};

TEST_F(AdsSdkTest, LoadTakesItsTimeAndReportsOnlyFromTheFrameLoop) {
  sdk.script(AdFormat::Interstitial).load_seconds = 1.0;
  auto ad = sdk.create_interstitial("A");
  attach(*ad);
  ad->load(request());
  EXPECT_EQ(ad->state(), AdState::Loading);
  // Nine steps of the ten that the load needs. The tenth, run on its own below, both finishes the
  // load and hands out its callback, as no callback delay is set.
  frames(0.9);
  EXPECT_TRUE(l.seen.empty());
  e.step(0.1f);
  EXPECT_TRUE(ad->is_loaded());
  EXPECT_EQ(l.seen, std::vector<std::string>{"loaded A"});
}

TEST_F(AdsSdkTest, LoadRunsOnWhileTheGameIsFrozen) {
  e.time().time_scale = 0;
  sdk.script(AdFormat::Banner).load_seconds = 0.5;
  auto ad = sdk.create_banner("B", engine::ads::AdSize::SmartBanner, engine::ads::AdPosition::Top);
  attach(*ad);
  ad->load(request());
  frames(0.5);
  EXPECT_EQ(l.seen, std::vector<std::string>{"loaded B"});
  // The banner is visible without any call to show(): loading it is enough, and hide() takes it
  // off again.
  EXPECT_EQ(sdk.visible_banner(), ad.get());
  ad->hide();
  EXPECT_EQ(sdk.visible_banner(), nullptr);
}

TEST_F(AdsSdkTest, FailuresCarryTheirMessage) {
  struct Case {
    const char* name;
    bool fill;
    bool online;
    const char* expected;
    double delay;  // the message waits in the queue this long, frame after frame
  };
  for (const Case& c : {Case{"no fill", false, true, "failed No fill", 0},
                        Case{"offline", true, false, "failed Network error", 0},
                        Case{"no fill, handed out late", false, true, "failed No fill", 0.5}}) {
    SCOPED_TRACE(c.name);
    l.seen.clear();
    // The sdk is shared by all rows, so each row sets the delay, the fill and the network itself
    // and inherits nothing from the one before.
    sdk.callback_delay = c.delay;
    sdk.script(AdFormat::Interstitial).fill = c.fill;
    e.services().network = c.online ? engine::NetworkReachability::ViaLocalArea
                                    : engine::NetworkReachability::NotReachable;
    auto ad = sdk.create_interstitial("A");
    attach(*ad);
    ad->load(request());
    frames(3);
    EXPECT_EQ(ad->state(), AdState::Failed);
    // Comparing the whole list also checks the count: in the delayed row the message waits over
    // several frames and must still arrive just once.
    EXPECT_EQ(l.seen, std::vector<std::string>{c.expected});
  }
}

TEST_F(AdsSdkTest, EndlessLoadNeverReports) {
  // The load stays in progress for good, so neither the loaded nor the failed handler may run,
  // even after a minute of frames.
  sdk.script(AdFormat::Rewarded).load_seconds = AdsScript::kNever;
  auto ad = rewarded();
  ad->load(request());
  frames(60);
  EXPECT_EQ(ad->state(), AdState::Loading);
  EXPECT_TRUE(l.seen.empty());
}

TEST_F(AdsSdkTest, InterstitialOpensAndStaysUpUntilClosed) {
  auto ad = sdk.create_interstitial("A");
  attach(*ad);
  ad->show();  // not loaded: nothing
  EXPECT_EQ(sdk.showing(AdFormat::Interstitial), nullptr);
  ad->load(request());
  frames(3);
  ad->show();
  e.step(0.1f);
  EXPECT_EQ(sdk.showing(AdFormat::Interstitial), ad.get());
  frames(30);
  // The first close finds an interstitial on screen and returns true; the second finds none and
  // returns false. It must not raise another closed event, as the list below shows.
  EXPECT_TRUE(sdk.close(AdFormat::Interstitial));
  EXPECT_FALSE(sdk.close(AdFormat::Interstitial));
  // close() takes effect at once, but its callback waits for the next frame.
  e.step(0.1f);
  EXPECT_EQ(l.seen, (std::vector<std::string>{"loaded A", "opening", "closed"}));
  EXPECT_EQ(sdk.last_shown(AdFormat::Interstitial), "A");
  EXPECT_EQ(sdk.count(AdFormat::Interstitial, "closed", "A"), 1);
}

TEST_F(AdsSdkTest, RewardedRun) {
  struct Case {
    const char* name;
    double watch;  // seconds before the player closes
    bool reward_after_close;
    std::vector<std::string> expected;
  };
  // The video lasts 5 s. Watching for 6 earns the reward, which arrives before the close unless
  // reward_after_close holds it back. Closing after 2 s earns none.
  const std::vector<Case> cases = {
      {"watched to the end", 6, false, {"loaded R", "opening", "reward", "closed"}},
      {"closed before the end", 2, false, {"loaded R", "opening", "closed"}},
      {"reward reported after the close", 6, true, {"loaded R", "opening", "closed", "reward"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    l.seen.clear();
    sdk.reward_after_close = c.reward_after_close;
    sdk.script(AdFormat::Rewarded).video_seconds = 5;
    auto ad = rewarded();
    ad->load(request());
    frames(3);
    ad->show();
    frames(c.watch);
    sdk.close(AdFormat::Rewarded);
    // Leaves two frames for the callbacks raised by the close, including a reward that is reported
    // after it.
    frames(0.2);
    EXPECT_EQ(l.seen, c.expected);
  }
}

TEST_F(AdsSdkTest, RewardedFailsToShowAsScripted) {
  // Just the showing fails. The ad still loads and reports that first, and nothing is left on
  // screen afterwards.
  sdk.script(AdFormat::Rewarded).show_fails = true;
  auto ad = rewarded();
  ad->load(request());
  frames(3);
  ad->show();
  frames(0.2);
  EXPECT_EQ(l.seen, (std::vector<std::string>{"loaded R", "show failed Ad failed to show"}));
  EXPECT_EQ(sdk.showing(AdFormat::Rewarded), nullptr);
}

TEST_F(AdsSdkTest, HandlersDetachLikeEventsAndAreReadAtDelivery) {
  auto ad = sdk.create_interstitial("A");
  attach(*ad);
  ad->on_ad_loaded.attach(l, &Listener::loaded);   // twice: reported twice
  ad->on_ad_closed.detach(l, &Listener::opening);  // not attached that way: nothing
  // A detach has to match the attached method. The closed handler is still there because opening
  // was never attached to this event.
  EXPECT_EQ(ad->on_ad_closed.handler_count(), 1u);
  ad->load(request());
  frames(3);
  EXPECT_EQ(l.seen, (std::vector<std::string>{"loaded A", "loaded A"}));
  ad->show();
  // Raised, then detached before the frame hands it out: the handler is no longer there.
  ad->on_ad_opening.detach(l, &Listener::opening);
  // show() had already raised the event, but handlers are looked up when it is handed out, so the
  // list stays at the two loaded entries.
  frames(0.2);
  EXPECT_EQ(l.seen.size(), 2u);
}

TEST_F(AdsSdkTest, DestroyedAdReportsNothingPending) {
  auto ad = sdk.create_interstitial("A");
  attach(*ad);
  ad->load(request());
  frames(2);  // loaded, its event queued this frame... and already handed out
  l.seen.clear();
  // B finishes loading after 2 s and its callback is then due at 3 s. destroy() falls between the
  // two, and the last two seconds run past the due time to show that the callback was dropped.
  sdk.callback_delay = 1.0;
  auto second = sdk.create_interstitial("B");
  attach(*second);
  second->load(request());
  frames(2);
  second->destroy();
  frames(2);
  EXPECT_TRUE(l.seen.empty());
}

TEST_F(AdsSdkTest, DelayedAndDoubledCallbacks) {
  sdk.callback_delay = 2.0;
  sdk.deliver_twice = true;
  auto ad = sdk.create_interstitial("A");
  attach(*ad);
  ad->load(request());
  frames(2.0);  // loaded at 2 s; handed out at 4 s
  EXPECT_TRUE(l.seen.empty());
  // The extra tenth of a second takes the run just past the 4 s mark. Both copies of the doubled
  // callback are expected by then.
  frames(2.1);
  EXPECT_EQ(l.seen, (std::vector<std::string>{"loaded A", "loaded A"}));
}

TEST_F(AdsSdkTest, InitialisationCompletesPerCallAndRequestsAreRecorded) {
  int completions = 0;
  sdk.initialize([&](const engine::ads::InitializationStatus&) { ++completions; });
  sdk.initialize([&](const engine::ads::InitializationStatus&) { ++completions; });
  // initialize() returns before it completes; the callbacks come from later frames, one for each
  // call, even though both calls start the same sdk.
  EXPECT_EQ(completions, 0);
  frames(sdk.init_seconds + 0.1);
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(sdk.initialized());
  auto r = engine::ads::AdRequestBuilder(sdk).add_keyword("game").add_extra("npa", "1").build();
  ASSERT_EQ(sdk.requests().size(), 1u);
  EXPECT_EQ(sdk.requests()[0].keywords, std::vector<std::string>{"game"});
  EXPECT_EQ(r.extra("npa"), "1");
  // A key that was never added gives an empty optional, which a caller can tell apart from an
  // empty value.
  EXPECT_EQ(r.extra("other"), std::nullopt);
}

TEST_F(AdsSdkTest, DroppedAdStillReportsWhatItWasDoing) {
  {
    // The test's own pointer goes at the end of this block, while the load is still running.
    // Letting go differs from destroy(): the handlers stay attached and the load still reports.
    auto ad = rewarded();
    ad->load(request());
  }  // the game's slot let go
  frames(3.1);
  EXPECT_EQ(l.seen, std::vector<std::string>{"loaded R"});
}

// ---- Action ------------------------------------------------------------------------------

int g_pings = 0;
// Counts its calls in a global, so the number can still be read after the component has been
// destroyed.
class Pinger : public engine::Component {
 public:
  void Ping() { ++g_pings; }
  engine::OperationTable operations() const override {
    // Static, so the table is built once and shared by all instances. The entry's name is what an
    // Action looks up.
    static const engine::Operation ops[] = {ENGINE_OP(Pinger, Ping)};
    return ops;
  }
};

TEST(Action, RunsWhileItsComponentLivesAndNeverAfter) {
  engine::Engine e;
  g_pings = 0;
  auto& p = e.create_object("P").add_component<Pinger>();
  engine::Action ping(p, "Ping");
  engine::Action empty;
  EXPECT_FALSE(empty.run());
  EXPECT_TRUE(ping.run());
  EXPECT_EQ(g_pings, 1);
  // The object is destroyed by the next step, after which p must not be used. The Action notices
  // this itself: run() returns false and the count stays at 1.
  e.destroy(p.game_object());
  e.step(0.1f);
  EXPECT_FALSE(ping.alive());
  EXPECT_FALSE(ping.run());
  EXPECT_EQ(g_pings, 1);
  // An unknown name can be given when the Action is made. Running it returns false and leaves a
  // log line naming the operation and the component type.
  engine::Action unknown(e.create_object("Q").add_component<Pinger>(), "Nothing");
  EXPECT_FALSE(unknown.run());
  EXPECT_EQ(e.log().lines().back().text, "action: no operation \"Nothing\" on Pinger");
}

}  // namespace
