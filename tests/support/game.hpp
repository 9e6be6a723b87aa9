#pragma once
// The real game for tests: the checkout's scenes and build list, preferences in memory.

#include <memory>
#include <string>

#include "app/core/game_setup.hpp"
#include "platform/engine.hpp"

namespace test_support {

/// A ready engine over the checkout's scenes; null with `error` when it cannot be set up.
inline std::unique_ptr<engine::Engine> make_test_game(std::string& error) {
  app::GameOptions options;
  options.scenes_dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
  options.prefs_in_memory = true;
  return app::make_game(options, error);
}

}  // namespace test_support
