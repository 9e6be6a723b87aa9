#pragma once
// The farmer walker: the left joystick walks him forward or turns him, the cows
// walk along, and the farmer's own clip plays a while after he moves.

#include "platform/component.hpp"
#include "platform/routine.hpp"

namespace engine {
class Animation;
class GameObject;
class Joystick;
class Rigidbody;
template <class T>
class Fields;
}  // namespace engine

class CapsuleManController final : public engine::Component {
 public:
  engine::GameObject* myTransform = nullptr;  // own object, cached at start
  engine::Rigidbody* myRigidbody = nullptr;   // own body, cached at start
  float speed = 0.1f;
  float m_ForwardAmount = 0;
  engine::Animation* m_Animation = nullptr;  // own animation, cached at start
  engine::Joystick* joystickLeft = nullptr;
  engine::Joystick* joystickRight = nullptr;  // read every frame, not used
  bool isGrounded = false;
  float speed1 = 0.1f;

  void start() override;
  void update() override;

  /// Waits 5 s (scaled), plays the farmer's clip, then waits 8 s more.
  engine::Routine DialogTimer();
  /// Grounded when something lies within 1.1 units straight below the farmer.
  void PlayerJumpCheck();
  /// Jumps at 5 m/s upwards when grounded.
  void PlayerJump();

  engine::OperationTable operations() const override;
  static void describe(engine::Fields<CapsuleManController>& f);
};
