#include "triggers/CapsuleManController1.hpp"

#include "gameplay/GameManager.hpp"
#include "platform/animation.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/rigidbody.hpp"

float CapsuleManController1::speed = 200;
bool CapsuleManController1::move1 = false;
bool CapsuleManController1::check = false;
float CapsuleManController1::speed1 = 0.1f;
bool CapsuleManController1::press2 = false;

namespace {

// The wheel turns backwards about its own x axis (its left).
void spin_wheel(const engine::Component& self) {
  float angle = CapsuleManController1::speed * self.engine().time().delta_time;
  self.find("object").rotate({-angle, 0, 0}, engine::Space::Self);
}

// The horse's clip plays on the cart this drive sits on. Looking up "Horse Cart" by
// name would stop the drive of "Horse Cart1" every frame in the levels where
// "Horse Cart" is hidden; a cart without clips simply shows none.
void play_horse(const engine::Component& self) {
  if (auto* anim = self.game_object().get_component<engine::Animation>()) anim->play("Take 001");
}

}  // namespace

void CapsuleManController1::describe(engine::Fields<CapsuleManController1>& f) {
  f.field("myTransform", &CapsuleManController1::myTransform)
      .field("myRigidbody", &CapsuleManController1::myRigidbody)
      .field("m_Animation", &CapsuleManController1::m_Animation)
      .field("m_ForwardAmount", &CapsuleManController1::m_ForwardAmount)
      .field("stop1", &CapsuleManController1::stop1)
      .field("left1", &CapsuleManController1::left1)
      .field("right1", &CapsuleManController1::right1)
      .field("mov", &CapsuleManController1::mov)
      .field("check1", &CapsuleManController1::check1)
      .field("isGrounded", &CapsuleManController1::isGrounded)
      .field("stopAnim", &CapsuleManController1::stopAnim)
      .field("press", &CapsuleManController1::press)
      .field("speed2", &CapsuleManController1::speed2)
      .field("i", &CapsuleManController1::i);
}

engine::OperationTable CapsuleManController1::operations() const {
  static constexpr engine::Operation ops[] = {
      ENGINE_OP(CapsuleManController1, movedown),  ENGINE_OP(CapsuleManController1, moveup),
      ENGINE_OP(CapsuleManController1, leftdown),  ENGINE_OP(CapsuleManController1, leftup),
      ENGINE_OP(CapsuleManController1, rightdown), ENGINE_OP(CapsuleManController1, rightup),
      ENGINE_OP(CapsuleManController1, stop),      ENGINE_OP(CapsuleManController1, stopup)};
  return ops;
}

void CapsuleManController1::start() {
  myTransform = &game_object();
  myRigidbody = game_object().get_component<engine::Rigidbody>();
  m_Animation = game_object().get_component<engine::Animation>();
}

void CapsuleManController1::update() {
  GameManager& gm = GameManager::Instance();
  engine::GameObject& self = game_object();
  const float dt = engine().time().delta_time;

  play_horse(*this);
  // The cart that carries the drive is the one that moves, so that "Horse Cart1"
  // drives and steers as one in the levels that give it the buttons.
  self.translate({0, 0, gm.horseSpeed * dt}, engine::Space::Self);
  speed = 150;
  spin_wheel(*this);

  if (right1) {
    speed1 = 0.8f;
    speed = 150;
    self.rotate({0, 1, 0}, engine::Space::Self);
    spin_wheel(*this);
  }
  if (left1) {
    speed1 = 0.8f;
    self.rotate({0, -1, 0}, engine::Space::Self);
    speed = 150;
    play_horse(*this);
    spin_wheel(*this);
  }

  // Without the accelerator the cart eases back to its cruising pace.
  if (!press2) {
    if (static_cast<double>(gm.horseSpeed) >= 1.1) {
      gm.horseSpeed -= 0.0009f;
    } else {
      gm.horseSpeed = 1.1f;
    }
  }
  if (stop1) gm.horseSpeed = 0.0012f;
}

void CapsuleManController1::movedown() {
  press2 = true;
  GameManager& gm = GameManager::Instance();
  if (gm.horseSpeed >= 1.5f) {
    gm.horseSpeed = 1.5f;
  } else {
    gm.horseSpeed += 0.75f;
  }
}

void CapsuleManController1::moveup() { press2 = false; }
void CapsuleManController1::leftdown() { left1 = true; }
void CapsuleManController1::leftup() { left1 = false; }
void CapsuleManController1::rightdown() { right1 = true; }
void CapsuleManController1::rightup() { right1 = false; }
void CapsuleManController1::stop() { stop1 = true; }
void CapsuleManController1::stopup() { stop1 = false; }
