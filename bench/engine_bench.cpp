// Object lookup by name and named-operation dispatch.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/button.hpp"
#include "platform/engine.hpp"

namespace {

std::vector<std::string> make_names(int n) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) names.push_back("Object" + std::to_string(k));
  return names;
}

// The scene: n objects, a tenth of them children, a few hidden.
struct LookupScene {
  explicit LookupScene(int n) : names(make_names(n)) {
    engine::GameObject* parent = nullptr;
    for (int k = 0; k < n; ++k) {
      engine::GameObject& o = e.create_object(names[static_cast<std::size_t>(k)],
                                              k % 10 == 9 ? parent : nullptr);
      if (k % 10 == 0) parent = &o;
      if (k % 97 == 5) o.set_active(false);
      all.push_back(&o);
    }
  }
  engine::Engine e;
  std::vector<std::string> names;
  std::vector<engine::GameObject*> all;
};

// The names to look up, in a shuffled order fixed up front and copied one after the other
// into one buffer, so that reading the next name costs next to nothing at any scene size.
// `distinct` active objects are picked (every active one when 0), then cycled through.
struct Queries {
  Queries(const LookupScene& scene, std::size_t distinct) {
    std::vector<engine::GameObject*> picked;
    for (engine::GameObject* o : scene.all) {
      if (o->active_in_hierarchy()) picked.push_back(o);
    }
    engine::Random rng(42);
    for (std::size_t k = picked.size(); k > 1; --k) {
      auto j = static_cast<std::size_t>(rng.range(0, static_cast<int>(k)));
      std::swap(picked[k - 1], picked[j]);
    }
    if (distinct != 0 && distinct < picked.size()) picked.resize(distinct);
    for (engine::GameObject* o : picked) pool += o->name();
    std::size_t at = 0;
    for (engine::GameObject* o : picked) {
      names.emplace_back(pool.data() + at, o->name().size());
      expected.push_back(o);
      at += o->name().size();
    }
  }
  // Every query finds its own object.
  bool check(const engine::Engine& e) const {
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (e.find(names[k]) != expected[k]) return false;
    }
    return true;
  }
  std::string pool;
  std::vector<std::string_view> names;
  std::vector<engine::GameObject*> expected;
};

void run_lookups(benchmark::State& state, std::size_t distinct) {
  LookupScene scene(static_cast<int>(state.range(0)));
  Queries queries(scene, distinct);
  if (!queries.check(scene.e)) {
    state.SkipWithError("a lookup found the wrong object");
    return;
  }
  const std::vector<std::string_view>& names = queries.names;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.e.find(names[k]));
    if (++k == names.size()) k = 0;
  }
  state.counters["names"] = static_cast<double>(names.size());
}

// Every active object's name in turn: the table and the entries of the whole scene are read,
// so at 10,000 objects most lookups miss the first- and second-level caches.
void BM_FindByName(benchmark::State& state) { run_lookups(state, 0); }
BENCHMARK(BM_FindByName)->Arg(100)->Arg(10000);

// The same 100 names again and again, as a game's scripts look up theirs every frame.
void BM_FindByNameSameHundred(benchmark::State& state) { run_lookups(state, 100); }
BENCHMARK(BM_FindByNameSameHundred)->Arg(100)->Arg(10000);

// What a common engine does: walk every object comparing names.
void BM_FindByNameLinearScan(benchmark::State& state) {
  LookupScene scene(static_cast<int>(state.range(0)));
  Queries queries(scene, 0);
  const std::vector<std::string_view>& names = queries.names;
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string_view name = names[k];
    engine::GameObject* found = nullptr;
    for (engine::GameObject* o : scene.all) {
      if (o->active_in_hierarchy() && o->name() == name) {
        found = o;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
    if (++k == names.size()) k = 0;
  }
}
BENCHMARK(BM_FindByNameLinearScan)->Arg(100)->Arg(10000);

class Counter : public engine::Component {
 public:
  int hits = 0;
  void Tick() { benchmark::DoNotOptimize(++hits); }
  engine::OperationTable operations() const override {
    static constexpr engine::Operation ops[] = {ENGINE_OP(Counter, Tick)};
    return ops;
  }
};

void BM_NamedOperationResolved(benchmark::State& state) {
  engine::Engine e;
  auto& c = e.create_object("C").add_component<Counter>();
  const engine::Operation* op = c.find_operation("Tick");
  engine::Component& base = c;
  for (auto _ : state) {
    op->call(base);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NamedOperationResolved);

void BM_DirectStdFunction(benchmark::State& state) {
  engine::Engine e;
  auto& c = e.create_object("C").add_component<Counter>();
  std::function<void()> direct = [&c] { c.Tick(); };
  benchmark::DoNotOptimize(direct);
  for (auto _ : state) {
    direct();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectStdFunction);

void BM_NamedOperationByName(benchmark::State& state) {
  engine::Engine e;
  auto& obj = e.create_object("C");
  obj.add_component<Counter>();
  for (auto _ : state) e.call_operation(obj, "Tick", "bench");
}
BENCHMARK(BM_NamedOperationByName);

// A button's click binding, as a tap calls it: looked up at the first press, then direct.
void BM_NamedCallButton(benchmark::State& state) {
  engine::Engine e;
  auto& obj = e.create_object("PlayButton");
  obj.add_component<Counter>();
  auto& button = obj.add_component<engine::Button>();
  button.on_click = {engine::Binding{nullptr, "Tick"}};
  for (auto _ : state) {
    button.click();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NamedCallButton);

// A tween's completion: the name interned at the start, the receivers kept by the tweens.
void BM_NamedCallCached(benchmark::State& state) {
  engine::Engine e;
  auto& obj = e.create_object("C");
  obj.add_component<Counter>();
  engine::CallCache cache;
  for (auto _ : state) {
    e.call_operation(obj, "Tick", "tween", {}, &cache);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NamedCallCached);

// A frame while N delayed calls wait far off (a paused game's): none is due, so the frame
// costs the same at any N.
void BM_FrameWithWaitingInvokes(benchmark::State& state) {
  engine::Engine e;
  auto& c = e.create_object("C").add_component<Counter>();
  for (int k = 0; k < state.range(0); ++k) c.invoke("Tick", 3.0f + static_cast<float>(k % 7));
  e.time().time_scale = 0;  // paused: none comes due
  for (auto _ : state) e.step(1.0f / 60.0f);
  state.counters["waiting"] = static_cast<double>(e.pending_invokes());
}
BENCHMARK(BM_FrameWithWaitingInvokes)->Arg(0)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
