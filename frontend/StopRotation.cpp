/*
 * Turns the object in update, by 3 degrees when a frame takes 1/60 s.
 */
#include "frontend/StopRotation.hpp"

#include "platform/engine.hpp"

void StopRotation::update() {
  const float dt = engine().time().delta_time;
  game_object().rotate({0, 180.0f * dt, 0});
}
