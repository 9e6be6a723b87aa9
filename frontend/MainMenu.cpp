/*
 * Runs the main menu from its first frame to the scene load. start restores the stored vehicle,
 * decides whether the privacy panel shows now, waits for consent or stays hidden, then slides the
 * buttons in and starts sound and ads. update releases a waiting privacy panel and turns the back
 * key into the quit panel, while the button operations do the rest. They share truck_num, which
 * must agree with the showcase row's position, and the menuPanel entries, which are hidden while
 * another panel is open. The chosen vehicle leaves through the game state and the preferences
 * before scene 1 is loaded.
 */
#include "frontend/MainMenu.hpp"

#include <algorithm>

#include "frontend/SoundsManager.hpp"
#include "gameplay/GameManager.hpp"
#include "monetisation/AnalyticsReporter.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/easing.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"
#include "platform/tween.hpp"

MainMenu* MainMenu::instance = nullptr;

namespace {

// An absent key or a stored 1 means a first opening; start writes 0 during that opening.
constexpr const char* kFirstTimeOpening = "FIRSTTIMEOPENING";
constexpr float kShowcaseStep = 14.0f;  // the showcased vehicles stand 14 units apart
// The vehicle the chooser last showed when the player pressed Play or a vehicle, 1 to 4: the
// menu opens on it again after a restart.
constexpr const char* kChosenCart = "CHOSEN_CART";

// An index past the end becomes null, so a short list and an empty slot meet the same check
// instead of reading outside the vector.
engine::GameObject& entry(const std::vector<engine::GameObject*>& list, std::size_t index,
                          const char* what) {
  return engine::must(index < list.size() ? list[index] : nullptr, what);
}

void sorting_order(const std::vector<engine::GameObject*>& list, std::size_t index, int order,
                   const char* what) {
  engine::must(entry(list, index, what).get_component<engine::Sprite>(), what).sorting_order = order;
}

// A scene without a sound manager skips the cue and the caller carries on.
void play(SoundsLocation cue) {
  if (SoundsManager::instance) SoundsManager::instance->Play_Sound(cue);
}

}  // namespace

void MainMenu::describe(engine::Fields<MainMenu>& f) {
  f.field("menuPanel", &MainMenu::menuPanel)
      .field("bgs", &MainMenu::bgs)
      .field("quit_Panel", &MainMenu::quit_Panel)
      .field("truck_num", &MainMenu::truck_num)
      .field("current_Screen", &MainMenu::current_Screen)
      .field("PolicyPanel", &MainMenu::PolicyPanel)
      .field("consentPanel", &MainMenu::consentPanel);
}

engine::OperationTable MainMenu::operations() const {
  static constexpr engine::Operation ops[] = {
      ENGINE_OP(MainMenu, buttonClick), ENGINE_OP(MainMenu, CustumDisplayBanner),
      ENGINE_OP(MainMenu, PlayBtnUp),   ENGINE_OP(MainMenu, RateBtnUp),
      ENGINE_OP(MainMenu, FunBtnUp),    ENGINE_OP(MainMenu, car1),
      ENGINE_OP(MainMenu, car2),        ENGINE_OP(MainMenu, car3),
      ENGINE_OP(MainMenu, car4),        ENGINE_OP(MainMenu, rightArrow),
      ENGINE_OP(MainMenu, leftArrow),   ENGINE_OP(MainMenu, quit_Yes),
      ENGINE_OP(MainMenu, quit_No),     ENGINE_OP(MainMenu, policy),
      ENGINE_OP(MainMenu, accept),      ENGINE_OP(MainMenu, visitweb),
      ENGINE_OP(MainMenu, setting),
  };
  return ops;
}

