#pragma once
// The cart drive: the horse cart rolls forward at the game state's horseSpeed, the
// buttons accelerate, brake and steer, and the wheel ("object") spins.

#include "platform/component.hpp"

namespace engine {
class Animation;
class GameObject;
class Rigidbody;
template <class T>
class Fields;
}  // namespace engine

class CapsuleManController1 final : public engine::Component {
 public:
  engine::GameObject* myTransform = nullptr;  // own object, cached at start
  engine::Rigidbody* myRigidbody = nullptr;   // own body, cached at start
  engine::Animation* m_Animation = nullptr;   // own animation, cached at start (may be null)
  static float speed;                         // wheel spin, degrees per second
  float m_ForwardAmount = 0;
  bool stop1 = false;
  bool left1 = false;
  bool right1 = false;
  bool mov = false;
  static bool move1;
  static bool check;
  bool check1 = false;
  bool isGrounded = false;
  bool stopAnim = false;
  bool press = false;
  static float speed1;
  float speed2 = 0.1f;
  int i = 1;
  static bool press2;  // accelerate button held

  void start() override;
  void update() override;

  // Buttons: accelerate, steer left / right, brake; each pressed and released.
  void movedown();
  void moveup();
  void leftdown();
  void leftup();
  void rightdown();
  void rightup();
  void stop();
  void stopup();

  engine::OperationTable operations() const override;
  static void describe(engine::Fields<CapsuleManController1>& f);
};
