#include "app/core/scenario.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

#include "app/core/game_components.hpp"
#include "app/core/game_setup.hpp"
#include "app/core/scenario_support.hpp"
#include "platform/file_io.hpp"
#include "platform/prefs.hpp"

// The runner's entry points and its tables. The commands, probes and checks live in files by
// job (scenario_commands.cpp, scenario_probes.cpp, scenario_assert.cpp); a new group adds
// its table to the lists below.

namespace app {
namespace scenario {

namespace {

// Reporting comes last in the command list.
constexpr Command kReporting[] = {
    {"print", &cmd_print, "WHAT ...", false},
    {"assert", &cmd_assert, "WHAT ... EXPECTATION", false},
};

template <class Row>
std::vector<Row> join(std::initializer_list<std::span<const Row>> groups) {
  std::vector<Row> rows;
  for (std::span<const Row> g : groups) rows.insert(rows.end(), g.begin(), g.end());
  return rows;
}

}  // namespace

const std::vector<Command>& all_commands() {
  static const std::vector<Command> rows = join<Command>({
      game_commands(),
      ads_commands(),
      touch_commands(),
      frontend_commands(),
      monkey_commands(),
      effects_commands(),
      kReporting,
  });
  return rows;
}

const std::vector<Probe>& all_probes() {
  static const std::vector<Probe> rows = join<Probe>({
      game_probes(),
      frontend_probes(),
      ads_probes(),
      effects_probes(),
  });
  return rows;
}

const std::vector<Check>& all_checks() {
  static const std::vector<Check> rows = join<Check>({
      game_checks(),
      log_line_checks(),
      frontend_checks(),
  });
  return rows;
}

namespace {

/// Runs (or, in the syntax pass, checks) one line.
void dispatch(Run& run, const Line& line, bool checking) {
  Step s(run, line, checking);
  const Token& first = line.tokens.front();
  if (first.kind != Token::Kind::Word) {
    throw Malformed("expected a command, got " + describe_token(first));
  }
  std::size_t words = 0;
  const Command* c = match_row(std::span<const Command>(all_commands()), s, words);
  if (!c) {
    if (first.text == "pref") {
      s.take_command(1);
      s.expected("set, delete or clear", s.peek());
    }
    throw Malformed("unknown command " + quoted(first.text) + " (see docs/scenarios.md)");
  }
  s.take_command(words);
  c->run(s);
  if (checking && c->runs_frames) run.game_started = true;
}

}  // namespace

void run_line(Run& run, std::string_view text) {
  Line line;
  std::string error;
  if (!tokenize(text, line, error)) throw Malformed(error);
  line.source = std::string(text);
  if (line.tokens.empty()) return;
  dispatch(run, line, true);
  dispatch(run, line, false);
}

namespace {

std::vector<Line> split_lines(std::string_view text, Run& run, bool& malformed) {
  std::vector<Line> lines;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    ++number;
    Line line;
    line.number = number;
    std::string error;
    if (!tokenize(raw, line, error)) {
      run.out << run.file << ':' << number << ": " << error << '\n';
      malformed = true;
    } else if (!line.tokens.empty()) {
      lines.push_back(std::move(line));
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return lines;
}

void write_log_line(std::ostream& out, const engine::LogLine& l) {
  // One write of ready bytes (three for a long line): the game writes lines every frame.
  char line[256];
  char* end = line;
  *end++ = '[';
  end = std::to_chars(end, line + 24, l.frame).ptr;
  *end++ = ']';
  *end++ = ' ';
  std::string_view level = l.level == engine::LogLevel::Warning ? "warning: "
                           : l.level == engine::LogLevel::Error ? "error: "
                                                                  : "";
  end = std::copy(level.begin(), level.end(), end);
  if (l.text.size() < static_cast<std::size_t>(line + sizeof line - end)) {
    end = std::copy(l.text.begin(), l.text.end(), end);
    *end++ = '\n';
    out.write(line, end - line);
    return;
  }
  out.write(line, end - line);
  out.write(l.text.data(), static_cast<std::streamsize>(l.text.size()));
  out.put('\n');
}

}  // namespace
}  // namespace scenario

// This file's own entry points speak the runner's internal names.
using namespace scenario;  // NOLINT(google-build-using-namespace)

namespace {

// The syntax pass: the lines of `text`, with false when any is malformed (each said in out).
bool read_and_check(std::string_view text, Run& run, std::vector<Line>& lines) {
  // A byte-order mark from some editors, as scene files allow.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  bool malformed = false;
  lines = split_lines(text, run, malformed);
  for (const Line& line : lines) {
    try {
      dispatch(run, line, true);
    } catch (const Malformed& e) {
      run.out << run.file << ':' << line.number << ": " << e.what() << '\n';
      malformed = true;
    }
  }
  return !malformed;
}

}  // namespace

bool usable_frame_time(double seconds, float& out) {
  if (!std::isfinite(seconds)) return false;
  const auto f = static_cast<float>(std::clamp(seconds, 0.0, 1.0));
  // Checked as the float the frames run on; 1/3 as a float is a hair over 1/3.
  if (!(f >= 1.0f / 1000.0f) || !(f <= 1.0f / 3.0f)) return false;
  out = f;
  return true;
}

ScenarioStatus check_scenario(std::string_view text, std::string_view file, std::ostream& out) {
  const ScenarioOptions options;
  Run run{std::string(file), out, options, nullptr, {}, options.frame_time, 0, 0, false};
  std::vector<Line> lines;
  return read_and_check(text, run, lines) ? ScenarioStatus::Passed : ScenarioStatus::Malformed;
}

ScenarioResult run_scenario(std::string_view text, std::string_view file,
                            const ScenarioOptions& options, std::ostream& out) {
  ScenarioResult result;
  Run run{std::string(file), out, options, nullptr, {}, options.frame_time, 0, 0, false};

  // The whole file is checked before the game starts, so a typo at the end costs no run.
  std::vector<Line> lines;
  if (!read_and_check(text, run, lines)) {
    result.status = ScenarioStatus::Malformed;
    return result;
  }

  // Every run starts from the game state a fresh process has.
  reset_game_state();
  GameOptions game;
  game.scenes_dir = options.scenes_dir;
  game.prefs_path = options.prefs_path;
  game.prefs_in_memory = options.prefs_path.empty();
  game.seed = options.seed;
  std::string error;
  run.engine = make_game(game, error);
  if (!run.engine) {
    out << run.file << ": cannot set up the game: " << error << '\n';
    result.status = ScenarioStatus::Malformed;
    return result;
  }
  engine::Engine& eng = *run.engine;
  register_game_state(run.state);
  eng.log().set_capacity(kLogTail);
  eng.add_scene_unload_listener([&run](const engine::SceneInfo&) { run.loaded = true; });
  if (!options.quiet) {
    for (const engine::LogLine& l : eng.log().lines()) write_log_line(out, l);
    eng.log().set_sink([&out](const engine::LogLine& l) { write_log_line(out, l); });
  }
  run.mark = 0;
  run.errors_at_mark = 0;

  for (const Line& line : lines) {
    ++result.commands;
    try {
      dispatch(run, line, false);
    } catch (const Malformed& e) {
      out << run.file << ':' << line.number << ": " << e.what() << '\n';
      result.status = ScenarioStatus::Malformed;
      break;
    } catch (const Failure& e) {
      out << run.file << ':' << line.number << ": " << e.what() << '\n';
      result.status = ScenarioStatus::Failed;
      break;
    } catch (const std::exception& e) {
      out << run.file << ':' << line.number << ": " << line.source << ": " << e.what() << '\n';
      result.status = ScenarioStatus::Failed;
      break;
    }
  }
  result.assertions_passed = run.assertions;
  result.frames = eng.time().frame_count;
  result.game_seconds = eng.time().unscaled_time;

  // The game saves its preferences on quit; a failed save shows as a log line, and the run
  // has not passed: what it played is lost.
  if (result.status == ScenarioStatus::Passed && !eng.prefs().memory_only() &&
      !eng.prefs().save_on_exit()) {
    out << run.file << ": the last save of the preferences failed (" << options.prefs_path << ")\n";
    result.status = ScenarioStatus::Failed;
  }
  eng.log().set_sink({});
  run.engine.reset();
  if (result.status == ScenarioStatus::Passed) {
    out << "scenario " << run.file << ": " << result.commands
        << (result.commands == 1 ? " command, " : " commands, ") << result.assertions_passed
        << (result.assertions_passed == 1 ? " assertion passed" : " assertions passed") << '\n';
  }
  return result;
}

ScenarioResult run_scenario_file(const std::string& path, const ScenarioOptions& options,
                                 std::ostream& out, std::string_view label) {
  std::string name = label.empty() ? path : std::string(label);
  std::string text;
  // The one reader and size cap of the game's text files: no FIFO waits, no endless device.
  if (engine::IoStatus s = engine::read_text_file(path, text); !s.ok()) {
    out << name << ": cannot read the scenario file (" << s.message << ")\n";
    ScenarioResult r;
    r.status = ScenarioStatus::Malformed;
    return r;
  }
  return run_scenario(text, name, options, out);
}

std::vector<ScenarioCommandInfo> scenario_commands() {
  std::vector<ScenarioCommandInfo> out;
  auto add = [&out](std::string name, std::string_view usage) {
    out.push_back({std::move(name), std::string(usage)});
  };
  for (const Command& c : all_commands()) {
    if (c.name == "print") {
      for (const Probe& p : all_probes()) add("print " + std::string(p.name), p.usage);
    } else if (c.name == "assert") {
      for (const Probe& p : all_probes()) {
        if (p.name == "log") continue;  // assert log contains / lacks below
        std::string usage(p.usage);
        add("assert " + std::string(p.name), usage + (usage.empty() ? "" : " ") + std::string(p.expect));
      }
      for (const Check& k : all_checks()) add("assert " + std::string(k.name), k.usage);
    } else {
      add(std::string(c.name), c.usage);
    }
  }
  return out;
}

}  // namespace app
