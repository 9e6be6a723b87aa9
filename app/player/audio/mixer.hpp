#pragma once
// Makes the engine's audio state heard: every playing AudioSource of the scenes plays its
// synthesised clip from where the source is, at the source's effective volume times its
// mixer group's level; the listener's pause holds what it holds; the followed cart adds hoof
// beats and wheel rumble that follow its speed. The window feeds the output to SDL's audio;
// tests render it into a buffer.
//
// Mixer groups: each source plays through the mixer level its `mixer_group` names ("Music"
// for the music, "BG_Sound" for the sounds); the cart's own sound and the CueOnShrink cues go
// through "BG_Sound". A level is where its slider stands, from -80 (off) to 0 (full), heard as
// loudness is: the gain is the square of the slider's fraction, so half the slider is about
// -12 dB. A level change reaches every playing sound within the frame, ramped over the next
// block so it does not click. A limiter at the end keeps peaks under full scale.
//
// Free of SDL: the window's device (device.hpp) and a browser's audio both pull from render().

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/player/audio/limiter.hpp"
#include "app/player/audio/synth.hpp"
#include "platform/math.hpp"

namespace engine {
class AudioSource;
class Engine;
class GameObject;
class Log;
}  // namespace engine

namespace player::audio {

/// Lowest and highest mixer level: where the settings' sliders stand at either end.
inline constexpr float kLevelOff = -80.0f, kLevelFull = 0.0f;
/// Gain of a mixer level: the square of its fraction of the way from kLevelOff (0, silent) to
/// kLevelFull (1); levels outside are held to the ends.
float gain_of_level(float level);

class Mixer {
 public:
  Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  /// Takes the engine's audio state after a frame of `seconds`; `cart` (may be null) is the
  /// cart the camera follows.
  void update(engine::Engine& engine, const engine::GameObject* cart, float seconds);
  /// Mixes the next `out.size()` samples (kRate a second) of what is heard.
  void render(std::span<float> out);

  /// Sources heard now.
  std::size_t voices_heard() const;

 private:
  struct Voice {
    const engine::AudioSource* source;
    std::uint64_t object_id;
    int plays;
    const Clip* clip;
    std::size_t cursor;
    float gain;
    float applied;  // the gain the last block ended on; the next ramps from it to `gain`
    bool loop, heard, ended, seen;
  };
  // The clip of that name, made on first use; a name without a recipe is silence, logged once.
  const Clip& clip_for(const std::string& name, double length, engine::Log& log);

  // One-shot cues of CueOnShrink: the watched object's last x scale, and the cue playing.
  struct Watch {
    const void* rule;
    float reference;  // the width it stood at before it began to shrink
    float last_x;
    int still;  // updates since it last changed
    bool seen;
  };
  struct OneShot {
    const Clip* clip;
    std::size_t cursor;
  };
  std::vector<Watch> watches_;
  std::vector<OneShot> shots_;
  std::map<std::string, Clip, std::less<>> clips_;
  std::vector<Voice> voices_;
  Clip hoof_, wheel_;
  // The cart's own sound.
  engine::Vec3 cart_last_{};
  std::uint64_t cart_id_ = 0;
  float cart_speed_ = 0, drive_gain_ = 0, shot_gain_ = 0;
  Limiter limiter_;
  double hoof_clock_ = 0;
  std::size_t hoof_cursor_ = 0, wheel_cursor_ = 0;
  bool hoof_left_ = false;
};

}  // namespace player::audio
