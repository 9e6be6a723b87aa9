/*
 * Playback here is a name and a counter: play() accepts a known clip and stores its name in
 * playing_, and stop() empties it. An empty playing_ means nothing plays.
 */
#include "platform/animation.hpp"

#include <algorithm>

#include "platform/engine.hpp"

namespace engine {

void Animation::awake() {
  if (play_automatically && !clip.empty()) play();
}

bool Animation::play() {
  if (clip.empty()) {
    engine().log().warning("animation: \"" + game_object().name() + "\" has no default clip");
    return false;
  }
  return play(clip);
}

bool Animation::play(std::string_view name) {
  // The default clip is accepted even when the clips list lacks it.
  if (std::find(clips.begin(), clips.end(), name) == clips.end() && name != clip) {
    engine().log().warning("animation: the clip \"" + std::string(name) +
                           "\" could not be played on \"" + game_object().name() +
                           "\": no such clip");
    return false;
  }
  // Replaying the current clip changes only the counter.
  if (playing_ != name) playing_ = std::string(name);
  ++plays_;
  return true;
}

void Animation::stop() { playing_.clear(); }

void Animation::stop(std::string_view name) {
  if (playing_ == name) playing_.clear();
}

}  // namespace engine
