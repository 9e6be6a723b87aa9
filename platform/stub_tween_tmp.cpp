/*
 * Defines tween stepping and forgetting as operations that do nothing.
 */
#include "platform/tween.hpp"
namespace engine {
void Tweens::step(float) { (void)engine_; }
void Tweens::forget(const GameObject&) {}
}  // namespace engine
