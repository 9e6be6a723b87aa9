/*
 * Turns the command-line words into one options value, or into a one-line error and no value. Each
 * word goes through a single loop that splits off an attached =value, matches the name and checks
 * the value on the spot, so the first mistake ends the parse. Rules between two options are tested
 * after the loop, which makes the order of the words irrelevant. When an option is repeated, the
 * later value replaces the earlier one.
 */
#include "app/player/options.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace player {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file. The text is written by hand, so a new option has
// to be added both here and in parse_options.
const std::string_view kUsage =
    "usage: farmcart-play [--level N] [--prefs PATH] [--seed N] [--scenes DIR] [--size WxH]\n"
    "                     [--keys FILE] [--record FILE] [--frames N] [--stats] [--log] [--mute]\n"
    "                     [--analytics FILE] [--dev]\n"
    "       farmcart-play --screenshot OUT.png [--after SECONDS] [--level N] [--keys FILE] ...\n"
    "Plays the game in a window: arrows or WASD drive, P pauses, Enter is the panel's OK,\n"
    "Escape the back key; the mouse and touches press the on-screen buttons. With no options\n"
    "the game starts at its first scene; --level N starts level N directly. --screenshot\n"
    "plays SECONDS (and the key events of --keys) without a window and writes a PNG.\n"
    "The game's warnings and errors go to stderr; --log sends every log line. The game's\n"
    "sound plays on the default audio device (--mute: none); without one it plays silent.\n"
    "--scene NAME starts at that scene of the build list (\"AlternateMenu\", \"Cracks\"...).\n"
    "--dev offers the developer panels (the garage's ad test).\n";

