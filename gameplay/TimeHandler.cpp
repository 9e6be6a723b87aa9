#include "gameplay/TimeHandler.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/animation.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/rigidbody.hpp"
#include "platform/text_label.hpp"
#include "platform/tween.hpp"
#include "platform/vehicle.hpp"
#include "triggers/CapsuleManController1.hpp"

int TimeHandler::time = 3;

namespace {

// The clock's numbers hold whole values; they read "2", "0", "-1" like the
// default float text, without decimals.
std::string plain_number(float v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15f) {
    return std::to_string(static_cast<long long>(v));
  }
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

}  // namespace

std::string TimeHandler::clockText(float minutes, float seconds) {
  const bool oneDigit = seconds >= 0 && seconds < 10 && seconds == std::trunc(seconds);
  return plain_number(minutes) + (oneDigit ? ":0" : ":") + plain_number(seconds);
}

void TimeHandler::describe(engine::Fields<TimeHandler>& f) {
  f.field("timer", &TimeHandler::timer)
      .field("timer1", &TimeHandler::timer1)
      .field("starttime", &TimeHandler::starttime)
      .field("ti", &TimeHandler::ti)
      .field("camer1", &TimeHandler::camer1)
      .field("camer2", &TimeHandler::camer2)
      .field("camer3", &TimeHandler::camer3)
      .field("timercheck", &TimeHandler::timercheck)
      .field("canvas", &TimeHandler::canvas);
}

engine::OperationTable TimeHandler::operations() const {
  static constexpr engine::Operation ops[] = {ENGINE_OP(TimeHandler, maketrue),
                                              ENGINE_OP(TimeHandler, decrease)};
  return ops;
}

void TimeHandler::maketrue() { starttime = true; }

void TimeHandler::decrease() {}

// A TimeHandler without a countdown display is the clock of a mission level: the
// countdown belongs to the race's content, which starts rivals and counts the shared
// f_Second, so a mission level's stopped clock must not run it.
bool TimeHandler::hasCountdown() const { return ti != nullptr; }

void TimeHandler::start() {
  timer = &find("TimerText").require<engine::TextLabel>();
  if (hasCountdown()) timer1 = &find("Time").require<engine::TextLabel>();
  GameManager::Instance().b_IsGameOver = false;
  time = 3;
  if (hasCountdown()) ti->set_active(true);
  timercheck = false;
}

void TimeHandler::update() {
  GameManager& gm = GameManager::Instance();
  engine::Time& clock = engine().time();
  const float dt = clock.delta_time;

  // A won race or an ended level holds the clock and its label: the time left on a dialog
  // stays what it was when the level ended, whatever the dialog's buttons do to the time
  // scale. A rival's finish does not: the player is still racing against it.
  if (gm.b_IsTimeEnable && !gm.b_IsGameOver && !gm.gamecomplete &&
      !GameController::levelEnded(*this)) {
    clockRan_ = true;
    // A frozen game (a dialog in place) holds the clock: at time scale 0 the whole-second
    // step would set the scale back to 1 under the pause panel or the completion dialog,
    // and the expiry would fail the level under them.
    if (clock.time_scale > 0) {
      if (gm.f_Miliseconds <= 0) {
        if (gm.f_Seconds <= 0) {
          gm.f_Munites -= 1;
          gm.f_Seconds = 59;
        } else {
          clock.time_scale = 1;
          gm.f_Seconds -= 1;
        }
        gm.f_Miliseconds = 100;
      }
      gm.f_Miliseconds -= 100 * dt;
      if (gm.f_Munites < 1 && gm.f_Seconds < 1 && gm.f_Miliseconds < 1) {
        gm.b_IsGameOver = true;
        gm.b_IsTimeEnable = false;
      }
    }
    engine::TextLabel& label = engine::must(timer, "timer");
    if (shownText_.empty() || gm.f_Munites != shownMinutes_ || gm.f_Seconds != shownSeconds_) {
      shownText_ = clockText(gm.f_Munites, gm.f_Seconds);
      shownMinutes_ = gm.f_Munites;
      shownSeconds_ = gm.f_Seconds;
    }
    if (label.text != shownText_) label.text = shownText_;
  }
  if (gm.b_IsTimeEnable || !hasCountdown()) return;

  // Before the start the clock shows the time the race will give.
  float minutes = 0, seconds = 0;
  if (!timercheck && !clockRan_ && GameController::timeLimit(gm.i_CurrentLevel, minutes, seconds)) {
    engine::TextLabel& label = engine::must(timer, "timer");
    if (shownText_.empty() || minutes != shownMinutes_ || seconds != shownSeconds_) {
      shownText_ = clockText(minutes, seconds);
      shownMinutes_ = minutes;
      shownSeconds_ = seconds;
    }
    if (label.text != shownText_) label.text = shownText_;
  }

  // Countdown: the count begins 3 s after its first frame. One request is pending at a time;
  // a paused countdown would otherwise pile up a request a frame.
  if (!starttime && !is_invoking("maketrue")) invoke("maketrue", 3.0f);
  if (gm.f_Second > 0 && starttime) {
    gm.f_Second -= dt;
    time = static_cast<int>(gm.f_Second);
  }
  engine::must(timer1, "timer1").text = std::to_string(time);

  // Repeated every frame of a number; identical tween requests keep one running tween.
  using engine::Ease;
  switch (time) {
    case 3:
      engine::must(camer1, "camer1").set_active(true);
      engine::tween::rotate_to(find("Camera1"),
                               {.x = 7.0f, .time = 4.0f, .ease = Ease::OutQuad, .local = true});
      break;
    case 2:
      engine::must(camer2, "camer2").set_active(true);
      engine::tween::move_to(find("Camera2"),
                             {.z = 26.9f, .time = 1.0f, .ease = Ease::OutQuad, .local = true});
      engine::must(camer1, "camer1").set_active(false);
      break;
    case 1:
      engine::must(camer3, "camer3").set_active(true);
      engine::tween::move_to(find("Camera3"),
                             {.z = 26.7f, .time = 1.0f, .ease = Ease::OutQuad, .local = true});
      engine::must(camer2, "camer2").set_active(false);
      break;
    default:
      break;
  }

  // The race starts once: after a time-out the count still reads 0, and starting again would
  // bring the clock and the controls back behind the game-over dialog.
  if (time != 0 || timercheck) return;
  engine::must(camer3, "camer3").set_active(false);
  engine::must(canvas, "canvas").set_active(true);
  find("RigMainCamera").require<engine::ChaseCamera>().set_enabled(true);
  find("Racing Cart2").require<engine::Animation>().set_enabled(true);
  find("Racing Cart21").require<engine::Animation>().set_enabled(true);
  find("GamePlay").require<GameController>().DisableDialog();

  // The rivals get their pace once per race.
  auto& rival = find("Racing Cart2").require<engine::PathFollower>();
  rival.speed = engine().random().range(1.3f, 1.5f);
  auto& rival1 = find("Racing Cart21").require<engine::PathFollower>();
  rival1.speed = engine().random().range(1.29f, 1.49f);
  rival.set_enabled(true);
  rival1.set_enabled(true);
  // The racer is the cart in play ("Horse Cart1"); "Horse Cart" waits hidden in this level.
  engine::GameObject& cart = find(GameController::cartInPlay());
  cart.require<CapsuleManController1>().set_enabled(true);
  cart.require<engine::Rigidbody>().is_kinematic = false;
  engine::must(ti, "ti").set_active(false);
  timercheck = true;
}
