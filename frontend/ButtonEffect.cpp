/*
 * Gives the object a starting tilt and then an endless ping-pong rotation, so the tilt sets one
 * end of the swing and the tween's target the other.
 */
#include "frontend/ButtonEffect.hpp"

#include "platform/game_object.hpp"
#include "platform/tween.hpp"

void ButtonEffect::start() {
  // Tilted first, so the swing runs between +5 and -5.
  game_object().rotate({0, 0, 5});
  engine::tween::rotate_to(game_object(), {.z = -5.0f,
                                           .speed = 45.0f,
                                           .ease = engine::Ease::Linear,
                                           .loop = engine::tween::LoopType::PingPong});
}
