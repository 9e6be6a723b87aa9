// Broad phase against the all-pairs test it must match, on crates scattered over a field
// (sparse overlaps, the kind of layout a level has) that drive about every step, so the sweep
// mends a changing order as in a game rather than an already sorted one. Each BM_BroadPhase
// run checks that both give the same pair set before and after its steps and reports
// speedup_vs_naive = naive time / broad phase time on the same moving field.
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
using Clock = std::chrono::steady_clock;

struct Crate {
  engine::GameObject* object;
  engine::Vec3 velocity;  // m/s on the ground
  float yaw;              // degrees about y
  float turn;             // degrees/s about y
};

struct Field {
  engine::Engine engine;
  std::vector<Crate> crates;
  float side;
  explicit Field(int n) {
    engine::Random rng(static_cast<std::uint64_t>(n));
    // Its own stream, so the layout is the one the static field had.
    engine::Random motion(static_cast<std::uint64_t>(n) + 1);
    // About one crate per 16 square metres, whatever the count.
    side = std::sqrt(static_cast<float>(n)) * 4.0f;
    for (int i = 0; i < n; ++i) {
      engine::GameObject& o = engine.create_object("Crate");
      o.set_position({rng.range(0.0f, side), rng.range(0.0f, 2.0f), rng.range(0.0f, side)});
      const float yaw = rng.range(0.0f, 360.0f);
      o.set_euler_angles({0, yaw, 0});
      auto& box = o.add_component<engine::BoxCollider>();
      box.size = {rng.range(0.5f, 2.5f), 1, rng.range(0.5f, 2.5f)};
      box.is_trigger = i % 4 == 0;
      if (i % 10 == 0) o.add_component<engine::Rigidbody>().is_kinematic = true;
      // Three in four drive at up to 4 m/s (a cart's pace), the rest stand.
      engine::Vec3 v{};
      float turn = 0;
      if (i % 4 != 3) {
        const float heading = motion.range(0.0f, 6.2831853f);
        const float speed = motion.range(0.5f, 4.0f);
        v = {speed * std::cos(heading), 0, speed * std::sin(heading)};
        turn = motion.range(-90.0f, 90.0f);
      }
      crates.push_back({&o, v, yaw, turn});
    }
    engine.physics().refresh_bounds();
  }

  // One 1/60 s step of driving; crates turn back at the field's edges. The bounds are
  // rebuilt unless a physics step that follows does it.
  void move(bool refresh = true) {
    constexpr float dt = 1.0f / 60.0f;
    for (Crate& c : crates) {
      if (c.velocity.x == 0 && c.velocity.z == 0) continue;
      engine::Vec3 p = c.object->position();
      p.x += c.velocity.x * dt;
      p.z += c.velocity.z * dt;
      if (p.x < 0 || p.x > side) c.velocity.x = -c.velocity.x;
      if (p.z < 0 || p.z > side) c.velocity.z = -c.velocity.z;
      c.object->set_position(p);
      c.yaw = std::fmod(c.yaw + c.turn * dt, 360.0f);
      c.object->set_euler_angles({0, c.yaw, 0});
    }
    if (refresh) engine.physics().refresh_bounds();
  }
};

Field& field(int n) {
  static std::map<int, std::unique_ptr<Field>> fields;
  auto& f = fields[n];
  if (!f) f = std::make_unique<Field>(n);
  return *f;
}

// Times the all-pairs test on the same moving field (at least 3 steps and 0.2 s).
double seconds_per_naive_run(Field& f, std::vector<ColliderPair>& out) {
  int runs = 0;
  std::chrono::duration<double> spent{};
  while (runs < 3 || spent.count() < 0.2) {
    f.move();
    auto start = Clock::now();
    f.engine.physics().naive_pairs(out);
    benchmark::DoNotOptimize(out.data());
    spent += Clock::now() - start;
    ++runs;
  }
  return spent.count() / runs;
}

bool same_pairs(engine::Physics& physics) {
  std::vector<ColliderPair> fast, naive;
  physics.broad_phase_pairs(fast);
  physics.naive_pairs(naive);
  return fast == naive;
}

