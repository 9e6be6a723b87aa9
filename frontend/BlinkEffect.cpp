/*
 * Hands the blinking to a routine that never finishes and suspends itself between colour changes.
 */
#include "frontend/BlinkEffect.hpp"

#include "platform/engine.hpp"
#include "platform/render.hpp"

void BlinkEffect::start() { engine().start_routine(*this, Blink()); }

engine::Routine BlinkEffect::Blink() {
  for (;;) {
    // Only alpha hides the sprite; the object stays active.
    game_object().require<engine::Sprite>().color = {1, 1, 1, 0};
    time = engine().random().value();
    co_await engine::wait_seconds(time);
    game_object().require<engine::Sprite>().color = {1, 1, 1, 1};
    time = engine().random().value();
    co_await engine::wait_seconds(time);
  }
}
