#pragma once
// The gameplay controller on "GamePlay": turns the shared gameplay scene into one
// level, hands the controls and cameras to the level's cart, and shows the outcome
// dialogs and cut-scenes.

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/routine.hpp"

namespace engine {
template <class T>
class Fields;
}

class ReportEvents;

class GameController final : public engine::Component {
 public:
  int check = 1;
  bool andHandBrake = false;
  bool ontime = true;
  engine::GameObject* canvas = nullptr;
  engine::GameObject* meter = nullptr;
  engine::GameObject* bullcart = nullptr;
  engine::GameObject* bullcart1 = nullptr;
  engine::GameObject* crop = nullptr;
  float guiWidth = 0.0f;
  bool isChecked = true;
  std::vector<engine::GameObject*> Playerz;
  std::vector<engine::GameObject*> levelCars;
  static bool down1;
  engine::GameObject* UiCamera = nullptr;
  engine::GameObject* truck = nullptr;
  engine::GameObject* truck1 = nullptr;
  engine::GameObject* truck2 = nullptr;
  engine::GameObject* truck3 = nullptr;
  engine::GameObject* truck4 = nullptr;
  engine::GameObject* truck5 = nullptr;
  engine::GameObject* truck6 = nullptr;
  engine::GameObject* policeAnimation = nullptr;
  engine::GameObject* cambtn = nullptr;
  engine::GameObject* van = nullptr;
  engine::GameObject* van1 = nullptr;
  bool chec = false;
  engine::GameObject* healthbar = nullptr;
  engine::GameObject* crashes = nullptr;
  static bool gameend;
  engine::GameObject* cart = nullptr;
  engine::GameObject* cart1 = nullptr;
  static bool gameover;
  static bool levelcomplet;

  /// What ended the level as a failure, for the game-over dialog's reason. Kept from the
  /// first failure to the next scene start, unlike stoponcolider.crashed, which the dialog
  /// consumes.
  enum class Failure : int { None = 0, Clock, Obstacle, Hits, Road, Water, Race };
  static int failure;            ///< a Failure as a number, so the screen can read it
  static std::string failedOn;   ///< what the cart ran into, as a player calls it ("tractor")
  /// Records `cause` (and what caused it) unless this scene's level has already ended or
  /// failed: the first cause is the one the player is told.
  static void noteFailure(const engine::Component& asking, Failure cause,
                          std::string_view what = {});
  /// A scene object's name as a player would say it: "Tractor2" -> "tractor",
  /// "Cement_Truck" -> "cement truck".
  static std::string spokenName(std::string_view name);
  engine::GameObject* gameoverdialog = nullptr;
  engine::GameObject* levelcomplete = nullptr;
  engine::GameObject* speed = nullptr;
  engine::GameObject* brake = nullptr;
  engine::GameObject* left = nullptr;
  engine::GameObject* right = nullptr;
  engine::GameObject* scak = nullptr;
  engine::GameObject* scak1 = nullptr;
  engine::GameObject* Loading = nullptr;
  engine::GameObject* LoadingAdText = nullptr;
  engine::GameObject* LoadingText = nullptr;
  engine::GameObject* PauseDialog = nullptr;
  engine::GameObject* PauseButton = nullptr;
  engine::GameObject* CheckInternet = nullptr;
  engine::GameObject* PermissionForAd = nullptr;
  engine::GameObject* youAreRewarded = nullptr;
  engine::GameObject* WatchVideoBtn = nullptr;
  bool IsRewardedBtn = false;
  // Shown when free drive starts: the farmyard with the farmer on foot and his joystick.
  std::vector<engine::GameObject*> freeDriveObjects;
  // The ReportEvents of the level's analytics (start, win, failure; the pause buttons are
  // bound to it in the scene); none: nothing is reported.
  engine::GameObject* reports = nullptr;

  static void describe(engine::Fields<GameController>& f);
  engine::OperationTable operations() const override;

  void start() override;
  void update() override;

  // Level start.
  void GetLevels();
  void SetLevels();
  void OnStartLevel();

  // Vehicle controls and cameras.
  void carControl();
  void controlSetting();
  void camController();
  void okbtn();
  void DisableDialog();
  void ShowNewLevelInstructions();
  void hideControls();

  // Outcome dialogs. AdsDelay, DialogTimer and Second_Animation start timed routines.
  void ShowGameOverDialog();
  void AdsDelay();
  void ShowLevelCompleteDialog();
  void ShowAnimation();
  void DialogTimer();
  void Second_Animation();
  void EnableTimeScale();
  void DisableTimeScale();
  void FreeLevelUp();
  void rateus();

  // Pause, resume and leaving a level. LoadingDelay starts a timed routine.
  void PauseBtnUp();
  void ResumeBtnUp();
  void ReplayBtnUp();
  void MenuBtnUp();
  void NextLevelBtnUp();
  void NextBtnActive();
  void LoadingDelay();

  // Rewarded-video offer in the clock's last 30 seconds.
  void WatchVideo();
  void WatchVideo_yes();
  void WatchVideo_No();
  void RewardSuccessfull();
  void AdReward();
  void RewardFailed();
  void Ok_CheckInternet();
  void ok_RewardedPannel();

  /// The clock a level starts with (levels 1 to 10); false for any other level.
  static bool timeLimit(int level, float& minutes, float& seconds);

  /// The cart the player drives in this level: "Horse Cart1" in levels 3 and 5 to 8 of
  /// mission play, "Horse Cart" otherwise.
  static const char* cartInPlay();
  /// The level has ended: its completion dialog or its game-over dialog has come.
  bool levelEnded() const { return outcome_ != Outcome::None; }
  /// True when the scene's controller on "GamePlay" says its level has ended; false when
  /// there is no controller to ask.
  static bool levelEnded(const engine::Component& asking);

 private:
  // A level ends once, won or not: a later request for either dialog changes nothing.
  enum class Outcome : unsigned char { None, Completed, GameOver };
  Outcome outcome_ = Outcome::None;
  // The level start has handed the cart and the clock to the player (once per scene).
  bool started_ = false;

  void setDriveInPlay(bool enabled);
  /// Sends one of the level's analytics events, for the level in play.
  void report(void (ReportEvents::*event)());
  // The rewarded offer's panels freeze the game while one is up, unless the pause dialog or
  // an ended level's dialog owns the time scale.
  bool offerPanelUp() const;
  bool timeHeldElsewhere() const;
  void holdTime();
  void resumeAfterOffer();
  /// An outcome dialog coming in closes the pause dialog, if it is up.
  void pauseGivesWay();
  void startFreeDrive();

  engine::Routine AdsDelayRoutine();
  engine::Routine DialogTimerRoutine();
  engine::Routine Second_AnimationRoutine();
  void handOverToCart1();
  // The level this scene completed has been counted: a second Next before the load is not.
  bool levelAdvanced_ = false;
};
