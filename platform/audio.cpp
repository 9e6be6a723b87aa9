/*
 * A source is a small state machine whose position grows by unscaled frame time in update(). The
 * listener's pause is kept apart from the source's own state and looked up on each query, so
 * lifting it lets held sources go on without a call to them. Volume is likewise worked out when
 * asked for.
 */
#include "platform/audio.hpp"

#include <cmath>

#include "platform/engine.hpp"
#include "platform/services.hpp"

namespace engine {

namespace {
float unit(float v) {
  // The negated test matters: every comparison with NaN is false, so NaN lands here instead of
  // passing through as a volume.
  if (!(v > 0.0f)) return 0.0f;  // NaN too
  return v > 1.0f ? 1.0f : v;
}
}  // namespace

void AudioListener::set_volume(float volume) { volume_ = unit(volume); }

// ---- sources -------------------------------------------------------------------------------

const AudioListener& AudioSource::listener() const { return engine().services().listener; }

bool AudioSource::held() const { return listener().paused() && !ignore_listener_pause; }

void AudioSource::awake() {
  if (play_on_awake) play();
}

void AudioSource::update() {
  if (state_ != PlayState::Playing || held()) return;
  position_ += static_cast<double>(engine().time().unscaled_delta_time);
  const auto end = static_cast<double>(length);
  // With a length of 0 the position keeps growing and the source never ends by itself.
  if (!(end > 0) || position_ < end) return;
  if (loop) {
    // The remainder keeps the overshoot, even past several rounds: with length 2, position 2.5
    // becomes 0.5 and 5 becomes 1.
    position_ = std::fmod(position_, end);
  } else {
    stop();
  }
}

void AudioSource::play() {
  if (state_ == PlayState::Paused) {
    state_ = PlayState::Playing;
    return;
  }
  // A source that is already playing also gets here, so it rewinds and counts as a new start.
  state_ = PlayState::Playing;
  position_ = 0;
  ++plays_;
}

void AudioSource::pause() {
  if (state_ == PlayState::Playing) state_ = PlayState::Paused;
}

void AudioSource::unpause() {
  if (state_ == PlayState::Paused) state_ = PlayState::Playing;
}

void AudioSource::stop() {
  state_ = PlayState::Stopped;
  position_ = 0;
}

float AudioSource::effective_volume() const {
  // The field is public and may hold any value, so it is clamped on reading.
  const float own = unit(volume);
  return ignore_listener_volume ? own : own * listener().volume();
}

bool AudioSource::audible() const {
  return state_ == PlayState::Playing && !held() && effective_volume() > 0.0f;
}

std::string_view AudioSource::state_name(PlayState state) {
  switch (state) {
    case PlayState::Stopped: return "stopped";
    case PlayState::Playing: return "playing";
    case PlayState::Paused: return "paused";
  }
  return "stopped";
}

// ---- mixer ---------------------------------------------------------------------------------

bool AudioMixer::set_float(std::string_view name, float value) {
  for (auto& [n, v] : parameters) {
    if (n == name) {
      v = value;
      return true;
    }
  }
  engine().log().warning("audio: mixer \"" + game_object().name() +
                         "\" exposes no parameter \"" + std::string(name) + "\"");
  return false;
}

std::optional<float> AudioMixer::get_float(std::string_view name) const {
  for (const auto& [n, v] : parameters) {
    if (n == name) return v;
  }
  return std::nullopt;
}

}  // namespace engine
