#pragma once
// The command line of farmcart-play.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/player/session.hpp"

namespace player {

/// The largest window or screenshot side in pixels (a 4096x4096 screenshot is 64 MiB of
/// pixels before it is compressed).
inline constexpr int kMaxScreenSide = 4096;

struct PlayerOptions {
  StartOptions start;
  int width = 1280;
  int height = 720;
  /// Screenshot mode: the PNG to write; empty for the window.
  std::string screenshot;
  /// Seconds of play before the screenshot (frames of 1/60 s).
  double after = 0;
  /// Recorded key events to play (times from the start).
  std::string keys;
  /// The window's key events are written here, in the same form.
  std::string record;
  /// Window: quit after this many frames (0: when closed), printing the frame times.
  long long frames = 0;
  bool stats = false;
  /// Every log line to stderr; otherwise warnings and errors only.
  bool log = false;
  /// No sound even when there is an audio device.
  bool mute = false;
  bool help = false;
};

extern const std::string_view kUsage;

/// Reads the arguments; nullopt with `error` (one line) when they are wrong.
std::optional<PlayerOptions> parse_options(const std::vector<std::string>& args, std::string& error);

}  // namespace player
