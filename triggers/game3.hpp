#pragma once
// The race finish, one on each racer, told apart by the racer's tag: "1" the player's
// cart, "2" the rival "Racing Cart21", "3" the rival "Racing Cart2". Counts the racers at
// the finish "gamecolider", places their labels on the result board, stops them, and asks
// for the outcome dialog once the race is decided.
//
// A racer is counted only while its `check2` is false, and start() sets it: the scene
// leaves the racers' components disabled so that start() never runs for them. An enabled
// one elsewhere runs the per-frame time-over step.

#include "platform/component.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class game3 final : public engine::Component {
 public:
  static int i;  ///< Racers counted at the finish; back to 0 when the player wins.
  /// The player's place at the finish, 1 to 3, for the result board; 0 while racing.
  static int place;
  bool check2 = false;                ///< This racer has been counted.
  engine::GameObject* pause = nullptr;  ///< Hidden when the player has won.
  int a = 0;
  int b = 0;
  int c = 1;
  bool check = false;
  bool check1 = false;

  void start() override;
  void update() override;
  void on_trigger_enter(engine::Collider& other) override;

  static void describe(engine::Fields<game3>& f);

 private:
  bool counted_ = false;  // counted at the finish by this component
  void firstPlace();
  void secondPlace();
  void thirdPlace();
  void showLoss();
};