void MainMenu::start() {
  instance = this;
  engine::Engine& e = engine();
  e.services().sleep_timeout = engine::Services::kNeverSleep;

  if (e.prefs().get_int(kFirstTimeOpening, 1) == 1) {
    e.log().info("First Time Opening");
    // Behind a consent question it would show through; it follows the answer instead.
    policyWaiting = consentPanel != nullptr;
    // With a consent panel assigned, the privacy panel is hidden here and update shows it later;
    // without one it shows at once.
    engine::must(PolicyPanel, "PolicyPanel").set_active(!policyWaiting);
    // Time stays stopped until accept or visitweb sets the scale back to 1.
    e.time().time_scale = 0;
    entry(quit_Panel, 2, "quit_Panel entry 2").set_active(false);
    entry(quit_Panel, 3, "quit_Panel entry 3").set_active(false);
    // Written before the player answers: a restart does not ask again.
    e.prefs().set_int(kFirstTimeOpening, 0);
  } else {
    e.log().info("NOT First Time Opening");
    engine::must(PolicyPanel, "PolicyPanel").set_active(false);
  }

  // The clamp keeps a stray stored number inside the showcase: 0 becomes 1 and 9 becomes 4.
  truck_num = std::clamp(e.prefs().get_int(kChosenCart, 1), 1, 4);
  if (truck_num > 1) {
    // The showcase opens on the chosen vehicle, as the arrows left it.
    if (engine::GameObject* row = e.find("Experiment")) {
      engine::Vec3 at = row->position();
      // Vehicle 3 shifts the row by 14 * 2 = 28 units to the left, the same distance as two steps
      // of rightArrow.
      at.x -= kShowcaseStep * static_cast<float>(truck_num - 1);
      row->set_position(at);
    }
  }
  current_Screen = 1;
  GameManager::Instance().current_Color = 1;

  sorting_order(bgs, 0, 0, "bgs entry 0");
  for (std::size_t i = 0; i < 3; ++i) sorting_order(menuPanel, i, 1, "menuPanel entry");

  struct Slide {
    const char* button;
    float x;
    float delay;
  };
  static constexpr Slide kSlides[] = {{"BtnPlay", 2.7f, 0.25f},
                                      {"BtnRate", -3.2f, 0.5f},
                                      {"BtnFun", -3.2f, 0.75f},
                                      {"BtnPolicy", -1.8f, 0.75f},
                                      {"BtnSetting", -0.5f, 0.75f}};
  // Each slide takes 0.5 seconds after its own delay, so BtnPlay ends at 0.75 and the last three
  // buttons at 1.25.
  for (const Slide& s : kSlides) {
    engine::tween::move_to(find(s.button),
                           {.x = s.x, .time = 0.5f, .delay = s.delay, .ease = engine::Ease::OutElastic});
  }

  play(SoundsLocation::MainMenu);
  MobAdsNetwork& ads = engine::must(MobAdsNetwork::instance, "MobAdsNetwork.instance");
  // Ads that are already initialised, as after an earlier visit to the menu, are not initialised
  // again.
  if (!ads.initialized) ads.InitializeAds();
  // The method is named by a string, so renaming it means changing this text too.
  invoke("CustumDisplayBanner", 1.0f);
}

void MainMenu::update() {
  // The consent panel shows from its own first frame on, so it is read here, after every start.
  if (policyWaiting && !consent_open()) {
    policyWaiting = false;
    engine::must(PolicyPanel, "PolicyPanel").set_active(true);
  }
  if (!engine().services().back_key || current_Screen != 1) return;
  if (policyWaiting || consent_open()) return;
  // When the consent answer has just released the privacy panel above, this check already sees it
  // open, so a back key in the same frame does not put the quit panel over it.
  if (PolicyPanel && PolicyPanel->active_in_hierarchy()) return;
  if (SoundsManager* sounds = SoundsManager::instance;
      sounds && sounds->Settings && sounds->Settings->active_in_hierarchy()) {
    return;
  }
  open_quit_panel();
}

void MainMenu::on_destroy() {
  // Another menu may have taken over the pointer by now; only the current holder clears it.
  if (instance == this) instance = nullptr;
}

// A scene without a consent panel counts as answered.
bool MainMenu::consent_open() const { return consentPanel && consentPanel->active_in_hierarchy(); }

void MainMenu::open_quit_panel() {
  // The quit panel opens and closes by scale, 1 here and 0 in quit_No, not by activation.
  engine::tween::scale_to(find("Quitpanel"), {.x = 1, .y = 1, .time = 0.5f, .ease = engine::Ease::OutElastic});
  // Every entry, as the other panels do: the title and the showcase would stand in it.
  set_menu_panel(false, menuPanel.size());
  engine().log().info("111");
  // Entry 1 is drawn above the other three, and all four above the background at 0 and the menu
  // sprites at 1.
  sorting_order(quit_Panel, 0, 3, "quit_Panel entry 0");
  sorting_order(quit_Panel, 1, 4, "quit_Panel entry 1");
  sorting_order(quit_Panel, 2, 3, "quit_Panel entry 2");
  sorting_order(quit_Panel, 3, 3, "quit_Panel entry 3");
}

// count must not exceed the size of menuPanel; PlayBtnUp passes a fixed 5, so the scene needs at
// least five entries.
void MainMenu::set_menu_panel(bool shown, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) entry(menuPanel, i, "menuPanel entry").set_active(shown);
}

void MainMenu::buttonClick() { play(SoundsLocation::ButtonSound); }

void MainMenu::CustumDisplayBanner() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance) ads->showBanner();
}

