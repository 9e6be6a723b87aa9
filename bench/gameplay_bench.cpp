// One frame of the real gameplay scene while level 1 runs: the mission panel dismissed through
// "okbtn", the accelerator held so the cart drives, the clock counting down, the arrow, the
// cameras and the triggers of the level all live. The aim is under 50 us and no allocation
// a frame. Every 20 s of game time the scene is loaded again and the level restarted (not
// timed), so the clock never runs out and the cart stays on its road. The log keeps the
// player's 10,000 lines.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/core/game_components.hpp"
#include "app/core/game_setup.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "support/alloc_counter.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerRun = 20 * 60;

struct RunningLevel {
  std::unique_ptr<engine::Engine> game;
  std::string error;
  int frames = 0;  // since the level was last started

  RunningLevel() {
    GameManager::ResetForTests();
    app::GameOptions options;
    options.prefs_in_memory = true;
    game = app::make_game(options, error);
    if (!game) return;
    app::connect_game_state(*game);
    game->log().set_capacity(10000);  // as the player keeps it
    restart();
  }

  // Loads the scene, starts level 1 and holds the accelerator, then lets the start settle.
  bool restart() {
    GameManager::Instance().i_CurrentLevel = 1;
    if (!game->load_scene_now("Gameplay")) {
      error = "the gameplay scene was refused";
      return false;
    }
    game->step(kFrame);
    engine::GameObject* controller = game->find("GamePlay");
    if (!controller) {
      error = "no GamePlay object";
      return false;
    }
    game->call_operation(*controller, "okbtn", "bench");
    for (int k = 0; k < 60; ++k) game->step(kFrame);  // the panel slides away in 0.5 s
    engine::GameObject* pedal = game->find("speed");
    auto* button = pedal ? pedal->get_component<engine::Button>() : nullptr;
    if (!button) {
      error = "no active \"speed\" button after the level start";
      return false;
    }
    button->press();
    for (int k = 0; k < 120; ++k) game->step(kFrame);
    frames = 0;
    if (!GameManager::Instance().b_IsTimeEnable) {
      error = "the level clock is not running";
      return false;
    }
    return true;
  }
};

void BM_GameplayFrame(benchmark::State& state) {
  RunningLevel level;
  if (!level.game) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  // Warm-up over a few restarts, until the capped log has wrapped once.
  for (int k = 0; k < 4 * kFramesPerRun; ++k) {
    if (level.frames == kFramesPerRun && !level.restart()) {
      state.SkipWithError(level.error.c_str());
      return;
    }
    level.game->step(kFrame);
    ++level.frames;
  }
  std::size_t allocations = 0;
  std::size_t log_lines = 0;
  std::size_t since = test_support::allocation_count();
  std::size_t mark = level.game->log().mark();
  for (auto _ : state) {
    if (level.frames == kFramesPerRun) {
      allocations += test_support::allocation_count() - since;
      log_lines += level.game->log().mark() - mark;
      state.PauseTiming();
      bool ok = level.restart();
      state.ResumeTiming();
      if (!ok) {
        state.SkipWithError(level.error.c_str());
        break;
      }
      mark = level.game->log().mark();
      since = test_support::allocation_count();
    }
    level.game->step(kFrame);
    ++level.frames;
  }
  allocations += test_support::allocation_count() - since;
  log_lines += level.game->log().mark() - mark;
  const auto frames = static_cast<double>(state.iterations());
  const GameManager& gm = GameManager::Instance();
  if (!gm.b_IsTimeEnable || gm.b_IsGameOver) state.SkipWithError("the level ended during the run");
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["log_lines_per_frame"] = static_cast<double>(log_lines) / frames;
}
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
