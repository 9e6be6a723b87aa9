#pragma once
// The game's sounds, synthesised at start from a few oscillators and envelopes: nothing is
// read from disk. Each clip the scenes name has a recipe here (a test holds the scenes to
// that); a name without one is silence, which the mixer logs once.

#include <string_view>
#include <vector>

namespace player::audio {

inline constexpr int kRate = 22050;  ///< Samples a second, mono.

/// One synthesised clip: samples from -1 to 1.
struct Clip {
  std::vector<float> samples;
  double seconds() const { return static_cast<double>(samples.size()) / kRate; }
};

/// The clip called `name` in the scenes ("menu_theme", "farm_drive", "farm_ambience", "click",
/// "play", "swish", "level_complete", "level_fail", "pickup", "hit"); empty when there is no
/// recipe of that name. `length` (seconds, 0: the recipe's own) sets the length of tunes that
/// loop.
Clip synthesise(std::string_view name, double length = 0);

/// Whether synthesise() has a recipe for `name`.
bool has_recipe(std::string_view name);
/// Every recipe's name.
std::vector<std::string_view> recipe_names();

/// One hoof beat and one turn of a wheel's rumble, for the cart's own sound.
Clip hoof_beat();
Clip wheel_rumble();

}  // namespace player::audio
