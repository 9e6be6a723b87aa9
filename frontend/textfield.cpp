#include "frontend/textfield.hpp"

#include "frontend/SoundsManager.hpp"
#include "monetisation/AnalyticsReporter.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/engine.hpp"
#include "platform/input_field.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/services.hpp"

void textfield::describe(engine::Fields<textfield>& f) {
  f.field("name", &textfield::name)
      .field("okbutton", &textfield::okbutton)
      .field("loading", &textfield::loading)
      .field("seeimage", &textfield::seeimage)
      .field("speedimage", &textfield::speedimage)
      .field("LoadingAdText", &textfield::LoadingAdText)
      .field("LoadingText", &textfield::LoadingText)
      .field("levelSelection", &textfield::levelSelection)
      .field("menuButton", &textfield::menuButton);
}

engine::OperationTable textfield::operations() const {
  static constexpr engine::Operation ops[] = {
      ENGINE_OP(textfield, ButtonClick), ENGINE_OP(textfield, next),  ENGINE_OP(textfield, menu),
      ENGINE_OP(textfield, wait),        ENGINE_OP(textfield, wait1), ENGINE_OP(textfield, LoadingDelay),
  };
  return ops;
}

// A tap on "ok" can land before the first frame of the scene has started this component:
// the name panel is then already hidden and "ok" with it, which is no fault.
void textfield::start() {
  but = try_find("ok");
  // The name given last time, so one press confirms it (unless typing has begun). Set as
  // typing it would be: a stored text the field refuses in part keeps the rest.
  engine::InputField& field = engine::must(name, "name");
  const engine::Prefs& prefs = engine().prefs();
  if (field.text.empty() && prefs.has_key(Uname)) field.set_text(prefs.get_string(Uname));
}

void textfield::update() {
  const std::string& typed = engine::must(name, "name").text;
  engine().log().info(typed);
  // The button shows only while the field holds text, so an empty name cannot be confirmed with
  // it. A null pointer means that start did not find it.
  if (but) but->set_active(!typed.empty());
}

void textfield::ButtonClick() {
  if (SoundsManager::instance) SoundsManager::instance->Play_Sound(SoundsLocation::ButtonSound);
}

void textfield::next() {
  ButtonClick();
  engine().prefs().set_string(Uname, engine::must(name, "name").text);
  engine::must(okbutton, "okbutton").set_active(false);
  if (levelSelection && menuButton) menuButton->set_active(false);
  engine::must(seeimage, "seeimage").set_active(true);
  invoke("wait", 4.0f);
}

void textfield::menu() {
  ButtonClick();
  engine().load_scene(0);
}

void textfield::wait() {
  engine::must(seeimage, "seeimage").set_active(false);
  engine::must(speedimage, "speedimage").set_active(true);
  invoke("wait1", 4.0f);
}

void textfield::wait1() {
  engine::must(speedimage, "speedimage").set_active(false);
  // A level is started only by the player's pick: no loading over the level selection.
  if (levelSelection) return;
  engine::must(loading, "loading").set_active(true);
  const bool online = engine().services().network_reachable();
  engine::must(LoadingAdText, "LoadingAdText").set_active(online);
  engine::must(LoadingText, "LoadingText").set_active(!online);
  LoadingDelay();
}

void textfield::LoadingDelay() { engine().start_routine(*this, LoadingDelayRoutine()); }

engine::Routine textfield::LoadingDelayRoutine() {
  co_await engine::wait_seconds(2);
  // The instance is looked up only after the pause. Without one, the ad and its report are
  // skipped, and the second pause and the load still follow.
  if (MobAdsNetwork* ads = MobAdsNetwork::instance) {
    ads->ShowInterstitial();
    AnalyticsReporter::EventReportAds(analyticsScenes::LevelsSelection, analyticsAdsEvents::Interstitial, "Loading");
  }
  co_await engine::wait_seconds(2);
  engine().load_scene(2);
}
