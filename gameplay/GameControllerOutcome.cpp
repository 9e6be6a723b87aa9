// GameController: the game-over and completion dialogs, the level-finish cut-scenes and the
// small operations beside them.
#include "gameplay/GameController.hpp"

#include <array>
#include <string>
#include <utility>

#include "frontend/LevelProgress.hpp"
#include "frontend/SoundsManager.hpp"
#include "gameplay/GameControllerParts.hpp"
#include "gameplay/GameManager.hpp"
#include "monetisation/AnalyticsReporter.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "monetisation/ReportEvents.hpp"
#include "platform/animation.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/render.hpp"
#include "platform/rigidbody.hpp"
#include "platform/services.hpp"
#include "platform/target_markers.hpp"
#include "platform/text_label.hpp"
#include "platform/tween.hpp"
#include "triggers/ArrowHandler.hpp"
#include "triggers/CapsuleManController1.hpp"
#include "triggers/gamewin.hpp"
#include "triggers/stoponcolider.hpp"

using engine::GameObject;
using engine::must;
using engine::Ease;
using namespace gamecontroller;

namespace {

// Level-finish cut-scene, levels 1 to 10 (ShowAnimation and DialogTimer).
struct CutScene {
  int marker;              // hidden at the start; -1 for none
  const char* log;         // nullptr for none
  int camera;              // cut-scene camera shown
  GameObject* GameController::*prop;  // nullptr for none
  bool timeScaleOne;
  const char* animation;   // object whose default clip plays
  double wait;             // seconds
  int cameraAfter;         // cut-scene camera hidden after the wait
  bool suvAfter;           // "Model_Cars_SUV" made non-kinematic after the wait
  bool dialogAfter;        // levels 5 and 10 end without the dialog unless the state's check is set
};

// The row for a level sits at index level - 1, so the order is the level order; ShowAnimation
// reads the first half of a row and DialogTimerRoutine the rest. The camera shown and the camera
// hidden after the wait may differ. Level 4 shows camera 1, waits 6 seconds and hides camera 5;
// camera 1 itself goes when the completion dialog reads its own row in kCompletions. Levels 1 to 3
// work the same way, so change the two tables together.
const std::array<CutScene, 10> kCutScenes = {{
    {0, "666", 1, &GameController::truck, false, "Milk Animation", 4, 2, false, true},
    {-1, nullptr, 1, &GameController::truck1, true, "PumpAnim", 4, 3, false, true},
    {-1, nullptr, 2, &GameController::truck2, true, "Passenger Walking Animation", 4, 4, false,
     true},
    {1, "ssss", 1, &GameController::truck3, false, "PumpAnim", 6, 5, false, true},
    {-1, "************************************", 7, &GameController::truck4, false,
     "Milk Animation", 4, 7, true, false},
    {2, "Level 6 Animation", 2, nullptr, true, "Passenger Walking Animation", 4, 2, false, true},
    {3, nullptr, 5, &GameController::truck4, true, "Passenger Walking Animation", 4, 5, true,
     true},
    {-1, nullptr, 6, &GameController::truck3, true, "Passenger Walking Animation", 4, 6, true,
     true},
    {-1, nullptr, 4, &GameController::truck4, true, "Passenger Walking Animation", 4, 4, true,
     true},
    {-1, nullptr, 5, &GameController::truck3, true, "Milk Animation", 4, 5, false, false},
}};

// Completion dialog, levels 1 to 10.
struct Completion {
  int camera;             // cut-scene camera hidden; 0 for none
  const char* cart;       // cart whose drive is switched off; nullptr for none
  bool zeroWinSpeed;      // gamewin.speed set to 0
};

// Indexed by level - 1 as well. The carts named for levels 1 to 8 are those cartInPlay gives in
// mission play, so a change to which cart a level uses has to reach this table too. Level 10's
// camera 0 is never passed to cutSceneCamera, because the dialog reads the camera for levels up to
// 9.
constexpr std::array<Completion, 10> kCompletions = {{
    {1, "Horse Cart", true},
    {1, "Horse Cart", true},
    {2, "Horse Cart1", true},
    {1, "Horse Cart", false},
    {5, "Horse Cart1", true},
    {2, "Horse Cart1", false},
    {5, "Horse Cart1", false},
    {6, "Horse Cart1", true},
    {4, nullptr, true},
    {0, nullptr, true},
}};

// Markers hidden by the completion dialog, by level and stage counter.
void hideCompletionMarkers(int level, int stage) {
  auto hide = [](int marker) { engine::TargetMarkers::current().set_hidden(marker, true); };
  // The two tests in a level are independent. In level 7, stage 2 hides marker 17, stages 0 and 7
  // hide marker 22, and stage 4 hides neither.
  switch (level) {
    case 6:
      if (stage < 1 || stage > 5) hide(15);
      break;
    case 7:
      if (stage == 2) hide(17);
      if (stage < 1 || stage > 6) hide(22);
      break;
    case 8:
      if (stage == 6) hide(28);
      break;
    default:
      break;
  }
}

// Moves the dialog to local x 0 in half a second, then runs an operation on callbackTarget. The
// operation is given by name as text, so renaming EnableTimeScale or DisableTimeScale means
// changing the strings the callers pass.
void slideIn(GameObject& dialog, GameObject& callbackTarget, std::string_view callback) {
  engine::tween::move_to(dialog, {.x = 0.0f,
                                  .time = 0.5f,
                                  .ease = Ease::OutQuad,
                                  .local = true,
                                  .on_complete = callback,
                                  .on_complete_target = &callbackTarget});
}

void setPlayerName(GameController& self) {
  std::string name = self.engine().prefs().get_string("USER_NAME");
  // A player who never gave a name still finds a row of their own.
  if (name.empty()) name = "You";
  self.find("1").require<engine::TextLabel>().text = name;
}

}  // namespace

