#pragma once
// Setting up the game on the engine: the component registry (the engine's classes and the
// game's), the build list from scenes/build.txt, the scene-file loader and the preferences.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace app {

struct GameOptions {
  std::string scenes_dir = FARMCART_DEFAULT_SCENES;  // compile definition set by app/CMakeLists.txt
  std::string prefs_path;           // empty: engine::default_prefs_path()
  bool prefs_in_memory = false;     // tests and scenarios
  std::uint64_t seed = 1;
  float fixed_delta_time = 0.02f;
};

/// A ready engine: registry with platform and game components, build list, scene preparer,
/// the game state hooked to scene unloads.
/// No scene loaded yet. Null with `error` filled when the build list is refused.
std::unique_ptr<engine::Engine> make_game(const GameOptions& options, std::string& error);

/// The registry used by make_game (platform + game components); lives until exit.
engine::ComponentRegistry& game_registry();

}  // namespace app
