#pragma once
// Animation clips by name, with a default clip. Headless, a clip "plays" until stopped
// or until its length has passed (looping clips play until stopped).

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"

namespace engine {

class Animation final : public Component {
 public:
  std::vector<std::string> clips;  ///< Names of the clips this object has.
  std::string clip;                ///< The default clip; empty for none.
  bool play_automatically = false; ///< Plays the default clip when the object first wakes.

  void awake() override;

  /// Plays the default clip; false when there is none.
  bool play();
  /// Plays `name` from its start; logs a warning and returns false when there is no such clip.
  bool play(std::string_view name);
  /// Stops every clip.
  void stop();
  /// Stops `name` if it is playing.
  void stop(std::string_view name);
  bool is_playing() const { return !playing_.empty(); }
  bool is_playing(std::string_view name) const { return playing_ == name; }
  /// The clip playing now, or empty.
  const std::string& playing() const { return playing_; }
  /// How many times a clip was started (tests and the player's drawing use it).
  int plays() const { return plays_; }

 private:
  std::string playing_;
  int plays_ = 0;
};

}  // namespace engine
