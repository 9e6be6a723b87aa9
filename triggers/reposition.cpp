/*
 * Answers a collision with a tagged body by resetting a cart's pose: the position comes from a
 * registered field, the angles are fixed in code.
 */
#include "triggers/reposition.hpp"

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

void reposition::describe(engine::Fields<reposition>& f) { f.field("place", &reposition::place); }

void reposition::on_collision_enter(const engine::Collision& collision) {
  if (!collision.game_object->compare_tag("position")) return;
  engine::GameObject& cart = find("Horse Cart");
  cart.set_local_position(place);
  cart.set_euler_angles({0, 90, 0});
}
