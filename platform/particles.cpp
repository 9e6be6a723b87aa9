/*
 * Stores a play flag and start time, then derives expiry from the engine clock when asked.
 */
#include "platform/particles.hpp"

#include "platform/engine.hpp"

namespace engine {

void ParticleSystem::awake() {
  if (play_on_awake) play();
}

void ParticleSystem::play() {
  playing_ = true;
  started_ = engine().time().time;
  ++plays_;
}

void ParticleSystem::stop() { playing_ = false; }

bool ParticleSystem::is_playing() const {
  if (!playing_) return false;
  // The end is exclusive: duration 1 started at 5 is over at 6.
  return loop || engine().time().time - started_ < static_cast<double>(duration);
}

float ParticleSystem::playing_time() const {
  return is_playing() ? static_cast<float>(engine().time().time - started_) : 0.0f;
}

}  // namespace engine
