// farmcart-run: plays a scenario headless and prints what happens (see docs/scenarios.md).

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "app/core/scenario.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: farmcart-run [--scenes DIR] [--seed N] [--frame-time S] [--prefs PATH | --prefs-memory]\n"
    "                    [--quiet] [--stats] [SCENARIO]\n"
    "       farmcart-run --commands\n"
    "Plays SCENARIO (default: scenarios/demo.scn beside the scenes folder) and prints the log\n"
    "lines, the prints and a summary. --stats adds, on stderr, the frames run, the game and wall\n"
    "seconds and the ratio of the two. Exit status: 0 passed, 1 failed, 2 malformed or unusable.\n";

// Returns the exit status for malformed input, so main can return the call directly.
int usage_error(std::string_view message) {
  std::cerr << "farmcart-run: " << message << '\n' << kUsage;
  return 2;
}

// Reads a plain number or a fraction: "1/60" splits into 1 and 60 and gives about 0.0167, while
// "0.02" keeps the denominator 1. "1/", "1/0" and "1/2/3" are refused, the last because "2/3" is
// not one whole number. The range is left to usable_frame_time.
bool parse_seconds(std::string_view t, float& out) {
  double num = 0, den = 1;
  auto slash = t.find('/');
  auto part = [](std::string_view s, double& v) {
    // from_chars stops at the first character it can't use, so the end pointer must reach the end
    // of the text. It also accepts "inf" and "nan", which isfinite turns away.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc{} && p == s.data() + s.size() && std::isfinite(v);
  };
  if (!part(t.substr(0, slash), num)) return false;
  if (slash != std::string_view::npos && (!part(t.substr(slash + 1), den) || den == 0)) return false;
  return app::usable_frame_time(num / den, out);
}

/// scenarios/demo.scn of the checkout the scenes folder belongs to, else of the source tree.
std::string find_demo(const std::string& scenes_dir) {
  namespace fs = std::filesystem;
  fs::path scenes = fs::path(scenes_dir).lexically_normal();
  // A trailing slash leaves an empty last part: "game/scenes/" becomes "game/scenes" here, so that
  // the parent taken below is "game" and not the scenes folder itself.
  if (scenes.filename().empty()) scenes = scenes.parent_path();
  std::error_code ec;
  fs::path beside = scenes.parent_path() / "scenarios" / "demo.scn";
  // The error_code form does not throw, so a folder that can't be read counts as having no demo.
  // The fallback path is returned without a check that it exists.
  if (fs::is_regular_file(beside, ec)) return beside.string();
  return (fs::path(FARMCART_DEFAULT_SCENES).parent_path() / "scenarios" / "demo.scn").string();
}

}  // namespace

int main(int argc, char** argv) {
  app::ScenarioOptions options;
  options.scenes_dir = FARMCART_DEFAULT_SCENES;
  std::string scenario;
  bool prefs_file = false, prefs_memory = false, stats = false;

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    // Kept apart from `value` so that "--scenes=" counts as an empty value given inline, not as a
    // cue to take the next argument.
    bool has_inline = false;
    if (arg.starts_with("--")) {
      // Splits "--seed=7" into "--seed" and "7". Only the first '=' counts, so a path may contain
      // more of them.
      if (auto eq = arg.find('='); eq != std::string_view::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        has_inline = true;
      }
    }
    // Moves `i` on when the value is the next argument, so the loop does not read it again as an
    // option. That argument is taken whatever it looks like, even with a leading dash.
    auto take_value = [&](std::string_view& out) {
      if (has_inline) {
        out = value;
        return true;
      }
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--commands") {
      for (const app::ScenarioCommandInfo& c : app::scenario_commands()) {
        std::cout << c.name << (c.usage.empty() ? "" : " ") << c.usage << '\n';
      }
      return 0;
    } else if (arg == "--scenes") {
      if (!take_value(v) || v.empty()) return usage_error("--scenes needs a folder");
      options.scenes_dir = std::string(v);
    } else if (arg == "--seed") {
      std::uint64_t seed = 0;
      if (!take_value(v)) return usage_error("--seed needs a number");
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      // An unsigned from_chars refuses a minus sign and reports a number above 64 bits as an
      // error; "12x" fails because the end is not reached.
      if (v.empty() || ec != std::errc{} || p != v.data() + v.size()) {
        return usage_error("--seed needs a whole number, 0 or more");
      }
      options.seed = seed;
    } else if (arg == "--frame-time") {
      if (!take_value(v) || !parse_seconds(v, options.frame_time)) {
        return usage_error("--frame-time needs seconds " + std::string(app::kFrameTimeRange) +
                           " (like 1/60 or 0.02)");
      }
    } else if (arg == "--prefs") {
      if (!take_value(v) || v.empty()) return usage_error("--prefs needs a file path");
      options.prefs_path = std::string(v);
      prefs_file = true;
    } else if (arg == "--prefs-memory" && !has_inline) {
      // A flag given a value, such as "--quiet=1", matches none of these branches and ends up as
      // an unknown option.
      prefs_memory = true;
    } else if (arg == "--quiet" && !has_inline) {
      options.quiet = true;
    } else if (arg == "--stats" && !has_inline) {
      stats = true;
    } else if (arg.starts_with("-") && arg != "-") {
      // Prints argv[i] because `arg` may have lost its "=value" part. A lone "-" does not come
      // here but is taken as the scenario's name.
      return usage_error("unknown option " + std::string(argv[i]));
    } else if (!scenario.empty()) {
      return usage_error("only one scenario at a time");
    } else {
      scenario = std::string(arg);
    }
  }
  // Tested after the loop, so the order of the two options does not matter.
  if (prefs_file && prefs_memory) return usage_error("--prefs and --prefs-memory exclude each other");

  // Wall time of the whole run as a process sees it: set-up and scene loads included.
  const auto started = std::chrono::steady_clock::now();
  app::ScenarioResult result;
  // The demo is looked up only now, when a --scenes anywhere on the command line has taken effect.
  if (scenario.empty()) {
    result = app::run_scenario_file(find_demo(options.scenes_dir), options, std::cout,
                                    "scenarios/demo.scn");
  } else {
    result = app::run_scenario_file(scenario, options, std::cout);
  }
  // Sends the scenario's output out before the stats go to stderr, so the two keep their order on
  // a shared terminal.
  std::cout.flush();
  if (stats) {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[160];
    // 30 s of game in 0.5 s of wall time prints as 60x; a wall time of 0 prints 0x instead of
    // dividing by it.
    std::snprintf(line, sizeof line, "stats: %lld frames, %.2f s of game, %.4f s wall, %.0fx real time\n",
                  static_cast<long long>(result.frames), result.game_seconds, wall,
                  wall > 0 ? result.game_seconds / wall : 0.0);
    std::cerr << line;
  }
  return static_cast<int>(result.status);
}