void MainMenu::PlayBtnUp() {
  play(SoundsLocation::PlayBtnSoun);
  // Play drives the cart the chooser shows (the first, the horse cart, as the level has it).
  GameManager::Instance().bus_Number = truck_num == 1 ? 0 : truck_num;
  // The showcase number is stored, not the 0 above, so start can read it back within 1 to 4.
  engine().prefs().set_int(kChosenCart, truck_num);
  // Leaving 1 makes update ignore the back key from here on.
  ++current_Screen;
  set_menu_panel(false, 5);
  engine().load_scene(1);
  AnalyticsReporter::EventReport(analyticsScenes::MainMenu, analyticsGameEvents::PlayButtonClicked);
}

void MainMenu::RateBtnUp() {
  engine::Services& s = engine().services();
  s.open_url(s.store_web_details_address + s.store_identifier);
}

void MainMenu::FunBtnUp() {
  engine::Services& s = engine().services();
  s.open_url(s.developer_page_address);
}

void MainMenu::choose_vehicle(int bus) {
  // car1 passes 1 here, not the 0 that Play sends for the same vehicle, so CartPaint would paint
  // it with colors[0].
  GameManager::Instance().bus_Number = bus;
  engine().prefs().set_int(kChosenCart, bus);
  engine().load_scene(1);
}

void MainMenu::car1() { choose_vehicle(1); }
void MainMenu::car2() { choose_vehicle(2); }
void MainMenu::car3() { choose_vehicle(3); }
void MainMenu::car4() { choose_vehicle(4); }

void MainMenu::rightArrow() {
  // At 4 the step to 5 is undone and the row stays put, which keeps the number and the position
  // together.
  if (++truck_num > 4) {
    truck_num = 4;
    return;
  }
  engine::GameObject& row = find("Experiment");
  // The row moves left under a fixed view, so the next vehicle comes to the place of the last.
  engine::tween::move_to(row, {.x = row.position().x - kShowcaseStep, .time = 0.2f, .ease = engine::Ease::OutElastic});
}

void MainMenu::leftArrow() {
  // The lower end works alike: from 1 the number falls to 0, is set back to 1, and the row does
  // not move.
  if (--truck_num < 1) {
    truck_num = 1;
    return;
  }
  engine::GameObject& row = find("Experiment");
  engine::tween::move_to(row, {.x = row.position().x + kShowcaseStep, .time = 0.2f, .ease = engine::Ease::OutElastic});
}

void MainMenu::quit_Yes() {
  engine().services().quit();
  AnalyticsReporter::EventReport(analyticsScenes::MainMenu, analyticsGameEvents::QuitedGame);
}

void MainMenu::quit_No() {
  engine::tween::scale_to(find("Quitpanel"), {.x = 0, .y = 0, .time = 0.5f, .ease = engine::Ease::OutElastic});
  set_menu_panel(true, menuPanel.size());
}

// Opens the same panel as the first opening but leaves the time scale alone.
void MainMenu::policy() {
  buttonClick();
  engine::must(PolicyPanel, "PolicyPanel").set_active(true);
  entry(quit_Panel, 2, "quit_Panel entry 2").set_active(false);
  entry(quit_Panel, 3, "quit_Panel entry 3").set_active(false);
  set_menu_panel(false, menuPanel.size());
}

// Closes the privacy panel for both ways in. Setting the scale to 1 ends the pause from the first
// opening; after policy(), which does not pause, it is simply repeated.
void MainMenu::accept() {
  buttonClick();
  engine::must(PolicyPanel, "PolicyPanel").set_active(false);
  entry(quit_Panel, 2, "quit_Panel entry 2").set_active(true);
  entry(quit_Panel, 3, "quit_Panel entry 3").set_active(true);
  engine().time().time_scale = 1;
  set_menu_panel(true, menuPanel.size());
}

// Following the link also dismisses the panel, with the same restoring steps as accept, so a first
// opening is not left with time stopped.
void MainMenu::visitweb() {
  buttonClick();
  entry(quit_Panel, 2, "quit_Panel entry 2").set_active(true);
  entry(quit_Panel, 3, "quit_Panel entry 3").set_active(true);
  engine::Services& s = engine().services();
  s.open_url(s.privacy_policy_address);
  engine::must(PolicyPanel, "PolicyPanel").set_active(false);
  engine().time().time_scale = 1;
  set_menu_panel(true, menuPanel.size());
}

void MainMenu::setting() {
  // Without a sound manager there is no panel to open, and a hidden menu would be left blank.
  SoundsManager* sounds = SoundsManager::instance;
  if (!sounds) return;
  entry(quit_Panel, 2, "quit_Panel entry 2").set_active(false);
  entry(quit_Panel, 3, "quit_Panel entry 3").set_active(false);
  sounds->SettingsPanel();
  sounds->Play_Sound(SoundsLocation::ButtonSound);
  // current_Screen is still 1 here, so it is the Settings check in update that holds the back key
  // off while that panel is open.
  set_menu_panel(false, menuPanel.size());
}