// Only the sweep is timed (manual time); moving the crates and rebuilding their bounds is
// reported as move_us.
void BM_BroadPhase(benchmark::State& state) {
  Field& f = field(static_cast<int>(state.range(0)));
  auto& physics = f.engine.physics();
  if (!same_pairs(physics)) {
    state.SkipWithError("broad phase and all-pairs test disagree");
    return;
  }
  std::vector<ColliderPair> fast, naive;
  const double naive_seconds = seconds_per_naive_run(f, naive);

  std::chrono::duration<double> moving{}, sweeping{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    f.move();
    auto t1 = Clock::now();
    physics.broad_phase_pairs(fast);
    benchmark::DoNotOptimize(fast.data());
    auto t2 = Clock::now();
    moving += t1 - t0;
    sweeping += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  if (!same_pairs(physics)) {
    state.SkipWithError("broad phase and all-pairs test disagree after moving");
    return;
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["pairs"] = static_cast<double>(fast.size());
  state.counters["naive_us"] = naive_seconds * 1e6;
  state.counters["move_us"] = moving.count() / steps * 1e6;
  state.counters["speedup_vs_naive"] = naive_seconds / (sweeping.count() / steps);
}
BENCHMARK(BM_BroadPhase)->Arg(300)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The all-pairs test on the same moving field; like the sweep, only the test is timed.
void BM_NaiveAllPairs(benchmark::State& state) {
  Field& f = field(static_cast<int>(state.range(0)));
  std::vector<ColliderPair> out;
  for (auto _ : state) {
    f.move();
    auto start = Clock::now();
    f.engine.physics().naive_pairs(out);
    benchmark::DoNotOptimize(out.data());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["pairs"] = static_cast<double>(out.size());
}
BENCHMARK(BM_NaiveAllPairs)->Arg(300)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A whole fixed step (shapes from transforms, broad and narrow phase, events), for scale.
void BM_PhysicsStep(benchmark::State& state) {
  auto& physics = field(static_cast<int>(state.range(0))).engine.physics();
  for (auto _ : state) physics.step(0.02f);
  state.counters["contacts"] = static_cast<double>(physics.contact_count());
}
BENCHMARK(BM_PhysicsStep)->Arg(300)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same step on the moving field, as in a game: three in four crates moved and turned
// since the last step (the moving, reported as move_us, is not timed), so their shapes are
// worked out anew and their trigger pairs tested again.
void BM_PhysicsStepMoving(benchmark::State& state) {
  Field& f = field(static_cast<int>(state.range(0)));
  auto& physics = f.engine.physics();
  std::chrono::duration<double> moving{}, stepping{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    f.move(false);
    auto t1 = Clock::now();
    physics.step(1.0f / 60.0f);
    auto t2 = Clock::now();
    moving += t1 - t0;
    stepping += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["contacts"] = static_cast<double>(physics.contact_count());
  state.counters["move_us"] = moving.count() / steps * 1e6;
}
BENCHMARK(BM_PhysicsStepMoving)->Arg(300)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Slabs: boxes longer than the whole row, each a step further along x and z, so that every
// one overlaps every other on x and none touches another on z (a sweep along x tests n^2 / 2
// pairs and finds none). Only the sweep is timed; sweep_ms_per_game_s is the cost of a game
// second of fixed steps (50).
void BM_BroadPhaseSlabs(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  engine::Engine e;
  for (int i = 0; i < n; ++i) {
    engine::GameObject& o = e.create_object("Slab");
    const auto f = static_cast<float>(i);
    o.set_position({3 * f, 0, 2 * f});
    o.add_component<engine::BoxCollider>().size = {6.0f * static_cast<float>(n) + 10, 1, 1};
  }
  auto& physics = e.physics();
  physics.refresh_bounds();
  std::vector<ColliderPair> pairs;
  std::chrono::duration<double> spent{};
  for (auto _ : state) {
    const auto start = Clock::now();
    physics.broad_phase_pairs(pairs);
    benchmark::DoNotOptimize(pairs.data());
    spent += Clock::now() - start;
  }
  state.counters["pairs"] = static_cast<double>(pairs.size());
  state.counters["sweep_ms_per_game_s"] = spent.count() / static_cast<double>(state.iterations()) * 50e3;
}
BENCHMARK(BM_BroadPhaseSlabs)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
