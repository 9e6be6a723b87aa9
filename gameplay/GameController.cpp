#include "gameplay/GameController.hpp"

#include <array>
#include <string>
#include <utility>

#include "frontend/SoundsManager.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/TimeHandler.hpp"
#include "monetisation/AnalyticsReporter.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/animation.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/render.hpp"
#include "platform/rigidbody.hpp"
#include "platform/services.hpp"
#include "platform/target_markers.hpp"
#include "platform/text_label.hpp"
#include "platform/tween.hpp"
#include "platform/vehicle.hpp"
#include "triggers/ArrowHandler.hpp"
#include "triggers/CapsuleManController1.hpp"
#include "triggers/game1.hpp"
#include "triggers/game2.hpp"
#include "triggers/game3.hpp"
#include "triggers/gamewin.hpp"
#include "triggers/stoponcolider.hpp"

using engine::GameObject;
using engine::must;
using engine::Ease;

bool GameController::down1 = false;
bool GameController::gameend = false;
bool GameController::gameover = false;
bool GameController::levelcomplet = false;

namespace {

struct TimeLimit {
  float minutes;
  float seconds;
};

// Time limits of levels 1 to 10.
constexpr std::array<TimeLimit, 10> kTimeLimits = {{
    {1, 10}, {2, 30}, {2, 15}, {2, 10}, {1, 30}, {2, 5}, {2, 15}, {2, 15}, {0, 25}, {1, 25}}};

bool drivesCart1(int level) {
  return level == 3 || level == 5 || level == 6 || level == 7 || level == 8;
}

void show(GameObject* o, const char* what, bool visible = true) {
  must(o, what).set_active(visible);
}

void setRenderer(GameObject& o, bool enabled) {
  o.require<engine::Renderer>().set_enabled(enabled);
}

void setCamera(GameObject* o, const char* what, bool enabled) {
  must(o, what).require<engine::Camera>().set_enabled(enabled);
}

GameObject* cutSceneCamera(int number) {
  GameManager& gm = GameManager::Instance();
  GameObject* const slots[] = {gm.go_Level1Camera, gm.go_Level2Camera, gm.go_Level3Camera,
                               gm.go_Level4Camera, gm.go_Level5Camera, gm.go_Level6Camera,
                               gm.go_Level7Camera};
  if (number < 1 || number > 7) return nullptr;
  return slots[number - 1];
}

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
  self.find("1").require<engine::TextLabel>().text = name;
}

}  // namespace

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
      .field("IsRewardedBtn", &GameController::IsRewardedBtn);
}

engine::OperationTable GameController::operations() const {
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
  };
  return ops;
}

// ---- level start -------------------------------------------------------------------------

void GameController::start() {
  GameManager& gm = GameManager::Instance();
  engine::Services& services = engine().services();
  services.multi_touch = true;
  check = 1;
  gameend = false;
  gm.b_IsDialogOpened = false;
  gm.b_GearBoxFlag1 = false;
  gm.b_GearBoxFlag2 = false;
  gm.b_HeadLightStatus = false;
  gm.i_AcceleratorValue = 0;
  gm.b_IsTimeEnable = false;
  gm.b_IsGameOver = false;
  GetLevels();
  SetLevels();
  carControl();
  controlSetting();
  engine().time().fixed_delta_time = 0.03f;
  guiWidth = static_cast<float>(services.screen_width / 2 - 200);
  show(speed, "speed", false);
  show(brake, "brake", false);
  show(left, "left", false);
  show(right, "right", false);
  if (gm.i_GameMode == 1) {
    OnStartLevel();
  } else {
    find("MyArrow").require<engine::VehicleController>().set_enabled(false);
    show(gm.go_Timer, "go_Timer", false);
  }
  if (SoundsManager::instance) SoundsManager::instance->Play_Sound(SoundsLocation::GamePlayMusic);
}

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
  for (int n = 1; n <= 7; ++n) show(cutSceneCamera(n), "cut-scene camera", false);
}

void GameController::OnStartLevel() {
  GameManager& gm = GameManager::Instance();
  engine::Log& log = engine().log();
  const int level = gm.i_CurrentLevel;
  log.info("Current Level --> " + std::to_string(level));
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
      game1::i = 0;
      game2::i = 0;
      show(scak1, "scak1", false);
      log.info("33");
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
      GameObject& cart1Object = find("Horse Cart1");
      engine::tween::move_to(cart1Object, {.x = -4.44f, .y = 22.15f, .z = 478.9f, .time = 0.5f,
                                           .ease = Ease::OutQuad, .local = true});
      cart1Object.set_euler_angles({0.0f, 0.0f, -0.6129f});
      GameObject* first[] = {gm.go_Level5, gm.go_Level6, gm.go_Level7, gm.go_Level8};
      show(first[level - 5], "first stage group");
      break;
    }
    default:
      break;
  }
}

