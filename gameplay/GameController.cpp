/*
 * Connects the game controller to the engine, to event reporting and to the record of why a run
 * failed. One part publishes the component's fields and callable methods by name, another forwards
 * a level event to the reporter with the current level number filled in. The failure record lives
 * in class-wide variables: the first cause noted while the level is still running is kept,
 * together with a readable form of the name of the object involved. That form is worked out from
 * the object's name alone, with no other state.
 */
#include "gameplay/GameController.hpp"

#include <cctype>

#include "gameplay/GameManager.hpp"
#include "monetisation/ReportEvents.hpp"
#include "platform/game_object.hpp"
#include "platform/registry.hpp"

// One copy serves the whole class, so these values outlive any single controller. Loading a scene
// does not by itself put them back, and a new run needs them reset explicitly.
bool GameController::down1 = false;
int GameController::failure = 0;
std::string GameController::failedOn;
bool GameController::gameend = false;
bool GameController::gameover = false;
bool GameController::levelcomplet = false;

void GameController::describe(engine::Fields<GameController>& f) {
  f.field("check", &GameController::check)
      .field("andHandBrake", &GameController::andHandBrake)
      .field("ontime", &GameController::ontime)
      .field("canvas", &GameController::canvas)
      .field("meter", &GameController::meter)
      .field("bullcart", &GameController::bullcart)
      .field("bullcart1", &GameController::bullcart1)
      .field("crop", &GameController::crop)
      .field("guiWidth", &GameController::guiWidth)
      .field("isChecked", &GameController::isChecked)
      .field("Playerz", &GameController::Playerz)
      .field("levelCars", &GameController::levelCars)
      .field("UiCamera", &GameController::UiCamera)
      .field("truck", &GameController::truck)
      .field("truck1", &GameController::truck1)
      .field("truck2", &GameController::truck2)
      .field("truck3", &GameController::truck3)
      .field("truck4", &GameController::truck4)
      .field("truck5", &GameController::truck5)
      .field("truck6", &GameController::truck6)
      .field("policeAnimation", &GameController::policeAnimation)
      .field("cambtn", &GameController::cambtn)
      .field("van", &GameController::van)
      .field("van1", &GameController::van1)
      .field("chec", &GameController::chec)
      .field("healthbar", &GameController::healthbar)
      .field("crashes", &GameController::crashes)
      .field("cart", &GameController::cart)
      .field("cart1", &GameController::cart1)
      .field("gameoverdialog", &GameController::gameoverdialog)
      .field("levelcomplete", &GameController::levelcomplete)
      .field("speed", &GameController::speed)
      .field("brake", &GameController::brake)
      .field("left", &GameController::left)
      .field("right", &GameController::right)
      .field("scak", &GameController::scak)
      .field("scak1", &GameController::scak1)
      .field("Loading", &GameController::Loading)
      .field("LoadingAdText", &GameController::LoadingAdText)
      .field("LoadingText", &GameController::LoadingText)
      .field("PauseDialog", &GameController::PauseDialog)
      .field("PauseButton", &GameController::PauseButton)
      .field("CheckInternet", &GameController::CheckInternet)
      .field("PermissionForAd", &GameController::PermissionForAd)
      .field("youAreRewarded", &GameController::youAreRewarded)
      .field("WatchVideoBtn", &GameController::WatchVideoBtn)
      .field("IsRewardedBtn", &GameController::IsRewardedBtn)
      .field("freeDriveObjects", &GameController::freeDriveObjects)
      .field("reports", &GameController::reports);
}

// Takes a pointer to a member function, so one path serves every ReportEvents method that has no
// arguments and returns nothing. LevelClicked, which takes an int, does not fit.
void GameController::report(void (ReportEvents::*event)()) {
  if (!reports) return;  // a scene that reports nothing
  // A reference comes back, so there is no null case from here on: an object set in reports has to
  // carry a ReportEvents.
  ReportEvents& r = reports->require<ReportEvents>();
  // Set before the event runs, so the event sees the level being played. After level 3 is picked
  // in the selection scene, levelNo is 3 here.
  r.levelNo = GameManager::Instance().i_CurrentLevel;
  (r.*event)();
}

