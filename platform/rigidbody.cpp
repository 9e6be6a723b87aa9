/*
 * Moves the body's object directly, and enters the body in the engine's physics on enable,
 * removing it on disable or destroy.
 */
#include "platform/rigidbody.hpp"

#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace engine {

void Rigidbody::move_position(Vec3 position) { game_object().set_position(position); }

void Rigidbody::on_enable() { engine().physics().add(*this); }
void Rigidbody::on_disable() { engine().physics().remove(*this); }
void Rigidbody::on_destroy() { engine().physics().remove(*this); }

}  // namespace engine
