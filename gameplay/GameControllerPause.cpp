// GameController: pause, resume and leaving a level.
#include "gameplay/GameController.hpp"

#include <array>
#include <string>

#include "frontend/SoundsManager.hpp"
#include "gameplay/GameControllerParts.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/TimeHandler.hpp"
#include "monetisation/AnalyticsReporter.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/animation.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/rigidbody.hpp"
#include "platform/services.hpp"
#include "platform/target_markers.hpp"
#include "platform/tween.hpp"
#include "triggers/CapsuleManController1.hpp"
#include "triggers/game3.hpp"
#include "triggers/stoponcolider.hpp"

using engine::GameObject;
using engine::must;
using engine::Ease;
using namespace gamecontroller;

namespace {

// Per level: the cart whose drive pause switches off, and the target marker of the current
// stage that pause hides and resume shows again.
struct PauseRow {
  const char* cart;   // nullptr for none
  int firstMarker;    // marker of stage 1; -1 for none
  int stages;         // stages with a marker of their own; any other value takes the next one
  bool hideOnPause;   // false: only resume touches the marker
  int stageWithout;   // a stage whose resume shows no marker; 0 for none
};

constexpr std::array<PauseRow, 10> kPauseRows = {{
    {"Horse Cart", -1, 0, false, 0},
    {"Horse Cart", -1, 0, false, 0},
    {"Horse Cart1", -1, 0, false, 0},
    {"Horse Cart", 3, 2, false, 1},
    {"Horse Cart1", 6, 3, true, 0},
    {"Horse Cart1", 10, 5, true, 0},
    {"Horse Cart1", 16, 6, true, 0},
    {"Horse Cart1", 23, 7, true, 0},
    {nullptr, -1, 0, false, 0},
    {nullptr, -1, 0, false, 0},
}};

const PauseRow* pauseRow(int level) {
  return level >= 1 && level <= 10 ? &kPauseRows[static_cast<std::size_t>(level - 1)] : nullptr;
}

int stageMarker(const PauseRow& row, int stage) {
  if (row.firstMarker < 0) return -1;
  return stage >= 1 && stage <= row.stages ? row.firstMarker + stage - 1
                                           : row.firstMarker + row.stages;
}

void setDrive(const PauseRow& row, GameController& self, bool enabled) {
  if (!row.cart) return;
  // Free drive drives "Horse Cart" whatever level was chosen last.
  const char* cart = GameManager::Instance().i_GameMode == 1 ? row.cart : "Horse Cart";
  self.find(cart).require<CapsuleManController1>().set_enabled(enabled);
}

void playCue(SoundsLocation cue) {
  if (SoundsManager::instance) SoundsManager::instance->Play_Sound(cue);
}

void slideX(GameObject& dialog, float x, GameObject* callbackTarget = nullptr,
            std::string_view callback = {}) {
  engine::tween::move_to(dialog, {.x = x,
                                  .time = 0.5f,
                                  .ease = Ease::OutQuad,
                                  .local = true,
                                  .on_complete = callback,
                                  .on_complete_target = callbackTarget});
}

engine::Routine loadingDelay(GameController& self) {
  co_await engine::wait_seconds(2.0);
  if (MobAdsNetwork::instance) {
    MobAdsNetwork::instance->ShowInterstitial();
    AnalyticsReporter::EventReportAds(analyticsScenes::LevelsSelection,
                                      analyticsAdsEvents::Interstitial, "Loading");
  }
  co_await engine::wait_seconds(2.0);
  self.engine().load_scene(0);
}

}  // namespace

// The state that outlives the scene goes back to a level's start before leaving it.
void gamecontroller::resetOnLeaving(GameController& self) {
  GameManager& gm = GameManager::Instance();
  GameController::gameover = false;
  GameController::levelcomplet = false;
  gm.b_IsDialogOpened = false;
  gm.second = false;
  gm.thrid = false;
  gm.gamecomplete = false;
  gm.horseSpeed = 1.0f;
  gm.f_Second = 3.0f;
  TimeHandler::time = 3;
  game3::i = 0;
  game3::place = 0;
  CapsuleManController1::move1 = false;
  CapsuleManController1::check = false;
  if (stoponcolider::crashed == 0) show(self.crashes, "crashes");
  GameObject& cart = self.find("Horse Cart");
  cart.require<engine::Animation>().set_enabled(false);
  cart.require<engine::Rigidbody>().is_kinematic = true;
}

