#pragma once
// The headless scenario runner: plays a scenario file (one command a line, see
// docs/scenarios.md) against the game built from the scene files, and writes a transcript
// that is the same byte for byte for the same scenario, options and seed.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ScenarioOptions {
  /// Folder with build.txt and the scene files.
  std::string scenes_dir;
  /// Preferences file; empty keeps the preferences in memory for the run.
  std::string prefs_path;
  /// Seed of the engine's random source (a `seed` command in the scenario overrides it).
  std::uint64_t seed = 1;
  /// Real seconds of one frame (a `frametime` command overrides it).
  float frame_time = 1.0f / 60.0f;
  /// Leaves the engine's log lines out of the transcript.
  bool quiet = false;
};

/// The frame time as the runner plays it, a float: `seconds` from 1/1000 to 1/3 once made a
/// float (a denormal or 0 would run no frame for a wait). False for anything else.
bool usable_frame_time(double seconds, float& out);
/// What usable_frame_time takes, for messages.
inline constexpr std::string_view kFrameTimeRange = "from 1/1000 to 1/3 s";

/// Exit codes of a run, also the exit status of farmcart-run.
enum class ScenarioStatus : int {
  Passed = 0,
  /// An assertion failed or a command could not be carried out.
  Failed = 1,
  /// The scenario is malformed, unreadable, or the game could not be set up.
  Malformed = 2,
};

struct ScenarioResult {
  ScenarioStatus status = ScenarioStatus::Passed;
  /// Commands carried out, the failing one included.
  int commands = 0;
  int assertions_passed = 0;
  /// Frames the game ran and the game seconds they made (real time, unscaled).
  std::int64_t frames = 0;
  double game_seconds = 0;
};

/// Plays `text` as a scenario; `file` names it in messages. Every line of output (log lines,
/// prints, the failure or the summary) goes to `out`. Resets the process-wide game state
/// first, so runs in one process start alike.
ScenarioResult run_scenario(std::string_view text, std::string_view file,
                            const ScenarioOptions& options, std::ostream& out);

/// Reads and checks `text` as run_scenario does before the game starts, without playing it:
/// Malformed, with one line in `out` for each line in error, or Passed.
ScenarioStatus check_scenario(std::string_view text, std::string_view file, std::ostream& out);

/// Reads the file at `path` and plays it; `label` names it in messages (the path if empty).
ScenarioResult run_scenario_file(const std::string& path, const ScenarioOptions& options,
                                 std::ostream& out, std::string_view label = {});

struct ScenarioCommandInfo {
  /// "frame", or two words for the families: "print state", "assert log contains".
  std::string name;
  /// The arguments, as docs/scenarios.md writes them.
  std::string usage;
};

/// Every command the runner knows, in the order of its command table.
std::vector<ScenarioCommandInfo> scenario_commands();

}  // namespace app
