#pragma once
// Audio stand-ins: sources that play, pause and resume where they stopped, the one
// listener with its master volume and pause switch, and a mixer with named float
// parameters. Headless runs keep the state; the windowed player may make it heard.
//
// A source plays on real time (audio does not follow the time scale). While the listener
// is paused, a playing source that is not exempt from the pause is held: it stays
// "playing" but is silent and does not advance, as in common engines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.hpp"

namespace engine {

/// The one listener of the engine (Services::listener): a master volume for every source
/// that is not exempt from it, and a pause switch that holds every source not exempt from it.
class AudioListener {
 public:
  /// Master volume, 0 to 1; values outside are clamped.
  void set_volume(float volume);
  float volume() const { return volume_; }
  /// Pauses (true) or resumes (false) every source that is not exempt from the pause.
  void set_paused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

 private:
  float volume_ = 1.0f;
  bool paused_ = false;
};

enum class PlayState : std::uint8_t { Stopped, Playing, Paused };

class AudioSource final : public Component {
 public:
  std::string clip;                     ///< Name of the clip; empty plays silence.
  float volume = 1.0f;                  ///< 0 to 1.
  bool loop = false;                    ///< Starts over at the end instead of stopping.
  float length = 0.0f;                  ///< Clip length in seconds; 0 plays until stopped.
  bool play_on_awake = false;           ///< Plays when the object first wakes.
  bool ignore_listener_pause = false;   ///< Keeps playing while the listener is paused.
  bool ignore_listener_volume = false;  ///< Not scaled by the listener's volume.
  /// The mixer level it plays through: the name of one of the mixer's exposed parameters
  /// ("Music" for the music, "BG_Sound" for every other sound).
  std::string mixer_group = "BG_Sound";

  void awake() override;
  void update() override;

  /// Plays from the start; a paused source resumes where it stopped instead.
  void play();
  /// Pauses a playing source, keeping its position; nothing otherwise.
  void pause();
  /// Resumes a paused source where it stopped; nothing otherwise.
  void unpause();
  /// Stops and rewinds.
  void stop();
  /// Playing (including held by the listener's pause); false when paused or stopped.
  bool is_playing() const { return state_ == PlayState::Playing; }
  PlayState state() const { return state_; }
  /// Seconds into the clip.
  double position() const { return position_; }
  /// How many times play() started the clip from the start (resumes do not count).
  int plays() const { return plays_; }
  /// Playing and neither held by the listener's pause nor silenced by a volume of 0.
  bool audible() const;
  /// Volume heard: own volume times the listener's, unless exempt from it.
  float effective_volume() const;
  /// "playing", "paused" or "stopped".
  static std::string_view state_name(PlayState state);

 private:
  const AudioListener& listener() const;
  bool held() const;
  PlayState state_ = PlayState::Stopped;
  double position_ = 0;
  int plays_ = 0;
};

/// A mixer whose exposed float parameters are set and read by name.
class AudioMixer final : public Component {
 public:
  /// The exposed parameters with their values as authored; names are unique.
  std::vector<std::pair<std::string, float>> parameters;

  /// Sets parameter `name`; false with a warning line (nothing changes) when it is not exposed.
  bool set_float(std::string_view name, float value);
  /// The parameter's value, or nothing when the mixer does not expose it.
  std::optional<float> get_float(std::string_view name) const;
};

}  // namespace engine
