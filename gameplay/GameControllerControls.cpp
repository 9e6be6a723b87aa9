// GameController: the vehicle, the cameras, the mission panel and the hand-over that starts
// the level.
#include "gameplay/GameController.hpp"

#include <array>
#include <string>
#include <utility>

#include "gameplay/GameControllerParts.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/TimeHandler.hpp"
#include "monetisation/ReportEvents.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"
#include "platform/vehicle.hpp"
#include "triggers/ArrowHandler.hpp"
#include "triggers/CapsuleManController1.hpp"

using engine::GameObject;
using engine::must;
using engine::Ease;
using namespace gamecontroller;

namespace {

struct TimeLimit {
  float minutes;
  float seconds;
};

// Time limits of levels 1 to 10.
constexpr std::array<TimeLimit, 10> kTimeLimits = {{
    {1, 10}, {2, 30}, {2, 15}, {2, 10}, {1, 30}, {2, 5}, {2, 15}, {2, 15}, {0, 25}, {1, 25}}};

constexpr float kPanelOutX = -15.0f;  // the mission panel's place out of view

}  // namespace

void GameController::carControl() {
  GameManager& gm = GameManager::Instance();
  setCamera(UiCamera, "UiCamera", false);
  if (gm.i_GameMode != 1) return;
  setRenderer(find("PauseBtn"), false);
  // The race shows its time limit on the clock while the countdown runs.
  const bool race = gm.i_CurrentLevel == 3;
  setRenderer(find("TimerText"), race);
  setRenderer(find("TimerBg"), race);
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

bool GameController::timeLimit(int level, float& minutes, float& seconds) {
  if (level < 1 || level > 10) return false;
  const TimeLimit& limit = kTimeLimits[static_cast<std::size_t>(level - 1)];
  minutes = limit.minutes;
  seconds = limit.seconds;
  return true;
}

const char* GameController::cartInPlay() {
  const GameManager& gm = GameManager::Instance();
  return gm.i_GameMode == 1 && drivesCart1(gm.i_CurrentLevel) ? "Horse Cart1" : "Horse Cart";
}

bool GameController::levelEnded(const engine::Component& asking) {
  GameObject* gamePlay = asking.try_find("GamePlay");
  auto* controller = gamePlay ? gamePlay->get_component<GameController>() : nullptr;
  return controller && controller->levelEnded();
}

void GameController::setDriveInPlay(bool enabled) {
  find(cartInPlay()).require<CapsuleManController1>().set_enabled(enabled);
}

void GameController::DisableDialog() {
  GameManager& gm = GameManager::Instance();
  // The level starts once: level 8's own panel slide after an early OK, or the race
  // countdown after a time-out, must not set the clock back or bring the controls back.
  if (started_ || levelEnded()) return;
  // The race starts at its countdown's 0, whatever the player presses before.
  if (gm.i_CurrentLevel == 3 && TimeHandler::time != 0) return;
  started_ = true;
  report(&ReportEvents::GameplayStarted);
  // Paused while the mission panel slid away: the pause keeps the game frozen (its own slide
  // freezes it if still under way), and resume lets it run.
  const bool paused = PauseDialog && PauseDialog->active_in_hierarchy();
  if (!paused) engine().time().time_scale = 1;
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
  float minutes = 0, seconds = 0;
  if (timeLimit(level, minutes, seconds) && (level != 1 || !chec)) {
    gm.f_Munites = minutes;
    gm.f_Seconds = seconds;
    gm.f_Miliseconds = 0;
    if (level == 1) chec = true;
  }
  gm.b_IsTimeEnable = true;
  gm.b_IsDialogOpened = false;
  andHandBrake = false;
  // No cart moves before the clock runs (the drives wait switched off in the scene).
  setDriveInPlay(true);
  // The race starts at its countdown whether or not the player pressed the panel's OK; a
  // panel still in view leaves as OK sends it.
  GameObject* mission = gm.go_Mission;
  if (mission && mission->local_position().x != kPanelOutX) {
    engine::tween::move_to(*mission, {.x = kPanelOutX, .y = 0.0f, .z = 38.97f, .time = 0.5f,
                                      .ease = Ease::OutQuad, .local = true});
  }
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
