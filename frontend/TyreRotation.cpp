/*
 * Turns the object in update, by 3.6 degrees when a frame takes 0.02 s.
 */
#include "frontend/TyreRotation.hpp"

#include "platform/engine.hpp"

void TyreRotation::update() {
  const float dt = engine().time().delta_time;
  game_object().rotate({180.0f * dt, 0, 0});
}
