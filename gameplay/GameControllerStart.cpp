// GameController: the scene start, the level catalogue, the per-level start and the
// per-frame step.
#include "gameplay/GameController.hpp"

#include <string>

#include "frontend/SoundsManager.hpp"
#include "gameplay/GameControllerParts.hpp"
#include "gameplay/GameManager.hpp"
#include "monetisation/ReportEvents.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"
#include "platform/tween.hpp"
#include "platform/vehicle.hpp"
#include "triggers/game1.hpp"
#include "triggers/game2.hpp"
#include "triggers/game3.hpp"

using engine::GameObject;
using engine::must;
using engine::Ease;
using namespace gamecontroller;

// Brings the gameplay scene to a known state, then branches on i_GameMode: 1 runs the chosen level
// through OnStartLevel, any other value goes to startFreeDrive. The flags on GameManager and the
// static game3::place survive a scene load, so what the last level left in them has to be cleared
// here, before anything below reads them.
void GameController::start() {
  GameManager& gm = GameManager::Instance();
  engine::Services& services = engine().services();
  services.multi_touch = true;
  check = 1;
  gameend = false;
  failure = static_cast<int>(Failure::None);
  failedOn.clear();
  game3::place = 0;
  gm.b_IsDialogOpened = false;
  gm.b_GearBoxFlag1 = false;
  gm.b_GearBoxFlag2 = false;
  gm.b_HeadLightStatus = false;
  gm.i_AcceleratorValue = 0;
  gm.b_IsTimeEnable = false;
  gm.b_IsGameOver = false;
  gm.i = 1;  // every level start begins at its first stage, whatever the last level reached
  // The order matters: GetLevels finds objects by name while they are still active, SetLevels then
  // hides them through the stored slots, and OnStartLevel shows the one group its level needs.
  // Hiding first would leave the slots unfilled.
  GetLevels();
  SetLevels();
  carControl();
  controlSetting();
  engine().time().fixed_delta_time = 0.03f;
  // Half the screen width less 200: a width of 1280 gives 440, and a width under 400 gives a
  // negative value.
  guiWidth = static_cast<float>(services.screen_width / 2 - 200);
  // The driving controls start hidden in both modes; startFreeDrive shows them again at once.
  show(speed, "speed", false);
  show(brake, "brake", false);
  show(left, "left", false);
  show(right, "right", false);
  if (gm.i_GameMode == 1) {
    OnStartLevel();
  } else {
    find("MyArrow").require<engine::VehicleController>().set_enabled(false);
    // Hidden through its slot, which keeps the pointer, so PauseBtnUp and ResumeBtnUp can still
    // reach the inactive object.
    show(gm.go_Timer, "go_Timer", false);
    startFreeDrive();
  }
  if (SoundsManager::instance) SoundsManager::instance->Play_Sound(SoundsLocation::GamePlayMusic);
  // The pause buttons report straight to it, for this level.
  if (reports) reports->require<ReportEvents>().levelNo = gm.i_CurrentLevel;
}

// Free drive has no mission and no clock: the panel goes, and the cart and its buttons are
// the player's at once.
void GameController::startFreeDrive() {
  GameManager& gm = GameManager::Instance();
  show(gm.go_Mission, "go_Mission", false);
  setRenderer(find("TimerText"), false);
  show(speed, "speed");
  show(brake, "brake");
  show(left, "left");
  show(right, "right");
  camController();
  for (GameObject* o : freeDriveObjects) show(o, "freeDriveObjects entry");
  // ResumeBtnUp gives the cart its drive back only when this is set, so without it a pause in free
  // drive would leave the cart dead.
  started_ = true;
  setDriveInPlay(true);
}

