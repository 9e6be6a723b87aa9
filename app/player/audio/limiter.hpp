#pragma once
// The mixer's last stage: a look-ahead peak limiter, so cues that land on each other (a jingle
// over the ambience, the hooves and a click) never reach full scale and clip. Below its
// ceiling it passes the sound through unchanged, only a few milliseconds late.

#include <array>
#include <cstddef>
#include <span>

namespace player::audio {

class Limiter {
 public:
  Limiter() { need_.fill(1.0f); }

  /// The highest sample it lets out: -1 dBFS.
  static constexpr float kCeiling = 0.891f;
  /// How far it looks ahead, in samples (about 3 ms): the delay it adds.
  static constexpr std::size_t kLookAhead = 64;

  /// Limits `samples` in place; consecutive calls are one continuous stream.
  void process(std::span<float> samples);
  /// The gain it applies now (1: not limiting).
  float gain() const { return gain_; }

 private:
  std::array<float, kLookAhead> delay_{};
  std::array<float, kLookAhead> need_{};  // the gain each delayed sample needs
  std::size_t at_ = 0;
  std::size_t over_ = 0;  // delayed samples that need less than 1
  float gain_ = 1.0f;
};

}  // namespace player::audio
