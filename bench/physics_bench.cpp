// Broad phase against the all-pairs test it must match, on crates scattered over a field
// (sparse overlaps, the kind of layout a level has). Each BM_BroadPhase run checks that
// both give the same pair set and reports speedup_vs_naive = naive time / broad phase time.
// Goals: speedup >= 1 at 300 colliders, >= 8 at 10,000.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/prefs.hpp"
#include "platform/rigidbody.hpp"

namespace {

using engine::ColliderPair;

struct Field {
  engine::Engine engine;
  explicit Field(int n) {
    engine::Random rng(static_cast<std::uint64_t>(n));
    // About one crate per 16 square metres, whatever the count.
    const float side = std::sqrt(static_cast<float>(n)) * 4.0f;
    for (int i = 0; i < n; ++i) {
      engine::GameObject& o = engine.create_object("Crate");
      o.set_position({rng.range(0.0f, side), rng.range(0.0f, 2.0f), rng.range(0.0f, side)});
      o.set_euler_angles({0, rng.range(0.0f, 360.0f), 0});
      auto& box = o.add_component<engine::BoxCollider>();
      box.size = {rng.range(0.5f, 2.5f), 1, rng.range(0.5f, 2.5f)};
      box.is_trigger = i % 4 == 0;
      if (i % 10 == 0) o.add_component<engine::Rigidbody>().is_kinematic = true;
    }
    engine.physics().refresh_bounds();
  }
};

Field& field(int n) {
  static std::map<int, std::unique_ptr<Field>> fields;
  auto& f = fields[n];
  if (!f) f = std::make_unique<Field>(n);
  return *f;
}

double seconds_per_naive_run(engine::Physics& physics, std::vector<ColliderPair>& out) {
  using Clock = std::chrono::steady_clock;
  int runs = 0;
  auto start = Clock::now();
  std::chrono::duration<double> spent{};
  while (runs < 3 || spent.count() < 0.2) {
    physics.naive_pairs(out);
    benchmark::DoNotOptimize(out.data());
    ++runs;
    spent = Clock::now() - start;
  }
  return spent.count() / runs;
}

void BM_BroadPhase(benchmark::State& state) {
  auto& physics = field(static_cast<int>(state.range(0))).engine.physics();
  std::vector<ColliderPair> fast, naive;
  physics.broad_phase_pairs(fast);
  physics.naive_pairs(naive);
  if (fast != naive) {
    state.SkipWithError("broad phase and all-pairs test disagree");
    return;
  }
  const double naive_seconds = seconds_per_naive_run(physics, naive);

  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  for (auto _ : state) {
    physics.broad_phase_pairs(fast);
    benchmark::DoNotOptimize(fast.data());
  }
  std::chrono::duration<double> spent = Clock::now() - start;
  const double fast_seconds = spent.count() / static_cast<double>(state.iterations());
  state.counters["pairs"] = static_cast<double>(fast.size());
  state.counters["naive_us"] = naive_seconds * 1e6;
  state.counters["speedup_vs_naive"] = naive_seconds / fast_seconds;
}
BENCHMARK(BM_BroadPhase)->Arg(300)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_NaiveAllPairs(benchmark::State& state) {
  auto& physics = field(static_cast<int>(state.range(0))).engine.physics();
  std::vector<ColliderPair> out;
  for (auto _ : state) {
    physics.naive_pairs(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pairs"] = static_cast<double>(out.size());
}
BENCHMARK(BM_NaiveAllPairs)->Arg(300)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole fixed step (shapes from transforms, broad and narrow phase, events), for scale.
void BM_PhysicsStep(benchmark::State& state) {
  auto& physics = field(static_cast<int>(state.range(0))).engine.physics();
  for (auto _ : state) physics.step(0.02f);
  state.counters["contacts"] = static_cast<double>(physics.contact_count());
}
BENCHMARK(BM_PhysicsStep)->Arg(300)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
