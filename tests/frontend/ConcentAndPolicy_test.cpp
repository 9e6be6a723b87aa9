// The consent panel: asked until answered, the answer stored before the ad manager starts.

#include "frontend/ConcentAndPolicy.hpp"

#include <gtest/gtest.h>

#include "monetisation/MobAdsNetwork.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"

namespace {

// Drives the consent panel inside an engine and checks the stored answer against what the ad
// service was told. Each test builds its scene with start(), which returns the panel's component
// after one step, and then presses the buttons by calling their methods. MobAdsNetwork keeps state
// at class level, so it is reset around each test, and once more where one test starts a second
// engine.
class ConsentPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { MobAdsNetwork::reset_class_state(); }
  void TearDown() override { MobAdsNetwork::reset_class_state(); }

  /// One start of the panel's scene in `e`, with its ad manager.
  ConcentAndPolicy& start(engine::Engine& e) {
    e.create_object("AdsManager").add_component<MobAdsNetwork>().InterstitialIds = {"I"};
    auto& panel = e.create_object("ConsentPanel");
    // Both panels begin inactive, so one found active after the step was opened by the component.
    panel.set_active(false);
    auto& privacy = e.create_object("PrivacyPanel");
    privacy.set_active(false);
    auto& c = e.create_object("Consent").add_component<ConcentAndPolicy>();
    c.consentPanel = &panel;
    c.privacyPanel = &privacy;
    e.step(0.1f);
    return c;
  }
};

TEST_F(ConsentPanelTest, FirstStartAsksSecondStartUsesTheAnswer) {
  engine::Engine e;
  ConcentAndPolicy& c = start(e);
  EXPECT_TRUE(c.consentPanel->active_self());
  EXPECT_EQ(e.services().ads.initialize_calls(), 0);
  c.Decline();
  // The default of -1 tells a stored refusal (0) from a key that was never written.
  EXPECT_EQ(e.prefs().get_int("ConsentSet", -1), 0);
  EXPECT_FALSE(c.consentPanel->active_self());
  EXPECT_EQ(e.services().ads.initialize_calls(), 1);
  EXPECT_EQ(e.services().ads.partner_consent(), false);

  // Next start of the game, the stored answer carried over.
  engine::Engine next;
  // Copies the refusal, a stored 0. The panel must stay shut for it, so being answered depends on
  // the key being there and not on its value being 1.
  next.prefs().set_int("ConsentSet", e.prefs().get_int("ConsentSet"));
  MobAdsNetwork::reset_class_state();
  ConcentAndPolicy& again = start(next);
  EXPECT_FALSE(again.consentPanel->active_self());
  EXPECT_EQ(next.services().ads.initialize_calls(), 1);
}

TEST_F(ConsentPanelTest, AcceptStoresConsentBeforeInitialising) {
  engine::Engine e;
  ConcentAndPolicy& c = start(e);
  c.Accept();
  EXPECT_EQ(e.prefs().get_int("ConsentSet"), 1);
  EXPECT_EQ(e.services().ads.partner_consent(), true);
  c.ShowPrivacy();
  EXPECT_TRUE(c.privacyPanel->active_self());
  c.PrivacyOkay();
  EXPECT_FALSE(c.privacyPanel->active_self());
}

}  // namespace
