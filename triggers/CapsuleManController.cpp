/*
 * Turns the left joystick into farmer movement and picks the cows' clips to match. Startup caches
 * the object's own components and halts the cows' walk clips. Each update then chooses forward,
 * turn or idle, starts the delayed farmer clip when moving, and ends by refreshing the ground flag
 * that a later jump request depends on.
 */
#include "triggers/CapsuleManController.hpp"

#include <source_location>
#include <string>

#include "platform/animation.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/registry.hpp"
#include "platform/rigidbody.hpp"
#include "platform/vehicle.hpp"

namespace {

// The default argument is evaluated at the call site, so both lookups receive the caller's
// location, not this helper's.
engine::Animation& clips_of(const engine::Component& self, std::string_view name,
                            std::source_location where = std::source_location::current()) {
  return self.find(name, where).require<engine::Animation>(where);
}

}  // namespace

void CapsuleManController::describe(engine::Fields<CapsuleManController>& f) {
  f.field("myTransform", &CapsuleManController::myTransform)
      .field("myRigidbody", &CapsuleManController::myRigidbody)
      .field("speed", &CapsuleManController::speed)
      .field("m_ForwardAmount", &CapsuleManController::m_ForwardAmount)
      .field("m_Animation", &CapsuleManController::m_Animation)
      .field("joystickLeft", &CapsuleManController::joystickLeft)
      .field("joystickRight", &CapsuleManController::joystickRight)
      .field("isGrounded", &CapsuleManController::isGrounded)
      .field("speed1", &CapsuleManController::speed1);
}

engine::OperationTable CapsuleManController::operations() const {
  static constexpr engine::Operation ops[] = {ENGINE_OP(CapsuleManController, PlayerJumpCheck),
                                              ENGINE_OP(CapsuleManController, PlayerJump)};
  return ops;
}

void CapsuleManController::start() {
  myTransform = &game_object();
  myRigidbody = game_object().get_component<engine::Rigidbody>();
  m_Animation = game_object().get_component<engine::Animation>();
  clips_of(*this, "COW2").stop("walk");
  clips_of(*this, "COW3").stop("walk");
}

void CapsuleManController::update() {
  engine::GameObject& self = game_object();
  const float dt = engine().time().delta_time;
  const engine::Vec2 p = engine::must(joystickLeft, "joystickLeft").position;
  [[maybe_unused]] const engine::Vec2 unused =
      engine::must(joystickRight, "joystickRight").position;

  // Any frame that moves or turns walks the cows and restarts the farmer's timer.
  auto walk = [&] {
    clips_of(*this, "COW2").play("walk");
    clips_of(*this, "COW3").play("walk 1");
    engine().start_routine(*this, DialogTimer());
  };

  // Forward is tested first, so a stick at (0.4, 0.6) walks straight ahead without turning. Below
  // y = 0.5 the x value decides, and x = -0.2 falls between the two turn thresholds and counts as
  // idle.
  if (p.y >= 0.5f) {
    engine().log().info("left");
    speed1 = 2.5f;
    // Scaled by frame time to 2.5 units per second: a 0.02 s frame moves 0.05 units along the
    // farmer's own z axis.
    self.translate({0, 0, speed1 * dt}, engine::Space::Self);
    walk();
  } else if (p.x >= 0.1f) {
    engine().log().info("left1");
    self.rotate({0, 0.75f, 0}, engine::Space::Self);
    walk();
  } else if (p.x <= -0.3f) {
    self.rotate({0, -0.75f, 0}, engine::Space::Self);
    walk();
    engine().log().info("right");
  } else {
    clips_of(*this, "COW2").play("idle3");
    clips_of(*this, "COW3").play("idle3");
    clips_of(*this, "Farmer Animation").stop("Take 001");
  }
  // Runs after the movement so the ray starts from this frame's final position.
  PlayerJumpCheck();
}

engine::Routine CapsuleManController::DialogTimer() {
  co_await engine::wait_seconds(5);
  clips_of(*this, "Farmer Animation").play("Take 001");
  co_await engine::wait_seconds(8);
}

void CapsuleManController::PlayerJumpCheck() {
  engine::RaycastHit hit;
  isGrounded = engine().physics().raycast_down(game_object().position(), 1.1f, hit);
}

void CapsuleManController::PlayerJump() {
  // Overwrites the whole velocity, so sideways motion is dropped too; the flag dates from the
  // latest ground check.
  if (isGrounded) engine::must(myRigidbody, "myRigidbody").velocity = {0, 5, 0};
}
