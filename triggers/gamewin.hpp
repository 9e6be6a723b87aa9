#pragma once
// The load effect: a load body entering the volume starts the particles of "a4", and the
// load box leaving it stops them again.

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/routine.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class gamewin final : public engine::Component {
 public:
  static float speed;  ///< 200 while the effect runs; also cleared by the completion dialog.
  static bool stop1;   ///< True once the box has left: ends the logging cycles.

  engine::GameObject* replace = nullptr;
  engine::GameObject* temp = nullptr;
  engine::GameObject* temp1 = nullptr;
  engine::Vec3 currentposition{};
  engine::Vec3 lastpoistion{};
  float distance = 0;
  bool position = true;
  bool stop = false;

  void start() override;
  void update() override;
  void on_trigger_enter(engine::Collider& other) override;
  void on_trigger_exit(engine::Collider& other) override;
  void on_disable() override;

  static void describe(engine::Fields<gamewin>& f);

 private:
  engine::Routine DialogTimer();
  bool chainRunning_ = false;  // this yard's logging chain is under way
};