void GameController::update() {
  GameManager& gm = GameManager::Instance();
  show(WatchVideoBtn, "WatchVideoBtn",
       gm.b_IsTimeEnable && gm.f_Munites <= 0 && gm.f_Seconds < 30 && !gm.gamecomplete);
  if (gm.b_IsGameOver && ontime) {
    ShowGameOverDialog();
    gm.b_IsGameOver = false;
    ontime = false;
  }
}

// ---- vehicle controls and cameras --------------------------------------------------------

void GameController::carControl() {
  GameManager& gm = GameManager::Instance();
  setCamera(UiCamera, "UiCamera", false);
  if (gm.i_GameMode != 1) return;
  setRenderer(find("PauseBtn"), false);
  setRenderer(find("TimerText"), false);
  setRenderer(find("TimerBg"), false);
  show(speed, "speed", false);
  show(left, "left", false);
  show(right, "right", false);
  show(brake, "brake", false);

  struct Variant {
    std::size_t vehicle;
    std::size_t variant;
    engine::Color color;
    const char* mesh;
    std::size_t material;
  };
  static constexpr Variant kVariants[] = {
      {0, 0, {1, 0, 0, 1}, "carMesh001", 0},
      {0, 1, {0.14f, 0.18f, 0, 1}, "carMesh001", 0},
      {1, 2, {0, 0, 1, 1}, "Car_Body", 8},
      {1, 3, {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}, "Car_Body", 8},
  };
  if (gm.bus_Number < 1 || gm.bus_Number > 4) return;
  const Variant& v = kVariants[gm.bus_Number - 1];
  auto entry = [](std::vector<GameObject*>& list, std::size_t index) {
    return index < list.size() ? list[index] : nullptr;
  };
  GameObject& vehicle = must(entry(Playerz, v.vehicle), "Playerz entry");
  vehicle.set_active(true);
  must(entry(levelCars, v.variant), "levelCars entry").set_active(true);
  find(v.mesh).require<engine::Renderer>().material(v.material).color = v.color;
  vehicle.require<ArrowHandler>().set_enabled(true);
  find("RigMainCamera").require<engine::ChaseCamera>().target = &vehicle;
  setCamera(UiCamera, "UiCamera", false);
}

void GameController::controlSetting() {
  GameManager& gm = GameManager::Instance();
  switch (gm.i_CurrentLevel) {
    case 3:
      setCamera(UiCamera, "UiCamera", false);
      show(gm.go_MainCamera, "go_MainCamera");
      break;
    case 4:
      engine().log().info("move to car >>");
      show(gm.go_MainCamera, "go_MainCamera");
      break;
    case 5:
      show(gm.go_MainCamera, "go_MainCamera");
      engine().log().info("Camera Disable");
      break;
    case 6:
    case 7:
    case 8:
      show(gm.go_MainCamera, "go_MainCamera");
      break;
    default:
      break;
  }
}

void GameController::camController() {
  int level = GameManager::Instance().i_CurrentLevel;
  if (level >= 1 && level <= 10) setCamera(UiCamera, "UiCamera", true);
}

void GameController::handOverToCart1() {
  GameManager& gm = GameManager::Instance();
  if (gm.i_CurrentLevel == 5) engine().log().info("5");
  GameObject& cart1Object = find("Horse Cart1");
  // Through the fields, not by name: in level 8 the panel's own timer gets here while the
  // buttons are still hidden.
  std::pair<GameObject*, const char*> buttons[] = {
      {speed, "speed"}, {left, "left"}, {right, "right"}, {brake, "brake"}};
  for (auto [button, what] : buttons) must(button, what).require<engine::Button>().target = &cart1Object;
  find("RigMainCamera").require<engine::ChaseCamera>().target = &cart1Object;
}

void GameController::okbtn() {
  GameManager& gm = GameManager::Instance();
  show(speed, "speed");
  show(left, "left");
  show(right, "right");
  show(brake, "brake");
  if (drivesCart1(gm.i_CurrentLevel)) handOverToCart1();
  setRenderer(find("PauseBtn"), true);
  setRenderer(find("TimerText"), true);
  setRenderer(find("TimerBg"), true);
  if (gm.bus_Number >= 1 && gm.bus_Number <= 4) camController();
  engine::tween::move_to(must(gm.go_Mission, "go_Mission"),
                         {.x = -15.0f,
                          .y = 0.0f,
                          .z = 38.97f,
                          .time = 0.5f,
                          .ease = Ease::OutQuad,
                          .local = true,
                          .on_complete = "DisableDialog",
                          .on_complete_target = &game_object()});
}

