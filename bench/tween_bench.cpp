// Tweens: one frame of 10,000 running move tweens, against the tweeny library doing the same
// work on the same kind of objects, and starting tweens without allocating.

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/tween.hpp"
#include "support/alloc_counter.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;

Vec3 target_of(std::size_t k) {
  return {static_cast<float>(k % 97) - 40.0f, 3.0f, static_cast<float>(k % 89)};
}

// n root objects in one engine, spread over a grid.
struct Crowd {
  explicit Crowd(int n) {
    objects.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      GameObject& o = e.create_object("Crate" + std::to_string(k));
      o.set_position({static_cast<float>(k % 100), 0, static_cast<float>(k / 100)});
      objects.push_back(&o);
    }
  }
  engine::Engine e;
  std::vector<GameObject*> objects;
};

// Ours: durations far longer than any run, so every iteration steps running tweens.
struct OurTweens : Crowd {
  OurTweens() : Crowd(kTweens) {
    for (std::size_t k = 0; k < objects.size(); ++k) {
      Vec3 t = target_of(k);
      engine::tween::move_to(*objects[k], {.x = t.x, .y = t.y, .z = t.z, .time = 1e6f,
                                           .ease = engine::Ease::OutQuad});
    }
    e.step(kFrame);  // issued before the first frame: they start in it
  }
  void step() { e.tweens().step(kFrame); }
};

// tweeny: the same 3-float tweens with quadraticOut, values applied to the same objects.
// Its durations are 16-bit milliseconds, so it steps 1 ms a frame and rewinds when near the end.
struct TheirTweens : Crowd {
  using Tween = tweeny::tween<float, float, float>;
  static constexpr std::uint16_t kDurationMs = 60000;

  TheirTweens() : Crowd(kTweens) {
    tweens.reserve(objects.size());
    for (std::size_t k = 0; k < objects.size(); ++k) {
      Vec3 p = objects[k]->position();
      Vec3 t = target_of(k);
      tweens.push_back(tweeny::from(p.x, p.y, p.z)
                           .to(t.x, t.y, t.z)
                           .during(kDurationMs)
                           .via(tweeny::easing::quadraticOut));
    }
  }
  void step() {
    for (std::size_t k = 0; k < tweens.size(); ++k) {
      const auto& v = tweens[k].step(std::int32_t{1});
      objects[k]->set_position({std::get<0>(v), std::get<1>(v), std::get<2>(v)});
    }
  }
  bool near_end() const { return tweens.front().progress() > 0.9f; }
  void rewind() {
    for (Tween& t : tweens) t.seek(0.0f, true);
  }
  std::vector<Tween> tweens;
};

void per_tween_counter(benchmark::State& state) {
  state.counters["per_tween"] = benchmark::Counter(
      kTweens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TweenStep10k(benchmark::State& state) {
  OurTweens ours;
  for (auto _ : state) {
    ours.step();
    benchmark::ClobberMemory();
  }
  if (ours.e.tweens().count() != static_cast<std::size_t>(kTweens)) {
    state.SkipWithError("tweens ended during the run");
  }
  per_tween_counter(state);
}
BENCHMARK(BM_TweenStep10k)->Unit(benchmark::kMicrosecond);

void BM_TweenTweenyStep10k(benchmark::State& state) {
  TheirTweens theirs;
  for (auto _ : state) {
    if (theirs.near_end()) {
      state.PauseTiming();
      theirs.rewind();
      state.ResumeTiming();
    }
    theirs.step();
    benchmark::ClobberMemory();
  }
  per_tween_counter(state);
}
BENCHMARK(BM_TweenTweenyStep10k)->Unit(benchmark::kMicrosecond);

// Both in one iteration, timed apart, so the ratio compares the same moments of the machine.
void BM_TweenVsTweeny10k(benchmark::State& state) {
  OurTweens ours;
  TheirTweens theirs;
  using Clock = std::chrono::steady_clock;
  Clock::duration our_time{};
  Clock::duration their_time{};
  for (auto _ : state) {
    if (theirs.near_end()) {
      state.PauseTiming();
      theirs.rewind();
      state.ResumeTiming();
    }
    auto t0 = Clock::now();
    ours.step();
    benchmark::ClobberMemory();
    auto t1 = Clock::now();
    theirs.step();
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    our_time += t1 - t0;
    their_time += t2 - t1;
  }
  auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["ours_us"] = us(our_time);
  state.counters["tweeny_us"] = us(their_time);
  state.counters["tweeny_over_ours"] =
      our_time.count() > 0 ? static_cast<double>(their_time.count()) /
                                 static_cast<double>(our_time.count())
                           : 0.0;
}
BENCHMARK(BM_TweenVsTweeny10k)->Unit(benchmark::kMicrosecond);

class Receiver : public engine::Component {
 public:
  int done = 0;
  void Done() { ++done; }
  engine::OperationTable operations() const override {
    static constexpr engine::Operation ops[] = {ENGINE_OP(Receiver, Done)};
    return ops;
  }
};

// Each iteration starts 100 tweens and runs a frame in which they jump, complete and call back.
void BM_TweenStartAndEnd(benchmark::State& state) {
  constexpr int kObjects = 100;
  Crowd crowd(kObjects);
  for (GameObject* o : crowd.objects) o->add_component<Receiver>();
  auto round = [&] {
    for (GameObject* o : crowd.objects) {
      engine::tween::move_to(*o, {.x = 1, .time = 0, .ease = engine::Ease::OutQuad,
                                  .on_complete = "Done"});
    }
    crowd.e.step(kFrame);
  };
  round();  // warm-up: pools and tables reach their size
  std::size_t before = test_support::allocation_count();
  for (auto _ : state) round();
  std::size_t allocations = test_support::allocation_count() - before;
  if (crowd.e.tweens().count() != 0) state.SkipWithError("tweens left over");
  state.counters["allocs_per_iter"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_TweenStartAndEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
