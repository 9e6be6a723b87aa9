#include "triggers/game3.hpp"

#include "frontend/LevelProgress.hpp"
#include "frontend/RateUs.hpp"
#include "frontend/SoundsManager.hpp"
#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/animation.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/render.hpp"
#include "platform/vehicle.hpp"
#include "triggers/CapsuleManController1.hpp"

int game3::i = 0;
int game3::place = 0;

namespace {

enum Place { First, Second, Third };

// Result-board heights: a rival's label, the player's label, the player's highlight.
constexpr float kRivalY[] = {0.05f, -0.4f, -0.87f};
constexpr float kPlayerY[] = {0.06f, -0.4f, -0.85f};
constexpr float kHighlightY[] = {0.05f, -0.4f, -0.87f};

struct Rival {
  const char* tag;
  const char* cart;
  const char* label;
  bool GameManager::*won;  // set when this rival finished first
};
constexpr Rival kRivals[] = {{"2", "Racing Cart21", "2", &GameManager::second},
                             {"3", "Racing Cart2", "3", &GameManager::thrid}};

void placeLabel(const engine::Component& self, const char* name, float y) {
  self.find(name).set_local_position({-1.0f, y, 1.0f});
}

void placePlayer(const engine::Component& self, Place place) {
  placeLabel(self, "1", kPlayerY[place]);
  placeLabel(self, "playerbg", kHighlightY[place]);
}

// The racer this component sits on is the player's cart, the one its buttons drive.
void stopDrive(const engine::Component& self) {
  self.game_object().require<CapsuleManController1>().set_enabled(false);
}

void stopHorse(const engine::Component& self) {
  self.game_object().require<engine::Animation>().set_enabled(false);
}

// A rival that is already stopped has no path follower left to destroy.
void stopFollower(const engine::Component& self, const char* cart) {
  engine::GameObject& rival = self.find(cart);
  if (auto* follower = rival.get_component<engine::PathFollower>()) self.engine().destroy(*follower);
}

void stopAnimation(const engine::Component& self, const char* cart) {
  self.find(cart).require<engine::Animation>().set_enabled(false);
}

void rendererOff(const engine::Component& self, const char* name) {
  self.find(name).require<engine::Renderer>().set_enabled(false);
}

GameController& controller(const engine::Component& self) {
  return self.find("GamePlay").require<GameController>();
}

const Rival* rivalOf(const engine::GameObject& racer) {
  for (const Rival& r : kRivals)
    if (racer.compare_tag(r.tag)) return &r;
  return nullptr;
}

}  // namespace

void game3::describe(engine::Fields<game3>& f) {
  f.field("check2", &game3::check2)
      .field("pause", &game3::pause)
      .field("a", &game3::a)
      .field("b", &game3::b)
      .field("c", &game3::c)
      .field("check", &game3::check)
      .field("check1", &game3::check1);
}

void game3::start() { check2 = true; }

void game3::on_trigger_enter(engine::Collider& other) {
  const engine::GameObject& volume = other.game_object();
  if (!volume.compare_tag("Mission")) return;
  if (volume.name() == "gamecolider") {
    find("StopColider").require<engine::BoxCollider>().set_enabled(false);
    if (!check2) {
      i += 1;
      check2 = true;
      counted_ = true;
    }
  }
  // A racer still on the course keeps racing: the steps are for racers counted at the
  // finish. Otherwise, once a rival has won, the other rival passing its own checkpoint
  // would stop there as a second winner, and the player passing one would win.
  if (!counted_) return;
  // Runs on every "Mission" volume a counted racer enters, not only at the finish.
  switch (i) {
    case 1:
      firstPlace();
      break;
    case 2:
      secondPlace();
      break;
    case 3:
      thirdPlace();
      break;
    default:
      break;
  }
}