namespace {

// Accepts a number only when it uses up the whole text: "12x" stops at the x and fails, and so do
// an empty text and a value too large for T. After a failure `out` may already hold the leading
// 12, so callers must give up rather than read it.
template <class T>
bool parse_whole(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc{} && p == s.data() + s.size();
}

// from_chars also reads "inf" and "nan" as doubles, hence the extra finite test.
bool parse_seconds(std::string_view s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc{} && p == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::optional<PlayerOptions> parse_options(const std::vector<std::string>& args, std::string& error) {
  PlayerOptions o;
  bool after_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view value;
    bool inline_value = false;
    // Only the first = splits, so a value may contain more of them: --prefs=a=b gives the name
    // --prefs and the value a=b.
    if (arg.starts_with("--")) {
      if (auto eq = arg.find('='); eq != std::string_view::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inline_value = true;
      }
    }
    // Gets the value from the = form or else from the next word, moving `i` past it so the loop
    // does not read it as an option. The next word is taken even when it starts with dashes. An
    // attached value may be empty, which is why the callers test for that themselves.
    auto take = [&](const char* what) -> bool {
      if (inline_value) return true;
      if (i + 1 >= args.size()) {
        error = std::string(arg) + " needs " + what;
        return false;
      }
      value = args[++i];
      return true;
    };
    // Must run while `arg` still names the option, since the message starts with it.
    auto bad = [&](const std::string& why) {
      error = std::string(arg) + ": " + why;
      return std::nullopt;
    };

    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--level") {
      if (!take("a level number")) return std::nullopt;
      // The range goes to 10 here so that 9 and 10 reach the more exact message below; 0 and 11
      // stop at this one.
      if (!parse_whole(value, o.start.level) || o.start.level < 1 || o.start.level > 10) {
        return bad("expected a level from 1 to 8, got \"" + std::string(value) + "\"");
      }
      // Levels 9 and 10 have a slot in the game state but nothing to drive to.
      if (o.start.level > 8) {
        return bad("level " + std::string(value) + " has no content (the game has levels 1 to 8)");
      }
    } else if (arg == "--dev" && !inline_value) {
      // A switch takes no value, so --dev=1 does not match here and ends as an unknown option.
      o.start.developer = true;
    } else if (arg == "--scene") {
      if (!take("a scene name")) return std::nullopt;
      if (value.empty()) return bad("expected a scene name");
      o.start.scene = std::string(value);
    } else if (arg == "--prefs") {
      if (!take("a file path")) return std::nullopt;
      if (value.empty()) return bad("expected a file path");
      o.start.prefs_path = std::string(value);
    } else if (arg == "--analytics") {
      if (!take("a file path")) return std::nullopt;
      if (value.empty()) return bad("expected a file path");
      o.start.analytics_path = std::string(value);
    } else if (arg == "--seed") {
      if (!take("a number")) return std::nullopt;
      if (!parse_whole(value, o.start.seed)) return bad("expected a whole number, 0 or more");
    } else if (arg == "--scenes") {
      if (!take("a folder")) return std::nullopt;
      if (value.empty()) return bad("expected a folder");
      o.start.scenes_dir = std::string(value);
    } else if (arg == "--size") {
      if (!take("WIDTHxHEIGHT")) return std::nullopt;
      auto x = value.find('x');
      // Splits at the first x, so "1280x720x2" leaves "720x2" as the height and fails the
      // whole-text parse. The tests run left to right, so the sizes are compared only after both
      // were read.
      if (x == std::string_view::npos || !parse_whole(value.substr(0, x), o.width) ||
          !parse_whole(value.substr(x + 1), o.height) || o.width < 64 || o.height < 64 ||
          o.width > kMaxScreenSide || o.height > kMaxScreenSide) {
        return bad("expected WIDTHxHEIGHT, each 64 to " + std::to_string(kMaxScreenSide) +
                   ", like 1280x720");
      }
    } else if (arg == "--screenshot") {
      if (!take("an output file")) return std::nullopt;
      if (value.empty()) return bad("expected an output file");
      o.screenshot = std::string(value);
    } else if (arg == "--after") {
      if (!take("seconds")) return std::nullopt;
      if (!parse_seconds(value, o.after) || o.after < 0 || o.after > 24 * 3600) {
        return bad("expected seconds from 0 to 86400, got \"" + std::string(value) + "\"");
      }
      // Remembered apart from the value, because 0 seconds is both the default and a valid
      // request.
      after_given = true;
    } else if (arg == "--keys") {
      if (!take("a file")) return std::nullopt;
      if (value.empty()) return bad("expected a file");
      o.keys = std::string(value);
    } else if (arg == "--record") {
      if (!take("a file")) return std::nullopt;
      if (value.empty()) return bad("expected a file");
      o.record = std::string(value);
    } else if (arg == "--frames") {
      if (!take("a number")) return std::nullopt;
      if (!parse_whole(value, o.frames) || o.frames < 1) return bad("expected a number of frames, 1 or more");
    } else if (arg == "--stats" && !inline_value) {
      o.stats = true;
    } else if (arg == "--log" && !inline_value) {
      o.log = true;
    } else if (arg == "--mute" && !inline_value) {
      o.mute = true;
    } else if (arg == "--scenario") {
      return bad("not available yet: the scenario runner does not hand its game over (see docs/player.md); "
                 "use --level N with --keys FILE");
    } else {
      // Quotes the full word, with any =value, because `arg` was cut down to the name.
      error = "unknown option \"" + std::string(args[i]) + "\"";
      return std::nullopt;
    }
  }
  // Level 0 stands for "not given"; the loop lets through only 1 to 8.
  if (!o.start.scene.empty() && o.start.level != 0) {
    error = "--scene and --level each choose where the game starts; give one";
    return std::nullopt;
  }
  if (after_given && o.screenshot.empty()) {
    error = "--after goes with --screenshot";
    return std::nullopt;
  }
  // A frame count of 0 means the option was absent, since the loop demands at least 1.
  if (!o.screenshot.empty() && (!o.record.empty() || o.frames || o.stats)) {
    error = "--record, --frames and --stats are for the window, not --screenshot";
    return std::nullopt;
  }
  // A screenshot leaves the player's own progress alone unless a file is named.
  if (!o.screenshot.empty() && o.start.prefs_path.empty()) o.start.prefs_in_memory = true;
  return o;
}

}  // namespace player
