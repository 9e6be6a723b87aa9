/*
 * Tilts the object at once, then leaves the long turn to a tween.
 */
#include "frontend/Rotation.hpp"

#include "platform/game_object.hpp"
#include "platform/tween.hpp"

void Rotation::start() {
  game_object().rotate({0, 0, 5});
  engine::tween::rotate_to(game_object(),
                           {.z = -15000.0f, .speed = 20.0f, .ease = engine::Ease::Linear});
}
