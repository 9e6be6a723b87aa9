#include "triggers/gamewin.hpp"

#include <array>
#include <string_view>

#include "gameplay/GameManager.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/particles.hpp"
#include "platform/registry.hpp"

float gamewin::speed = 0;
bool gamewin::stop1 = false;

namespace {
constexpr std::array<std::string_view, 5> kLoads = {"1", "2", "3", "4", "5"};
}

void gamewin::describe(engine::Fields<gamewin>& f) {
  f.field("replace", &gamewin::replace)
      .field("temp", &gamewin::temp)
      .field("temp1", &gamewin::temp1)
      .field("currentposition", &gamewin::currentposition)
      .field("lastpoistion", &gamewin::lastpoistion)
      .field("distance", &gamewin::distance)
      .field("position", &gamewin::position)
      .field("stop", &gamewin::stop);
}

void gamewin::start() {
  speed = 0;
  lastpoistion = {0, 0, 0};
}

void gamewin::update() {}

void gamewin::on_trigger_enter(engine::Collider& other) {
  const engine::GameObject& load = other.game_object();
  if (!load.compare_tag("down")) return;
  bool named = false;
  for (std::string_view n : kLoads) named = named || load.name() == n;
  if (!named) return;
  stop1 = false;
  stop = false;
  engine::Log& log = engine().log();
  log.info("uuu");
  find("a4").require<engine::ParticleSystem>().play();
  log.info("888");
  // One chain per yard: the other sacks of the same load join the running one.
  if (!chainRunning_) {
    chainRunning_ = true;
    engine().start_routine(*this, DialogTimer());
  }
  speed = 200;
}

engine::Routine gamewin::DialogTimer() {
  for (;;) {
    stop = true;
    engine().log().info("grass");
    co_await engine::wait_seconds(0.5);
    if (stop1) break;
  }
  chainRunning_ = false;
}

// Hiding the yard ends its routines without a word to the chain: a later entry starts anew.
void gamewin::on_disable() {
  engine().stop_routines(*this);
  chainRunning_ = false;
}

void gamewin::on_trigger_exit(engine::Collider& other) {
  if (!other.game_object().compare_tag("box")) return;
  // The load has left the yard: its chaff ends in every level.
  const int level = GameManager::Instance().i_CurrentLevel;
  const char* line = nullptr;
  if (level == 2 || level == 3 || level == 5 || level == 6) line = "555";
  if (level == 8) line = "888";
  position = false;
  stop1 = true;
  if (line) engine().log().info(line);
  speed = 0;
  find("a4").require<engine::ParticleSystem>().stop();
}