void GameController::DisableDialog() {
  GameManager& gm = GameManager::Instance();
  engine().time().time_scale = 1;
  if (drivesCart1(gm.i_CurrentLevel)) handOverToCart1();
  show(speed, "speed");
  show(left, "left");
  show(right, "right");
  show(brake, "brake");
  setRenderer(find("TimerText"), true);
  show(healthbar, "healthbar");
  setRenderer(find("TimerBg"), true);
  setRenderer(find("PauseBtn"), true);
  camController();
  engine().log().info("Disable Dialog");
  auto arrowOf = [this](std::size_t index) -> ArrowHandler& {
    return must(index < Playerz.size() ? Playerz[index] : nullptr, "Playerz entry")
        .require<ArrowHandler>();
  };
  if (gm.bus_Number == 1 || gm.bus_Number == 2) {
    camController();
    arrowOf(0).set_enabled(true);
  } else if (gm.bus_Number == 3 || gm.bus_Number == 4) {
    camController();
    arrowOf(1).set_enabled(true);
  }
  const int level = gm.i_CurrentLevel;
  if (level >= 1 && level <= 10 && (level != 1 || !chec)) {
    const TimeLimit& limit = kTimeLimits[static_cast<std::size_t>(level - 1)];
    gm.f_Munites = limit.minutes;
    gm.f_Seconds = limit.seconds;
    gm.f_Miliseconds = 0;
    if (level == 1) chec = true;
  }
  gm.b_IsTimeEnable = true;
  gm.b_IsDialogOpened = false;
  andHandBrake = false;
}

void GameController::ShowNewLevelInstructions() {
  if (levelAdvanced_) return;  // Next pressed again (even in the same frame) before the load
  levelAdvanced_ = true;
  GameManager& gm = GameManager::Instance();
  GameObject* const firsts[] = {gm.go_Level1, gm.go_Level2, gm.go_Level3, gm.go_Level4,
                                gm.go_Level5, gm.go_Level6, gm.go_Level7, gm.go_Level8,
                                gm.go_Level9, gm.go_Level10};
  const int level = gm.i_CurrentLevel;
  if (level >= 1 && level <= 10) {
    show(firsts[level - 1], "current first stage group", false);
    if (level < 10) show(firsts[level], "next first stage group");
  }
  gm.i_CurrentLevel += 1;
  must(gm.go_MissionImage, "go_MissionImage")
      .require<engine::Sprite>()
      .set_sprite(std::to_string(gm.i_CurrentLevel));
  engine::tween::move_to(must(gm.go_Mission, "go_Mission"),
                         {.x = 0.0f, .y = 0.0f, .z = 99.7f, .time = 0.0f, .ease = Ease::OutQuad,
                          .local = true});
  engine().log().info("Here We Go");
}

void GameController::hideControls() {}

// ---- outcome dialogs ---------------------------------------------------------------------

void GameController::ShowGameOverDialog() {
  GameManager& gm = GameManager::Instance();
  engine().services().multi_touch = false;
  show(canvas, "canvas", false);
  if (!gm.gamecomplete && SoundsManager::instance) {
    SoundsManager::instance->Play_Sound(SoundsLocation::LevelFail);
  }
  for (auto [o, what] : {std::pair{WatchVideoBtn, "WatchVideoBtn"}, std::pair{speed, "speed"},
                         std::pair{brake, "brake"}, std::pair{left, "left"},
                         std::pair{right, "right"}, std::pair{healthbar, "healthbar"}}) {
    must(o, what).set_local_scale({0, 0, 0});
  }
  show(cambtn, "cambtn", false);
  if (check == 1) {
    find("Horse Cart").require<CapsuleManController1>().set_enabled(false);
    check = 0;
  }
  setRenderer(find("TimerText"), false);
  setRenderer(find("TimerBg"), false);
  show(healthbar, "healthbar", false);
  setPlayerName(*this);
  setCamera(UiCamera, "UiCamera", false);
  if (stoponcolider::crashed == 1) {
    engine().log().info("Crashed");
    show(crashes, "crashes", false);
    stoponcolider::crashed = 0;
  }
  if (gameover) {
    engine().log().info("4444");
    show(gameoverdialog, "gameoverdialog", false);
    return;
  }
  gameend = true;
  GameObject& pause = find("PauseBtn");
  pause.require<engine::Button>().set_enabled(false);
  setRenderer(pause, false);
  show(speed, "speed", false);
  show(brake, "brake", false);
  show(left, "left", false);
  show(right, "right", false);
  AdsDelay();
  slideIn(find("GameOverDialog"), game_object(), "DisableTimeScale");
  engine().log().info("Completed Level --> " + std::to_string(gm.i_CurrentLevel));
}

void GameController::AdsDelay() { engine().start_routine(*this, AdsDelayRoutine()); }

