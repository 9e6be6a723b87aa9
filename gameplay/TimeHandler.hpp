#pragma once
// The level clock (minutes, seconds and hundredths kept in the game state) and the
// race-start countdown with its intro cameras.

#include <string>

#include "platform/component.hpp"

namespace engine {
class GameObject;
class TextLabel;
template <class T>
class Fields;
}  // namespace engine

class TimeHandler final : public engine::Component {
 public:
  engine::TextLabel* timer = nullptr;   // label on "TimerText", looked up at start
  engine::TextLabel* timer1 = nullptr;  // label on "Time", looked up at start
  bool starttime = false;
  static int time;                   // the count shown
  engine::GameObject* ti = nullptr;  // the countdown display
  engine::GameObject* camer1 = nullptr;
  engine::GameObject* camer2 = nullptr;
  engine::GameObject* camer3 = nullptr;
  bool timercheck = false;
  engine::GameObject* canvas = nullptr;

  void start() override;
  void update() override;

  /// Lets the countdown begin (reached by a delayed call).
  void maketrue();
  /// Kept for the buttons wired to it; does nothing.
  void decrease();

  /// The clock as the player reads it: minutes, then two-digit seconds ("1:09", "0:04").
  static std::string clockText(float minutes, float seconds);

  engine::OperationTable operations() const override;
  static void describe(engine::Fields<TimeHandler>& f);

 private:
  bool hasCountdown() const;

  bool clockRan_ = false;  // the clock has run in this scene: the countdown leaves its label
  // The clock's text for the figures it was last worked out from: they change once a second.
  float shownMinutes_ = 0, shownSeconds_ = 0;
  std::string shownText_;
};