engine::OperationTable GameController::operations() const {
  // Static, so the array still exists after the return for a table that refers to it.
  static constexpr engine::Operation ops[] = {
      ENGINE_OP(GameController, GetLevels),
      ENGINE_OP(GameController, SetLevels),
      ENGINE_OP(GameController, OnStartLevel),
      ENGINE_OP(GameController, carControl),
      ENGINE_OP(GameController, controlSetting),
      ENGINE_OP(GameController, camController),
      ENGINE_OP(GameController, okbtn),
      ENGINE_OP(GameController, DisableDialog),
      ENGINE_OP(GameController, ShowNewLevelInstructions),
      ENGINE_OP(GameController, hideControls),
      ENGINE_OP(GameController, ShowGameOverDialog),
      ENGINE_OP(GameController, AdsDelay),
      ENGINE_OP(GameController, ShowLevelCompleteDialog),
      ENGINE_OP(GameController, ShowAnimation),
      ENGINE_OP(GameController, DialogTimer),
      ENGINE_OP(GameController, Second_Animation),
      ENGINE_OP(GameController, EnableTimeScale),
      ENGINE_OP(GameController, DisableTimeScale),
      ENGINE_OP(GameController, FreeLevelUp),
      ENGINE_OP(GameController, rateus),
      ENGINE_OP(GameController, PauseBtnUp), ENGINE_OP(GameController, ResumeBtnUp), ENGINE_OP(GameController, ReplayBtnUp), ENGINE_OP(GameController, MenuBtnUp), ENGINE_OP(GameController, NextLevelBtnUp), ENGINE_OP(GameController, NextBtnActive), ENGINE_OP(GameController, LoadingDelay),
      ENGINE_OP(GameController, WatchVideo),
      ENGINE_OP(GameController, WatchVideo_yes),
      ENGINE_OP(GameController, WatchVideo_No),
      ENGINE_OP(GameController, RewardSuccessfull),
      ENGINE_OP(GameController, AdReward),
      ENGINE_OP(GameController, RewardFailed),
      ENGINE_OP(GameController, Ok_CheckInternet),
      ENGINE_OP(GameController, ok_RewardedPannel),
  };
  return ops;
}

void GameController::noteFailure(const engine::Component& asking, Failure cause,
                                 std::string_view what) {
  // The first cause wins. A second failure, or one noted after the level has ended, leaves both
  // the cause and the name as they were.
  if (failure != static_cast<int>(Failure::None) || levelEnded(asking)) return;
  failure = static_cast<int>(cause);
  // Stored as an owned string, so it does not depend on how long the caller's text lives.
  failedOn = spokenName(what);
}

// Turns an object name into lower-case words: "HayCart 12" loses "12" and the space, then becomes
// "hay cart". A name of digits and spaces alone gives an empty string.
std::string GameController::spokenName(std::string_view name) {
  // Only trailing digits and spaces go; digits inside the name stay. The cast matters because
  // isdigit is undefined for negative char values.
  while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == ' '))
    name.remove_suffix(1);
  std::string out;
  for (std::size_t n = 0; n < name.size(); ++n) {
    const auto c = static_cast<unsigned char>(name[n]);
    // A capital starts a word only after a lower-case letter, so "BigUFO" gives "big ufo" and not
    // "big u f o". The n > 0 test must come before name[n - 1] is read.
    const bool wordStart = std::isupper(c) && n > 0 && std::islower(static_cast<unsigned char>(name[n - 1]));
    if (c == '_' || c == ' ' || wordStart) {
      // Adds no space at the start or after another space, so "hay__cart" gets a single one.
      if (!out.empty() && out.back() != ' ') out += ' ';
      // A separator ends here, already replaced by the space; a capital goes on to be added in
      // lower case.
      if (c == '_' || c == ' ') continue;
    }
    out += static_cast<char>(std::tolower(c));
  }
  return out;
}
