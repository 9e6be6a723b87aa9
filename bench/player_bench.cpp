// The windowed player's frame on the gameplay scene at 1280x720: the engine's step, the draw
// list built from the scene, and painting it with SDL's software renderer (what screenshots
// use; a window's accelerated renderer is faster).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/player/input.hpp"
#include "app/player/painter.hpp"
#include "app/player/session.hpp"
#include "platform/engine.hpp"
#include "support/alloc_counter.hpp"

namespace {

constexpr int kW = 1280, kH = 720;
constexpr float kFrame = 1.0f / 60.0f;

// Level 1 a few seconds in: the panel closed, the cart driving and turning, the clock running.
std::unique_ptr<player::Session> level1_driving() {
  player::StartOptions o;
  o.prefs_in_memory = true;
  o.level = 1;
  std::string error;
  auto s = player::Session::start(o, error);
  if (!s) return nullptr;
  s->engine().log().set_capacity(1000);
  player::KeyReplay keys({{0.5, player::Key::Return, true},
                          {0.6, player::Key::Return, false},
                          {1.5, player::Key::Up, true},
                          {1.5, player::Key::Right, true}});
  s->draw(kW, kH);
  s->play(3, kFrame, &keys);
  return s;
}

// The level is restarted before its clock runs out, so every frame measured is one of play.
constexpr long long kFramesPerRun = 40 * 60;

void BM_PlayerEngineStep(benchmark::State& state) {
  auto s = level1_driving();
  if (!s) {
    state.SkipWithError("the gameplay scene did not start");
    return;
  }
  long long frames = 0;
  for (auto _ : state) {
    if (++frames % kFramesPerRun == 0) {
      state.PauseTiming();
      s.reset();
      s = level1_driving();
      state.ResumeTiming();
    }
    s->frame(kFrame);
  }
}
BENCHMARK(BM_PlayerEngineStep);

void BM_PlayerDrawList(benchmark::State& state) {
  auto s = level1_driving();
  if (!s) {
    state.SkipWithError("the gameplay scene did not start");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(s->draw(kW, kH).commands().size());
  state.counters["commands"] = static_cast<double>(s->screen().commands().size());
}
BENCHMARK(BM_PlayerDrawList);

void BM_PlayerPaintSoftware(benchmark::State& state) {
  auto s = level1_driving();
  player::Canvas canvas(kW, kH);
  if (!s || !canvas.ok()) {
    state.SkipWithError(s ? canvas.error().c_str() : "the gameplay scene did not start");
    return;
  }
  const player::DrawList& list = s->draw(kW, kH);
  canvas.paint(list);  // texts are cached from the first frame on, as in play
  for (auto _ : state) canvas.paint(list);
}
BENCHMARK(BM_PlayerPaintSoftware)->Unit(benchmark::kMillisecond);

// One whole frame as the player runs it: step, draw list, paint.
void BM_PlayerFrameSoftware(benchmark::State& state) {
  auto s = level1_driving();
  player::Canvas canvas(kW, kH);
  if (!s || !canvas.ok()) {
    state.SkipWithError(s ? canvas.error().c_str() : "the gameplay scene did not start");
    return;
  }
  // Two seconds of play first: the map's texts, glyphs and working memory are in place then.
  auto warm_up = [&] {
    for (int i = 0; i < 120; ++i) {
      s->frame(kFrame);
      canvas.paint(s->draw(kW, kH));
    }
  };
  warm_up();
  long long frames = 0;
  std::size_t allocations = 0, step_allocations = 0, list_allocations = 0, paint_allocations = 0;
  for (auto _ : state) {
    if (++frames % kFramesPerRun == 0) {
      state.PauseTiming();
      s.reset();
      s = level1_driving();
      warm_up();
      state.ResumeTiming();
    }
    const std::size_t before = test_support::allocation_count();
    s->frame(kFrame);
    const std::size_t stepped = test_support::allocation_count();
    const player::DrawList& list = s->draw(kW, kH);
    const std::size_t drawn = test_support::allocation_count();
    canvas.paint(list);
    const std::size_t painted = test_support::allocation_count();
    allocations += painted - before;
    step_allocations += stepped - before;
    list_allocations += drawn - stepped;
    paint_allocations += painted - drawn;
  }
  // The heap once the map is loaded and played for a moment; by part of the frame.
  const auto n = static_cast<double>(frames);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
  state.counters["allocs_step"] = static_cast<double>(step_allocations) / n;
  state.counters["allocs_list"] = static_cast<double>(list_allocations) / n;
  state.counters["allocs_paint"] = static_cast<double>(paint_allocations) / n;
  state.counters["commands"] = static_cast<double>(s->screen().commands().size());
}
BENCHMARK(BM_PlayerFrameSoftware)->Unit(benchmark::kMillisecond);

}  // namespace
