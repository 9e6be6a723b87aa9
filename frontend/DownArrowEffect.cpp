/*
 * Starts one endless ping-pong move whose target is worked out once from the position at start:
 * from y = 3 it runs to 2.8 and back.
 */
#include "frontend/DownArrowEffect.hpp"

#include "platform/game_object.hpp"
#include "platform/tween.hpp"

void DownArrowEffect::start() {
  const engine::Vec3 p = game_object().position();
  engine::tween::move_to(game_object(), {.x = p.x,
                                         .y = p.y - 0.2f,
                                         .z = 0.0f,
                                         .time = 0.5f,
                                         .ease = engine::Ease::OutSine,
                                         .loop = engine::tween::LoopType::PingPong});
}