// Fills the catalogue on GameManager. A name that is not found raises no complaint here; the slot
// is checked by must at the point of use.
void GameController::GetLevels() {
  GameManager& gm = GameManager::Instance();
  // Only active objects are found, so the catalogue is authored active.
  auto slot = [this](const char* name) { return try_find(name); };
  gm.charCamera = slot("M_Camera");
  gm.go_Level1 = slot("Level1");
  gm.go_Level2 = slot("Level2");
  gm.go_Level3 = slot("Level3");
  gm.go_Level4 = slot("Level4");
  gm.go_Level41 = slot("Level41");
  gm.go_Level42 = slot("Level42");
  gm.go_Level5 = slot("Level5");
  gm.go_Level51 = slot("Level51");
  gm.go_Level52 = slot("Level52");
  gm.go_Level53 = slot("Level53");
  gm.go_Level6 = slot("Level6");
  gm.go_Level61 = slot("Level61");
  gm.go_Level62 = slot("Level62");
  gm.go_Level63 = slot("Level63");
  gm.go_Level64 = slot("Level64");
  gm.go_Level65 = slot("Level65");
  gm.go_Level73 = slot("Level73");
  gm.go_Level7 = slot("Level7");
  gm.go_Level71 = slot("Level71");
  gm.go_Level72 = slot("Level72");
  gm.go_Level74 = slot("Level74");
  gm.go_Level75 = slot("Level75");
  gm.go_Level76 = slot("Level76");
  gm.go_Level8 = slot("Level8");
  gm.go_Level81 = slot("Level81");
  gm.go_Level82 = slot("Level82");
  gm.go_Level83 = slot("Level83");
  gm.go_Level84 = slot("Level84");
  gm.go_Level85 = slot("Level85");
  gm.go_Level86 = slot("Level86");
  gm.go_Level87 = slot("Level87");
  gm.go_SpeedText = slot("BusSpeed");
  gm.go_Mission = slot("CurrentMission");
  gm.go_MissionImage = slot("BgMission");
  gm.go_MainCamera = slot("RigMainCamera");
  gm.go_Level1Camera = slot("CameraLevel1");
  gm.go_Level2Camera = slot("CameraLevel2");
  gm.go_Level3Camera = slot("CameraLevel3");
  gm.go_Level4Camera = slot("CameraLevel4");
  gm.go_Level5Camera = slot("CameraLevel5");
  gm.go_Level6Camera = slot("CameraLevel6");
  gm.go_Level7Camera = slot("CameraLevel7");
  gm.go_FlatCamera = slot("flatCamera");
  gm.go_Timer = slot("TimerBg");
}

// Hides every stage group and cut-scene camera, so a level begins with none showing. From here on
// they must be reached through their slots, since a search by name misses inactive objects.
void GameController::SetLevels() {
  GameManager& gm = GameManager::Instance();
  GameObject* const groups[] = {
      gm.go_Level1,  gm.go_Level2,  gm.go_Level3,  gm.go_Level4,  gm.go_Level41, gm.go_Level42,
      gm.go_Level5,  gm.go_Level51, gm.go_Level52, gm.go_Level53, gm.go_Level6,  gm.go_Level61,
      gm.go_Level62, gm.go_Level63, gm.go_Level64, gm.go_Level65, gm.go_Level73, gm.go_Level7,
      gm.go_Level71, gm.go_Level72, gm.go_Level74, gm.go_Level75, gm.go_Level76, gm.go_Level8,
      gm.go_Level81, gm.go_Level82, gm.go_Level83, gm.go_Level84, gm.go_Level85, gm.go_Level86,
      gm.go_Level87};
  for (GameObject* g : groups) show(g, "stage group", false);
  // 1 to 7 is the whole range cutSceneCamera accepts; it returns null for any other number.
  for (int n = 1; n <= 7; ++n) show(cutSceneCamera(n), "cut-scene camera", false);
}

