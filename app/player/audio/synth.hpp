#pragma once
// The game's sounds, synthesised at start from a few oscillators and envelopes: nothing is
// read from disk. Each clip the scenes name has a recipe here; a name without one gets a
// short soft blip, so a new cue is heard rather than lost.

#include <string_view>
#include <vector>

namespace player::audio {

inline constexpr int kRate = 22050;  ///< Samples a second, mono.

/// One synthesised clip: samples from -1 to 1.
struct Clip {
  std::vector<float> samples;
  double seconds() const { return static_cast<double>(samples.size()) / kRate; }
};

/// The clip called `name` in the scenes ("menu_theme", "farm_drive", "click", "play",
/// "swish", "level_complete", "level_fail", "pickup", "hit"), or the blip. `length` (seconds,
/// 0: the recipe's own) sets the length of tunes that loop.
Clip synthesise(std::string_view name, double length = 0);

/// One hoof beat and one turn of a wheel's rumble, for the cart's own sound.
Clip hoof_beat();
Clip wheel_rumble();

}  // namespace player::audio
