/*
 * Starts one endless ping-pong move whose target is worked out once from the position at start:
 * from x = 1 it runs to 1.2 and back.
 */
#include "frontend/LeftArrowEffect.hpp"

#include "platform/game_object.hpp"
#include "platform/tween.hpp"

void LeftArrowEffect::start() {
  const engine::Vec3 p = game_object().position();
  engine::tween::move_to(game_object(), {.x = p.x + 0.2f,
                                         .y = p.y,
                                         .z = 0.0f,
                                         .time = 0.5f,
                                         .ease = engine::Ease::OutSine,
                                         .loop = engine::tween::LoopType::PingPong});
}
