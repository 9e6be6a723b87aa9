#include "app/core/game_setup.hpp"

#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/core/game_components.hpp"
#include "platform/prefs.hpp"
#include "platform/scene_file.hpp"

namespace app {

namespace {

// Prefs load before the engine (and its log) exist: lines written until then are kept
// and handed to the log once there is one.
struct PrefsErrorRoute {
  engine::Engine* engine = nullptr;
  std::vector<std::string> early;
};

}  // namespace

engine::ComponentRegistry& game_registry() {
  static engine::ComponentRegistry registry = [] {
    engine::ComponentRegistry r;
    engine::register_platform_components(r);
    register_game_components(r);
    return r;
  }();
  return registry;
}

std::unique_ptr<engine::Engine> make_game(const GameOptions& options, std::string& error) {
  engine::ComponentRegistry* registry = nullptr;
  try {
    registry = &game_registry();
  } catch (const std::exception& e) {
    error = std::string("component registry: ") + e.what();
    return nullptr;
  }
  auto list = engine::read_build_list(options.scenes_dir, error);
  if (!list) return nullptr;

  auto route = std::make_shared<PrefsErrorRoute>();
  engine::Prefs::ErrorSink sink = [route](std::string_view line) {
    if (route->engine) {
      route->engine->log().warning(std::string(line));  // the store's lines name themselves
    } else {
      route->early.emplace_back(line);
    }
  };
  std::unique_ptr<engine::Prefs> prefs;
  std::string path = options.prefs_path.empty() ? engine::default_prefs_path() : options.prefs_path;
  bool no_home = !options.prefs_in_memory && path.empty();
  if (options.prefs_in_memory || no_home) {
    prefs = std::make_unique<engine::Prefs>(engine::Prefs::MemoryOnly{}, sink);
  } else {
    prefs = std::make_unique<engine::Prefs>(path, sink);
  }

  engine::EngineConfig config;
  config.seed = options.seed;
  config.fixed_delta_time = options.fixed_delta_time;
  auto game = std::make_unique<engine::Engine>(config, std::move(prefs));
  route->engine = game.get();
  if (no_home) game->log().warning("prefs: no HOME or XDG_DATA_HOME; progress is kept in memory only");
  for (const std::string& line : route->early) game->log().warning(line);
  route->early.clear();

  game->set_registry(registry);
  connect_game_state(*game);
  game->set_build_list(std::move(*list));
  // One preparer for the process, as there is one registry: a game made after another (the
  // runner's scenarios, the benchmarks) reuses the scenes already parsed.
  static const engine::ScenePreparer preparer = engine::make_scene_preparer(*registry);
  game->set_scene_preparer(preparer);
  return game;
}

}  // namespace app