void GameController::PauseBtnUp() {
  GameManager& gm = GameManager::Instance();
  playCue(SoundsLocation::Pause);
  show(healthbar, "healthbar", false);
  show(speed, "speed", false);
  show(brake, "brake", false);
  show(left, "left", false);
  show(right, "right", false);
  show(canvas, "canvas", false);
  if (gm.i_CurrentLevel == 1) engine().log().info("pause");
  setRenderer(find("TimerText"), false);
  // Through the catalogue, not by name: free drive hides the clock background.
  setRenderer(must(gm.go_Timer, "go_Timer"), false);
  gm.b_IsDialogOpened = true;
  if (const PauseRow* row = pauseRow(gm.i_CurrentLevel)) {
    setDrive(*row, *this, false);
    const int marker = row->hideOnPause ? stageMarker(*row, gm.i) : -1;
    if (marker >= 0) engine::TargetMarkers::current().set_hidden(marker, true);
  }
  setCamera(UiCamera, "UiCamera", false);
  setRenderer(find("PauseBtn"), false);
  show(cambtn, "cambtn", false);
  // The game freezes once the dialog is in place.
  slideX(find("PauseDialog"), 0.0f, &game_object(), "EnableTimeScale");
  show(PauseDialog, "PauseDialog");
}

void GameController::ResumeBtnUp() {
  GameManager& gm = GameManager::Instance();
  playCue(SoundsLocation::Resume);
  show(speed, "speed");
  show(healthbar, "healthbar");
  show(brake, "brake");
  show(left, "left");
  show(right, "right");
  // Free drive has no clock to show again.
  if (gm.i_GameMode == 1) setRenderer(find("TimerText"), true);
  setRenderer(must(gm.go_Timer, "go_Timer"), true);
  if (const PauseRow* row = pauseRow(gm.i_CurrentLevel)) {
    // Only a running level gets its cart back: not before the start, not after the end.
    if (started_ && !levelEnded()) setDrive(*row, *this, true);
    const bool without = row->stageWithout != 0 && gm.i == row->stageWithout;
    const int marker = without ? -1 : stageMarker(*row, gm.i);
    if (marker >= 0) engine::TargetMarkers::current().set_hidden(marker, false);
  }
  gm.b_IsDialogOpened = false;
  camController();
  setRenderer(find("PauseBtn"), true);
  // The camera button comes back with the other controls (a level that has ended keeps it hidden).
  if (!levelEnded()) show(cambtn, "cambtn");
  // Replaces a pause slide still under way, so its callback never freezes the game.
  slideX(find("PauseDialog"), 10.0f);
  show(PauseDialog, "PauseDialog", false);
  // A panel of the rewarded offer still up (a late reward) goes on holding the game.
  if (!offerPanelUp()) engine().time().time_scale = 1;
}

void GameController::pauseGivesWay() {
  if (!PauseDialog || !PauseDialog->active_self()) return;
  // The level has ended under a pause still sliding in: the outcome dialog takes the screen
  // and the time scale, and the pause slide's freeze never comes.
  slideX(find("PauseDialog"), 10.0f);
  show(PauseDialog, "PauseDialog", false);
  GameManager::Instance().b_IsDialogOpened = false;
}

void GameController::ReplayBtnUp() {
  playCue(SoundsLocation::Resume);
  playCue(SoundsLocation::GamePlayMusic);
  setCamera(UiCamera, "UiCamera", false);
  resetOnLeaving(*this);
  engine().load_scene(2);
  engine().time().time_scale = 1;
}

void GameController::NextLevelBtnUp() {
  // A won race offers Next on its result board, the game-over dialog: that board slides away,
  // not the completion dialog waiting off screen, which would sweep across it.
  const bool raceBoard = outcome_ == Outcome::GameOver && GameManager::Instance().gamecomplete;
  slideX(find(raceBoard ? "GameOverDialog" : "LevelCompleteDialog"), -8.0f, &game_object(),
         "NextBtnActive");
  engine().time().time_scale = 1;  // the completion dialog froze the game; the slide needs time
}

void GameController::NextBtnActive() {
  GameManager::Instance().i_GameMode = 1;  // the next level is a level, not free drive
  setCamera(UiCamera, "UiCamera", false);
  resetOnLeaving(*this);
  engine().load_scene(2);
}

void GameController::MenuBtnUp() {
  playCue(SoundsLocation::Resume);
  playCue(SoundsLocation::MainMenu);
  resetOnLeaving(*this);
  engine().time().time_scale = 1;  // so a frozen dialog does not hold the loading routine
  show(Loading, "Loading");
  const bool online = engine().services().network_reachable();
  show(LoadingAdText, "LoadingAdText", online);
  show(LoadingText, "LoadingText", !online);
  LoadingDelay();
}

void GameController::LoadingDelay() { engine().start_routine(*this, loadingDelay(*this)); }
