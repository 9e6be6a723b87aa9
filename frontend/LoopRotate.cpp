/*
 * Repeats a z rotation of whole turns, 1080 = 3 * 360, so a restart from the beginning shows no
 * jump.
 */
#include "frontend/LoopRotate.hpp"

#include "platform/game_object.hpp"
#include "platform/tween.hpp"

void LoopRotate::start() {
  engine::tween::rotate_to(game_object(), {.z = -1080.0f,
                                           .speed = 45.0f,
                                           .ease = engine::Ease::Linear,
                                           .loop = engine::tween::LoopType::Loop});
}
