/*
 * Defines a physics step that does nothing, whatever the time step.
 */
#include "platform/physics.hpp"
namespace engine {
void Physics::step(float) { (void)engine_; }
}  // namespace engine