// Shows the first stage group of the current level and puts the right cart in play. It relies on
// SetLevels having hidden all the groups.
void GameController::OnStartLevel() {
  GameManager& gm = GameManager::Instance();
  engine::Log& log = engine().log();
  const int level = gm.i_CurrentLevel;
  log.info("Current Level --> ", std::to_string(level));
  // The flag lives on GameManager and outlasts the scene, so while it stays set later starts skip
  // this block and keep the time scale they were given, such as the 1 set by ReplayBtnUp.
  if (!gm.stoptime) {
    engine().time().time_scale = 1;
    gm.stoptime = true;
  }
  log.info("Start Level Setting");
  if (level == 8) {
    must(gm.go_MissionImage, "go_MissionImage").require<engine::Sprite>().set_sprite("8");
    GameObject& mission = must(gm.go_Mission, "go_Mission");
    engine::tween::move_to(mission, {.x = 0.0f, .y = 0.0f, .z = 38.97f, .time = 0.5f,
                                     .ease = Ease::OutQuad, .local = true});
    // The panel leaves by itself: after a 15 s delay it slides out in 0.1 s, and DisableDialog is
    // called at about 15.1 s.
    engine::tween::move_to(mission, {.x = -15.0f,
                                     .y = 0.0f,
                                     .z = 38.97f,
                                     .time = 0.1f,
                                     .delay = 15.0f,
                                     .ease = Ease::OutQuad,
                                     .local = true,
                                     .on_complete = "DisableDialog",
                                     .on_complete_target = &game_object()});
  }
  switch (level) {
    case 1:
      log.info("1" + std::to_string(level));
      show(gm.go_Level1, "go_Level1");
      break;
    case 2:
      gameover = false;
      log.info("22");
      show(scak, "scak");
      show(gm.go_Level2, "go_Level2");
      break;
    case 3:
      // These counters are static and resetOnLeaving clears only the one of game3, so a replay
      // would otherwise begin with the old counts.
      game1::i = 0;
      game2::i = 0;
      show(scak1, "scak1", false);
      log.info("33");
      // Levels 3 and 5 to 8 swap cart for cart1, the same set that drivesCart1 names; the two must
      // be kept in step.
      show(cart, "cart", false);
      show(cart1, "cart1");
      show(gm.go_Level3, "go_Level3");
      break;
    case 4:
      log.info("44");
      show(scak, "scak");
      show(gm.go_Level4, "go_Level4");
      break;
    case 5:
    case 6:
    case 7:
    case 8: {
      const std::string digit = std::to_string(level);
      log.info(digit + digit);
      show(cart1, "cart1");
      show(cart, "cart", false);
      // Looked up only after cart1 is shown, because the search by name finds active objects only.
      GameObject& cart1Object = find("Horse Cart1");
      engine::tween::move_to(cart1Object, {.x = -4.44f, .y = 22.15f, .z = 478.9f, .time = 0.5f,
                                           .ease = Ease::OutQuad, .local = true});
      // The rotation is set at once, while the position takes half a second to arrive.
      cart1Object.set_euler_angles({0.0f, 0.0f, -0.6129f});
      GameObject* first[] = {gm.go_Level5, gm.go_Level6, gm.go_Level7, gm.go_Level8};
      // The case labels keep the index within 0 to 3: level 7 gives first[2], which is go_Level7.
      show(first[level - 5], "first stage group");
      break;
    }
    default:
      break;
  }
}

void GameController::update() {
  GameManager& gm = GameManager::Instance();
  // Worked out anew each frame: 0:29 shows the button, 0:30 does not. A reward taken at 0:20 makes
  // the clock 3:20, which hides it until the clock is back under 0:30.
  show(WatchVideoBtn, "WatchVideoBtn",
       gm.b_IsTimeEnable && gm.f_Munites <= 0 && gm.f_Seconds < 30 && !gm.gamecomplete);
  // TimeHandler raises b_IsGameOver when the clock runs out. Clearing both flags makes this run
  // once instead of on every frame, and the clock stays stopped because TimeHandler has also
  // cleared b_IsTimeEnable.
  if (gm.b_IsGameOver && ontime) {
    noteFailure(*this, Failure::Clock);
    ShowGameOverDialog();
    gm.b_IsGameOver = false;
    ontime = false;
  }
}
