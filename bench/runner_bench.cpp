// Level 1 played whole in the scenario runner, as tests/scenarios/mission_level1.scn drives it
// with the buttons: the scene loaded, the panel dismissed, the cart steered to its checkpoint
// and the completion dialog in. The aim is at least 10,000 times real time with the log off
// (--quiet) and no allocation a frame while the level runs; the same run with the transcript
// written (to a stream that drops it) is the peer.
//
// realtime_x: game seconds played / wall seconds of the whole run (set-up and load included).
// allocs_per_frame: allocations of 1,000 frames of driving, the difference of two runs that
// differ only in those frames, so the scene load does not count.

#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <string>

#include "app/core/game_setup.hpp"
#include "app/core/scenario.hpp"
#include "platform/file_io.hpp"
#include "platform/scene_file.hpp"
#include "support/alloc_counter.hpp"

namespace {

constexpr const char* kStart =
    "load \"Gameplay\"\n"
    "frame\n"
    "press \"MissionOk\"\n"
    "wait 1\n"
    "hold \"right\"\n"
    "frame 41\n"
    "release \"right\"\n";

constexpr const char* kLevel =
    "frame 1470\n"
    "hold \"right\"\n"
    "frame 1\n"
    "release \"right\"\n"
    "frame 412\n"
    "frame 30\n"
    "assert state GameController.gameover true\n"
    "wait 0.6\n"
    "assert position \"LevelCompleteDialog\" (0, 0, 0) 0.001\n";

// frame + wait 1 + 41 + 1470 + 1 + 412 + 30 + wait 0.6
constexpr double kLevelFrames = 1 + 60 + 41 + 1470 + 1 + 412 + 30 + 36;

class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

bool play(const std::string& text, bool quiet) {
  static Discard sink;
  std::ostream out(&sink);
  app::ScenarioOptions o;
  o.scenes_dir = FARMCART_DEFAULT_SCENES;
  o.quiet = quiet;
  return app::run_scenario(text, "level1.scn", o, out).status == app::ScenarioStatus::Passed;
}

double allocs_per_driving_frame(bool quiet) {
  const std::string shorter = std::string(kStart) + "frame 200\n";
  const std::string longer = std::string(kStart) + "frame 1200\n";
  play(shorter, quiet);  // warm what is made once a process
  std::size_t a = test_support::allocation_count();
  play(shorter, quiet);
  std::size_t b = test_support::allocation_count();
  play(longer, quiet);
  std::size_t c = test_support::allocation_count();
  return (static_cast<double>(c - b) - static_cast<double>(b - a)) / 1000.0;
}

void run_level(benchmark::State& state, bool quiet) {
  const std::string text = std::string(kStart) + kLevel;
  if (!play(text, quiet)) {
    state.SkipWithError("level 1 did not play through");
    return;
  }
  for (auto _ : state) {
    if (!play(text, quiet)) {
      state.SkipWithError("level 1 did not play through");
      return;
    }
  }
  const double game_seconds = kLevelFrames / 60.0;
  state.counters["realtime_x"] = benchmark::Counter(
      game_seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["us_per_frame"] = benchmark::Counter(
      kLevelFrames * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = allocs_per_driving_frame(quiet);
}

// What of a level is not play: the game made, the scene loaded and one frame, then torn down.
// The scene's parse is made once a process (the runner's preparer keeps it), so it is not in
// here: BM_RunnerGameplayParse times it. allocs_per_run: allocations of one of these.
void BM_RunnerSetUpAndLoad(benchmark::State& state) {
  const std::string text = "load \"Gameplay\"\nframe\n";
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = test_support::allocation_count();
    if (!play(text, true)) {
      state.SkipWithError("the gameplay scene did not load");
      return;
    }
    allocations += test_support::allocation_count() - before;
  }
  state.counters["allocs_per_run"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// What a runner process pays once and the benchmarks above only in their first run: reading,
// parsing and checking scenes/gameplay.scene with the game's registry.
void BM_RunnerGameplayParse(benchmark::State& state) {
  std::string text;
  if (!engine::read_text_file(std::string(FARMCART_DEFAULT_SCENES) + "/gameplay.scene", text).ok()) {
    state.SkipWithError("cannot read scenes/gameplay.scene");
    return;
  }
  std::string error;
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = test_support::allocation_count();
    auto scene = engine::parse_scene(text, "gameplay.scene", app::game_registry(), error);
    allocations += test_support::allocation_count() - before;
    if (!scene) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(scene);
  }
  state.counters["allocs_per_load"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_RunnerLevel1Quiet(benchmark::State& state) { run_level(state, true); }
void BM_RunnerLevel1LogOn(benchmark::State& state) { run_level(state, false); }
BENCHMARK(BM_RunnerLevel1Quiet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunnerLevel1LogOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunnerSetUpAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunnerGameplayParse)->Unit(benchmark::kMillisecond);

}  // namespace