// Works in two parts. The first, down to the test of won, takes the controls away and stops the
// carts even when the level is already won; the second records the failure, reports it and brings
// the dialog in. A win therefore stays a win when a crash or time-out follows it.
void GameController::ShowGameOverDialog() {
  GameManager& gm = GameManager::Instance();
  // A level fails once: a further crash, volume or time-out brings nothing in again.
  if (outcome_ == Outcome::GameOver) return;
  // Whatever its name suggests, a set gameover flag counts here as a level already won. This is
  // worked out before outcome_ changes below.
  const bool won = gameover || outcome_ == Outcome::Completed;
  engine().services().multi_touch = false;
  show(canvas, "canvas", false);
  // A won race arrives here with gamecomplete set, and must not get the failure sound.
  if (!gm.gamecomplete && !won && SoundsManager::instance) {
    SoundsManager::instance->Play_Sound(SoundsLocation::LevelFail);
  }
  // Scaled to nothing as well as hidden further down: the return for a won level comes before
  // those show calls, so on that path the zero scale is all this method does to the four drive
  // buttons.
  for (auto [o, what] : {std::pair{WatchVideoBtn, "WatchVideoBtn"}, std::pair{speed, "speed"},
                         std::pair{brake, "brake"}, std::pair{left, "left"},
                         std::pair{right, "right"}, std::pair{healthbar, "healthbar"}}) {
    must(o, what).set_local_scale({0, 0, 0});
  }
  show(cambtn, "cambtn", false);
  // check starts at 1, so "Horse Cart" is stopped here the first time through. In a level driven
  // with "Horse Cart1" the call after this block stops that cart, and both end up switched off.
  if (check == 1) {
    find("Horse Cart").require<CapsuleManController1>().set_enabled(false);
    check = 0;
  }
  // The cart in play stops too, so that it cannot roll on into a checkpoint.
  setDriveInPlay(false);
  setRenderer(find("TimerText"), false);
  setRenderer(find("TimerBg"), false);
  show(healthbar, "healthbar", false);
  setPlayerName(*this);
  setCamera(UiCamera, "UiCamera", false);
  // Consumed before the return for a won level, so a crash after the win does not leave this
  // static flag set for a later level.
  if (stoponcolider::crashed == 1) {
    engine().log().info("Crashed");
    show(crashes, "crashes", false);
    stoponcolider::crashed = 0;
  }
  if (won) {
    engine().log().info("4444");
    show(gameoverdialog, "gameoverdialog", false);
    return;
  }
  // From here levelEnded() is true, which makes a late DisableDialog or ShowLevelCompleteDialog
  // return at once instead of restarting the clock or awarding the level.
  outcome_ = Outcome::GameOver;
  gameend = true;
  pauseGivesWay();
  // The race's result board comes here too, for a race won.
  report(gm.gamecomplete ? &ReportEvents::LevelCleared : &ReportEvents::Levelfailed);
  GameObject& pause = find("PauseBtn");
  pause.require<engine::Button>().set_enabled(false);
  setRenderer(pause, false);
  show(speed, "speed", false);
  show(brake, "brake", false);
  show(left, "left", false);
  show(right, "right", false);
  AdsDelay();
  // The slide ends in DisableTimeScale, which sets the time scale to 1: the game runs on behind
  // this dialog, whereas the completion dialog freezes it. That is why the carts had to be stopped
  // above.
  slideIn(find("GameOverDialog"), game_object(), "DisableTimeScale");
  engine().log().info("Completed Level --> ", std::to_string(gm.i_CurrentLevel));
}

