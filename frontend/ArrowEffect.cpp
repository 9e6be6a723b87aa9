/*
 * Starts one endless ping-pong scale tween when the component starts and keeps no state or
 * per-frame code of its own.
 */
#include "frontend/ArrowEffect.hpp"

#include "platform/game_object.hpp"
#include "platform/tween.hpp"

void ArrowEffect::start() {
  engine::tween::scale_to(game_object(), {.x = 0.98f,
                                          .speed = 0.1f,
                                          .ease = engine::Ease::Linear,
                                          .loop = engine::tween::LoopType::PingPong});
}
