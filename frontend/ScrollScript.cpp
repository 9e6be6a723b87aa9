/*
 * Moves the object in update by a step scaled to the frame time; the defaults give -3 units a
 * second in x.
 */
#include "frontend/ScrollScript.hpp"

#include "platform/engine.hpp"
#include "platform/registry.hpp"

void ScrollScript::describe(engine::Fields<ScrollScript>& f) {
  f.field("speed", &ScrollScript::speed).field("direction", &ScrollScript::direction);
}

void ScrollScript::update() {
  const float dt = engine().time().delta_time;
  game_object().translate({speed.x * direction.x * dt, speed.y * direction.y * dt, 0});
}