void GameController::AdsDelay() { engine().start_routine(*this, AdsDelayRoutine()); }

engine::Routine GameController::AdsDelayRoutine() {
  co_await engine::wait_seconds(0.5);
  // Tested after the wait, when the ad is due. Without an ad network there is neither an ad nor an
  // ad event.
  if (MobAdsNetwork::instance) {
    MobAdsNetwork::instance->ShowInterstitial();
    AnalyticsReporter::EventReportAds(
        analyticsScenes::GamePlay, analyticsAdsEvents::Interstitial,
        GameManager::Instance().gamecomplete ? "Level Completed" : "Level Failed");
  }
}

void GameController::ShowLevelCompleteDialog() {
  GameManager& gm = GameManager::Instance();
  // A failed level is not won afterwards, and a won one is won once.
  if (levelEnded()) return;
  outcome_ = Outcome::Completed;
  pauseGivesWay();
  // Before the dialog is built, so that a missing dialog part further on cannot cost the player the next level.
  LevelProgress::LevelWon(engine().prefs(), gm.i_CurrentLevel);
  // Time left is kept in whole seconds, the fraction being cut off: 1 minute and 25.7 seconds
  // gives 1 * 60 + 25 = 85.
  LevelProgress::KeepBestTimeLeft(engine().prefs(), gm.i_CurrentLevel,
                                  static_cast<int>(gm.f_Munites) * 60 + static_cast<int>(gm.f_Seconds));
  report(&ReportEvents::LevelCleared);
  show(speed, "speed", false);
  show(brake, "brake", false);
  show(left, "left", false);
  show(right, "right", false);
  // Time runs while the dialog slides in, even if a pause had stopped it; EnableTimeScale sets it
  // to 0 when the slide ends.
  engine().time().time_scale = 1;
  setPlayerName(*this);
  setCamera(UiCamera, "UiCamera", false);
  show(cambtn, "cambtn", false);
  const int level = gm.i_CurrentLevel;
  // Null for a level outside 1 to 10. Such a level still gets its dialog and has gamewin::speed
  // set to 0, but no cut-scene camera or cart is touched.
  const Completion* row =
      level >= 1 && level <= 10 ? &kCompletions[static_cast<std::size_t>(level - 1)] : nullptr;
  // Level 10 is left out because its row has no camera to hide, and DialogTimerRoutine shows the
  // main camera again itself.
  if (row && level <= 9) {
    show(cutSceneCamera(row->camera), "cut-scene camera", false);
    show(gm.go_MainCamera, "go_MainCamera");
  }
  show(gm.go_FlatCamera, "go_FlatCamera");
  if (level == 3) show(scak, "scak", false);
  if (level == 4) engine().log().info("4");
  if (row && row->cart) find(row->cart).require<CapsuleManController1>().set_enabled(false);
  hideCompletionMarkers(level, gm.i);
  setRenderer(find("PauseBtn"), false);
  setRenderer(find("TimerText"), false);
  setRenderer(find("TimerBg"), false);
  if (!row || row->zeroWinSpeed) gamewin::speed = 0;
  const char* dialog = "LevelCompleteDialog";
  if (level == 8) {
    dialog = "GameCompleteDialog";
  } else {
    if (levelcomplet) {
      engine().log().info("111");
      show(levelcomplete, "levelcomplete", false);
    }
    // Looked up with try_find because the object may be absent; the dialog must still come in
    // then.
    if (GameObject* rate = try_find("RateUs")) {
      engine().log().info("Rate Us Active");
      rate->set_active(false);
    }
  }
  slideIn(find(dialog), game_object(), "EnableTimeScale");
}