engine::Routine GameController::AdsDelayRoutine() {
  co_await engine::wait_seconds(0.5);
  if (MobAdsNetwork::instance) {
    MobAdsNetwork::instance->ShowInterstitial();
    AnalyticsReporter::EventReportAds(
        analyticsScenes::GamePlay, analyticsAdsEvents::Interstitial,
        GameManager::Instance().gamecomplete ? "Level Completed" : "Level Failed");
  }
}

void GameController::ShowLevelCompleteDialog() {
  GameManager& gm = GameManager::Instance();
  show(speed, "speed", false);
  show(brake, "brake", false);
  show(left, "left", false);
  show(right, "right", false);
  engine().time().time_scale = 1;
  setPlayerName(*this);
  setCamera(UiCamera, "UiCamera", false);
  show(cambtn, "cambtn", false);
  const int level = gm.i_CurrentLevel;
  const Completion* row =
      level >= 1 && level <= 10 ? &kCompletions[static_cast<std::size_t>(level - 1)] : nullptr;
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
  if (level != 4 && level != 6 && level != 7) gamewin::speed = 0;
  const char* dialog = "LevelCompleteDialog";
  if (level == 8) {
    dialog = "GameCompleteDialog";
  } else {
    if (levelcomplet) {
      engine().log().info("111");
      show(levelcomplete, "levelcomplete", false);
    }
    if (GameObject* rate = try_find("RateUs")) {
      engine().log().info("Rate Us Active");
      rate->set_active(false);
    }
  }
  slideIn(find(dialog), game_object(), "EnableTimeScale");
}

void GameController::ShowAnimation() {
  GameManager& gm = GameManager::Instance();
  show(gm.go_FlatCamera, "go_FlatCamera", false);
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
  const CutScene& row = kCutScenes[static_cast<std::size_t>(level - 1)];
  co_await engine::wait_seconds(row.wait);
  show(cutSceneCamera(row.cameraAfter), "cut-scene camera", false);
  if (row.suvAfter) find("Model_Cars_SUV").require<engine::Rigidbody>().is_kinematic = false;
  if (level == 10) {
    show(gm.go_MainCamera, "go_MainCamera");
    show(truck4, "truck4", false);
    must(Playerz.empty() ? nullptr : Playerz[0], "Playerz entry").require<ArrowHandler>().set_enabled(true);
  }
  if (row.dialogAfter) {
    ShowLevelCompleteDialog();
  } else if (level == 5) {
    // Nothing sets the state's check, so this cut-scene ends without the dialog.
    if (gm.check) {
      gm.check = false;
      ShowLevelCompleteDialog();
    }
  } else if (level == 10) {
    engine().log().info("gggg");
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
  co_await engine::wait_seconds(1.0);
  prop.set_active(false);
}

void GameController::EnableTimeScale() { engine().time().time_scale = 0; }

void GameController::DisableTimeScale() { engine().time().time_scale = 1; }

void GameController::FreeLevelUp() {
  GameManager::Instance().i_GameMode = 2;
  engine().load_scene(2);
}

void GameController::rateus() {
  engine::Services& s = engine().services();
  s.open_url(s.store_details_address + s.store_identifier);
}

// ---- pause, resume and leaving a level -----------------------------------------------------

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
  if (row.cart) self.find(row.cart).require<CapsuleManController1>().set_enabled(enabled);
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

// The state that outlives the scene goes back to a level's start before leaving it.
void resetOnLeaving(GameController& self) {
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
  CapsuleManController1::move1 = false;
  CapsuleManController1::check = false;
  if (stoponcolider::crashed == 0) show(self.crashes, "crashes");
  GameObject& cart = self.find("Horse Cart");
  cart.require<engine::Animation>().set_enabled(false);
  cart.require<engine::Rigidbody>().is_kinematic = true;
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
  setRenderer(find("TimerBg"), false);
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
  setRenderer(find("TimerText"), true);
  setRenderer(find("TimerBg"), true);
  if (const PauseRow* row = pauseRow(gm.i_CurrentLevel)) {
    setDrive(*row, *this, true);
    const bool without = row->stageWithout != 0 && gm.i == row->stageWithout;
    const int marker = without ? -1 : stageMarker(*row, gm.i);
    if (marker >= 0) engine::TargetMarkers::current().set_hidden(marker, false);
  }
  gm.b_IsDialogOpened = false;
  camController();
  setRenderer(find("PauseBtn"), true);
  // Replaces a pause slide still under way, so its callback never freezes the game.
  slideX(find("PauseDialog"), 10.0f);
  show(PauseDialog, "PauseDialog", false);
  engine().time().time_scale = 1;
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
  slideX(find("LevelCompleteDialog"), -8.0f, &game_object(), "NextBtnActive");
  engine().time().time_scale = 1;  // the completion dialog froze the game; the slide needs time
}

void GameController::NextBtnActive() {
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
