#pragma once
// Makes the engine's audio state heard: every playing AudioSource of the scenes plays its
// synthesised clip from where the source is, at the source's effective volume times its
// mixer group's level; the listener's pause holds what it holds; the followed cart adds hoof
// beats and wheel rumble that follow its speed. The window feeds the output to SDL's audio;
// tests render it into a buffer.
//
// Mixer groups: a looping source is music (the mixer's "Music" level), any other a sound
// ("BG_Sound"). Levels are decibels, -80 and below silent.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/player/audio/synth.hpp"
#include "platform/math.hpp"

namespace engine {
class AudioSource;
class Engine;
class GameObject;
}  // namespace engine

namespace player::audio {

/// Gain of a mixer level in decibels (-80 and below: 0).
float gain_of_db(float db);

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
    bool loop, heard, ended, seen;
  };
  const Clip& clip_for(const std::string& name, double length);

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
  double hoof_clock_ = 0;
  std::size_t hoof_cursor_ = 0, wheel_cursor_ = 0;
  bool hoof_left_ = false;
};

}  // namespace player::audio
