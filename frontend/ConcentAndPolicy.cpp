/*
 * Asks for advertising consent through a panel and starts the ads once an answer exists. The
 * stored answer decides in start() whether the panel appears, and both answer methods store, hide
 * the panel and initialise in that order. The privacy panel opens and closes without touching the
 * answer.
 */
#include "frontend/ConcentAndPolicy.hpp"

#include "monetisation/MobAdsNetwork.hpp"
#include "platform/engine.hpp"
#include "platform/errors.hpp"
#include "platform/registry.hpp"

namespace {
// Does nothing when there is no ad manager, so the panel also works without one.
void initialize_ads() {
  if (MobAdsNetwork::instance) MobAdsNetwork::instance->InitializeAds();
}
}  // namespace

void ConcentAndPolicy::describe(engine::Fields<ConcentAndPolicy>& f) {
  f.field("consentPanel", &ConcentAndPolicy::consentPanel)
      .field("privacyPanel", &ConcentAndPolicy::privacyPanel);
}

engine::OperationTable ConcentAndPolicy::operations() const {
  static constexpr engine::Operation ops[] = {
      ENGINE_OP(ConcentAndPolicy, Accept),
      ENGINE_OP(ConcentAndPolicy, Decline),
      ENGINE_OP(ConcentAndPolicy, ShowPrivacy),
      ENGINE_OP(ConcentAndPolicy, PrivacyOkay),
  };
  return ops;
}

void ConcentAndPolicy::start() {
  // Tests presence, not value: a refusal stored as 0 counts as answered too.
  if (engine().prefs().has_key("ConsentSet")) {
    initialize_ads();
    engine::must(consentPanel, "consentPanel").set_active(false);
  } else {
    engine::must(consentPanel, "consentPanel").set_active(true);
  }
}

void ConcentAndPolicy::Accept() {
  engine().prefs().set_int("ConsentSet", 1);
  engine::must(consentPanel, "consentPanel").set_active(false);
  initialize_ads();
}

void ConcentAndPolicy::Decline() {
  engine().prefs().set_int("ConsentSet", 0);
  engine::must(consentPanel, "consentPanel").set_active(false);
  initialize_ads();
}

void ConcentAndPolicy::ShowPrivacy() {
  engine::must(privacyPanel, "privacyPanel").set_active(true);
}

void ConcentAndPolicy::PrivacyOkay() {
  engine::must(privacyPanel, "privacyPanel").set_active(false);
}