// Swaps the main camera for the cut-scene camera, starts the clip and leaves the rest to
// DialogTimer, which ends the cut-scene after the row's wait.
void GameController::ShowAnimation() {
  GameManager& gm = GameManager::Instance();
  show(gm.go_FlatCamera, "go_FlatCamera", false);
  // Vehicles 1 and 2 share Playerz[0], and 3 and 4 share Playerz[1], the same pairing carControl
  // uses. Any other number has no arrow to switch off.
  if (gm.bus_Number == 1 || gm.bus_Number == 2) {
    must(Playerz.empty() ? nullptr : Playerz[0], "Playerz entry").require<ArrowHandler>().set_enabled(false);
  } else if (gm.bus_Number == 3 || gm.bus_Number == 4) {
    must(Playerz.size() > 1 ? Playerz[1] : nullptr, "Playerz entry").require<ArrowHandler>().set_enabled(false);
  }
  const int level = gm.i_CurrentLevel;
  if (level < 1 || level > 10) return;
  const CutScene& row = kCutScenes[static_cast<std::size_t>(level - 1)];
  if (row.marker >= 0) engine::TargetMarkers::current().set_hidden(row.marker, true);
  if (row.log) engine().log().info(row.log);
  show(cutSceneCamera(row.camera), "cut-scene camera");
  // The table holds a pointer to a member, not an object, so the prop is read from this
  // controller's field at the time of the call.
  if (row.prop) show(this->*row.prop, "prop");
  show(gm.go_MainCamera, "go_MainCamera", false);
  if (row.timeScaleOne) engine().time().time_scale = 1;
  find(row.animation).require<engine::Animation>().play();
  DialogTimer();
}

void GameController::DialogTimer() { engine().start_routine(*this, DialogTimerRoutine()); }

engine::Routine GameController::DialogTimerRoutine() {
  GameManager& gm = GameManager::Instance();
  const int level = gm.i_CurrentLevel;
  if (level < 1 || level > 10) co_return;
  // The row lives in a static table, so the reference stays valid across the wait below.
  const CutScene& row = kCutScenes[static_cast<std::size_t>(level - 1)];
  co_await engine::wait_seconds(row.wait);
  show(cutSceneCamera(row.cameraAfter), "cut-scene camera", false);
  // A kinematic body ignores forces; from here physics moves the car again.
  if (row.suvAfter) find("Model_Cars_SUV").require<engine::Rigidbody>().is_kinematic = false;
  if (level == 10) {
    show(gm.go_MainCamera, "go_MainCamera");
    show(truck4, "truck4", false);
    must(Playerz.empty() ? nullptr : Playerz[0], "Playerz entry").require<ArrowHandler>().set_enabled(true);
  }
  if (row.dialogAfter) {
    // If the level failed during the wait, the guard at the top of ShowLevelCompleteDialog drops
    // this call.
    ShowLevelCompleteDialog();
  } else if (level == 5) {
    // Nothing sets the state's check, so this cut-scene ends without the dialog.
    if (gm.check) {
      gm.check = false;
      ShowLevelCompleteDialog();
    }
  } else if (level == 10) {
    engine().log().info("gggg");
    // This is the check of GameManager, not the controller's own field of the same name. Unlike
    // level 5, level 10 does not clear it.
    if (gm.check) ShowLevelCompleteDialog();
  }
}

void GameController::Second_Animation() {
  engine().start_routine(*this, Second_AnimationRoutine());
}

engine::Routine GameController::Second_AnimationRoutine() {
  GameObject& prop = must(policeAnimation, "policeAnimation");
  prop.set_active(true);
  prop.require<engine::Animation>().play();
  // The prop is hidden after one second whatever the length of its clip, so a longer clip is cut
  // short.
  co_await engine::wait_seconds(1.0);
  prop.set_active(false);
}

// Freezes the game, the reverse of what the name suggests; the completion dialog's slide calls it
// on arrival.
void GameController::EnableTimeScale() { engine().time().time_scale = 0; }

// Lets the game run at normal speed; the game-over dialog's slide calls it on arrival.
void GameController::DisableTimeScale() { engine().time().time_scale = 1; }

void GameController::FreeLevelUp() {
  // Outside mode 1 cartInPlay answers "Horse Cart" whatever the level number.
  GameManager::Instance().i_GameMode = 2;
  // Left like replay and next: the dialog that offers it has frozen the game.
  resetOnLeaving(*this);
  engine().time().time_scale = 1;
  engine().load_scene(2);
}

void GameController::rateus() {
  engine::Services& s = engine().services();
  // The two parts are joined with nothing between them, so the address must already end where the
  // identifier begins.
  s.open_url(s.store_details_address + s.store_identifier);
}