void game3::firstPlace() {
  GameManager& gm = GameManager::Instance();
  if (game_object().compare_tag("1")) {
    stopDrive(*this);
    placePlayer(*this, First);
    stopHorse(*this);
    place = 1;
    gm.gamecomplete = true;
    // A won race is a won level: the next one opens, before anything further can stop here.
    LevelProgress::LevelWon(engine().prefs(), gm.i_CurrentLevel);
    stopFollower(*this, "Racing Cart21");
    stopFollower(*this, "Racing Cart2");
    engine().destroy(find("gamecolider"));
    engine().destroy(find("Racing Cart21"));
    engine().destroy(find("Racing Cart2"));
    // Registered on the prompt's first frame, before any race can end.
    if (RateUs::instance) RateUs::instance->CheckForRateUs();
    if (SoundsManager::instance) SoundsManager::instance->Play_Sound(SoundsLocation::LevelComplete);
    placeLabel(*this, "2", kRivalY[Second]);
    placeLabel(*this, "3", kRivalY[Third]);
    controller(*this).ShowGameOverDialog();
    rendererOff(*this, "GameOverBg");
    i = 0;
    engine::must(pause, "pause").set_active(false);
    return;
  }
  const Rival* rival = rivalOf(game_object());
  if (!rival || gm.*rival->won) return;
  stopFollower(*this, rival->cart);
  placeLabel(*this, rival->label, kRivalY[First]);
  stopAnimation(*this, rival->cart);
  gm.*rival->won = true;
}

void game3::secondPlace() {
  GameManager& gm = GameManager::Instance();
  if (game_object().compare_tag("1")) {
    if (gm.gamecomplete) return;
    engine().log().info("Ads Calling");
    stopDrive(*this);
    placePlayer(*this, Second);
    stopHorse(*this);
    place = 2;
    // The race is decided for the player: the rival still racing can only be third, and the
    // player is not kept waiting for it with the clock running.
    for (const Rival& r : kRivals) {
      if (gm.*r.won) continue;
      stopFollower(*this, r.cart);
      placeLabel(*this, r.label, kRivalY[Third]);
      stopAnimation(*this, r.cart);
    }
    showLoss();
    return;
  }
  const Rival* rival = rivalOf(game_object());
  if (!rival || gm.*rival->won) return;
  placeLabel(*this, rival->label, kRivalY[Second]);
  stopFollower(*this, rival->cart);
  stopAnimation(*this, rival->cart);
}

void game3::thirdPlace() {
  GameManager& gm = GameManager::Instance();
  if (game_object().compare_tag("1")) {
    if (!gm.gamecomplete) {
      stopDrive(*this);
      placePlayer(*this, Third);
      stopHorse(*this);
      place = 3;
    }
  } else if (const Rival* rival = rivalOf(game_object()); rival && !(gm.*rival->won)) {
    stopFollower(*this, rival->cart);
    placeLabel(*this, rival->label, kRivalY[Third]);
    stopAnimation(*this, rival->cart);
  }

  // The race is decided: every further "Mission" entry asks for the dialog again.
  if (gm.gamecomplete) {
    engine().log().info("Ads Calling");
    GameController::gameend = false;
    controller(*this).ShowGameOverDialog();
    rendererOff(*this, "GameOverBg");
    engine::must(pause, "pause").set_active(false);
    return;
  }
  showLoss();
}

// The result board's loss layout: the places stay, the next button goes.
void game3::showLoss() {
  GameController::noteFailure(*this, GameController::Failure::Race);
  GameController::gameend = false;
  controller(*this).ShowGameOverDialog();
  find("BtnMenu1").set_position(find("NextLevel").position());
  rendererOff(*this, "LevelCompB");
  find("NextLevel").set_local_scale({0, 0, 0});
}

void game3::update() {
  GameManager& gm = GameManager::Instance();
  // Only a race lost on time takes the time-over layout: a race decided at the finish keeps
  // its places even when the clock stopped on a whole minute.
  if (gm.f_Seconds != 0.0f || !GameController::gameend || gm.gamecomplete ||
      GameController::failure != static_cast<int>(GameController::Failure::Clock))
    return;
  for (const char* name : {"PauseBtn", "TimerBg", "GameOverBg"}) find(name).set_local_scale({0, 0, 0});
  find("LevelFailed").set_local_scale({1, 1, 1});
  for (const char* name : {"1", "2", "3", "playerbg"}) find(name).set_local_scale({0, 0, 0});
  find("BtnMenu1").set_position(find("NextLevel").position());
  rendererOff(*this, "LevelCompB");
  find("NextLevel").set_local_scale({0, 0, 0});
  GameController::gameend = false;
}
