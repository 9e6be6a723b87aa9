// Scene-file loading: a generated 1,000-object scene with a few components each (labels,
// colliders, buttons with references and bindings), half of them children. The budget for
// parse + check + build is 5 ms.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/scene_file.hpp"
#include "support/alloc_counter.hpp"

namespace {

constexpr int kObjects = 1000;

const engine::ComponentRegistry& registry() {
  static const engine::ComponentRegistry r = [] {
    engine::ComponentRegistry made;
    engine::register_platform_components(made);
    return made;
  }();
  return r;
}

std::string generated_scene() {
  std::string s = "scene \"Bench\"\n";
  for (int i = 0; i < kObjects; ++i) {
    const std::string n = std::to_string(i);
    s += "object \"Object " + n + "\"\n";
    if (i % 2 == 1) s += "  parent = \"Object " + std::to_string(i - 1) + "\"\n";
    if (i % 7 == 0) s += "  active = false\n";
    s += "  position = (" + n + ", 22.15, -4.5)\n  rotation = (0, 90, 0)\n  scale = (1, 1, 2)\n";
    s += "  component TextLabel\n    text = \"Label " + n + "\"\n    color = (1, 0.5, 0.25, 1)\n"
         "    size = 0.5\n";
    s += "  component BoxCollider\n    center = (0, 0.5, 0)\n    size = (1.4, 1, 2.6)\n"
         "    is_trigger = true\n";
    s += "  component Button\n    target = \"Object 0\"\n    on_press = \"movedown\"\n"
         "    on_click = [\"okbtn\", (\"Object " + std::to_string(i / 2) + "\", \"NextLevelBtnUp\")]\n";
  }
  return s;
}

std::unique_ptr<engine::Engine> fresh_engine() {
  return std::make_unique<engine::Engine>(
      engine::EngineConfig{}, std::make_unique<engine::Prefs>(engine::Prefs::MemoryOnly{}));
}

void BM_SceneParseAndCheck(benchmark::State& state) {
  const std::string text = generated_scene();
  std::string error;
  const std::size_t before = test_support::allocation_count();
  for (auto _ : state) {
    auto scene = engine::parse_scene(text, "bench.scene", registry(), error);
    if (!scene) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(scene);
  }
  state.counters["allocs_per_load"] =
      static_cast<double>(test_support::allocation_count() - before) /
      static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SceneParseAndCheck)->Unit(benchmark::kMillisecond);

// Parse, check and build into an empty engine, awake and on_enable included.
void BM_SceneParseCheckBuild(benchmark::State& state) {
  const std::string text = generated_scene();
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = fresh_engine();
    state.ResumeTiming();
    auto scene = engine::parse_scene(text, "bench.scene", registry(), error);
    if (!scene) {
      state.SkipWithError(error.c_str());
      break;
    }
    scene->build(*game);
    benchmark::DoNotOptimize(game->find("Object 0"));
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneParseCheckBuild)->Unit(benchmark::kMillisecond);

// A parent chain N deep, each object naming the one before: parse, check and build (timed),
// then the unload with its hooks (unload_ms). A walk up the parents per object made this
// quadratic, and a recursive walk down overflowed the stack on the unload.
void BM_SceneDeepChain(benchmark::State& state) {
  const auto depth = static_cast<int>(state.range(0));
  std::string text = "scene \"Deep\"\nobject \"o0\"\n";
  for (int i = 1; i < depth; ++i) {
    text += "object \"o" + std::to_string(i) + "\"\n  parent = \"o" + std::to_string(i - 1) +
            "\"\n  position = (0, 0.5, 0)\n";
  }
  text += "  component BoxCollider\n";
  std::string error;
  double unload_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = fresh_engine();
    state.ResumeTiming();
    auto scene = engine::parse_scene(text, "deep.scene", registry(), error);
    if (!scene) {
      state.SkipWithError(error.c_str());
      break;
    }
    scene->build(*game);
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    game.reset();
    unload_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["unload_ms"] = unload_s / static_cast<double>(state.iterations()) * 1e3;
  state.counters["file_mb"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_SceneDeepChain)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Arg(110000)->Arg(200000)
    ->Unit(benchmark::kMillisecond);

// The generated scene in a file of its own temporary folder, removed at the end.
struct TempSceneFile {
  TempSceneFile() {
    char templ[] = "/tmp/farmcart-bench-XXXXXX";
    if (!::mkdtemp(templ)) return;
    dir = templ;
    path = dir + "/bench.scene";
    std::ofstream(path) << generated_scene();
  }
  ~TempSceneFile() {
    if (dir.empty()) return;
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
  }
  TempSceneFile(const TempSceneFile&) = delete;
  TempSceneFile& operator=(const TempSceneFile&) = delete;
  std::string dir, path;
};

// A first load of the file through the engine, into an empty engine: read, parse, check,
// build, awake and on_enable. A new preparer each time, so nothing parsed before is reused.
void BM_SceneLoadFromFile(benchmark::State& state) {
  const TempSceneFile file;
  if (file.path.empty()) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::string& path = file.path;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = fresh_engine();
    game->set_build_list({{"Bench", path}});
    state.ResumeTiming();
    game->set_scene_preparer(engine::make_scene_preparer(registry()));
    if (!game->load_scene_now(0)) {
      state.SkipWithError("load refused");
      break;
    }
    benchmark::DoNotOptimize(game->find("Object 0"));
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneLoadFromFile)->Unit(benchmark::kMillisecond);

// A load through the engine from the file, with the previous copy of the scene unloaded
// first; the parsed file is reused while it is unchanged.
void BM_SceneReloadFromFile(benchmark::State& state) {
  const TempSceneFile file;
  if (file.path.empty()) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::string& path = file.path;
  auto game = fresh_engine();
  game->set_build_list({{"Bench", path}});
  game->set_scene_preparer(engine::make_scene_preparer(registry()));
  for (auto _ : state) {
    if (!game->load_scene_now(0)) {
      state.SkipWithError("load refused");
      break;
    }
  }
  game.reset();
}
BENCHMARK(BM_SceneReloadFromFile)->Unit(benchmark::kMillisecond);

}  // namespace
