// Object lookup by name and named-operation dispatch.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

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

void BM_FindByName(benchmark::State& state) {
  LookupScene scene(static_cast<int>(state.range(0)));
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string& name = scene.names[(k * 7919) % scene.names.size()];
    benchmark::DoNotOptimize(scene.e.find(name));
    ++k;
  }
}
BENCHMARK(BM_FindByName)->Arg(100)->Arg(10000);

// What a common engine does: walk every object comparing names.
void BM_FindByNameLinearScan(benchmark::State& state) {
  LookupScene scene(static_cast<int>(state.range(0)));
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string& name = scene.names[(k * 7919) % scene.names.size()];
    engine::GameObject* found = nullptr;
    for (engine::GameObject* o : scene.all) {
      if (o->active_in_hierarchy() && o->name() == name) {
        found = o;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
    ++k;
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

}  // namespace
