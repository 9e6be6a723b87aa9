/*
 * Starts one ping-pong tween on the first frame, half a second each way; only x and y are given a
 * target.
 */
#include "frontend/ScaleBtnEffect.hpp"

#include "platform/game_object.hpp"
#include "platform/tween.hpp"

void ScaleBtnEffect::start() {
  engine::tween::scale_to(game_object(), {.x = 1.1f,
                                          .y = 1.1f,
                                          .time = 0.5f,
                                          .ease = engine::Ease::OutElastic,
                                          .loop = engine::tween::LoopType::PingPong});
}
