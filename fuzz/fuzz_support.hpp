#pragma once
// What the fuzz targets share: the input as text, and checks that stop the run with a
// message (abort, so libFuzzer keeps the input and the replay fails).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/core/game_components.hpp"
#include "app/core/game_setup.hpp"
#include "platform/engine.hpp"

namespace fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

inline void require(bool ok, const char* what, std::string_view detail) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s: [%.*s]\n", what,
               static_cast<int>(detail.size() > 400 ? 400 : detail.size()), detail.data());
  std::abort();
}

inline void require_one_line(const std::string& message, const char* what) {
  require(!message.empty(), what, "(empty message)");
  require(message.find('\n') == std::string::npos && message.find('\r') == std::string::npos,
          what, message);
}

/// The real game over the checkout's scenes, preferences in memory.
inline std::unique_ptr<engine::Engine> make_game(std::string& error) {
  app::GameOptions options;
  options.scenes_dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
  options.prefs_in_memory = true;
  app::reset_game_state();  // each input from the class-wide state a fresh process has
  return app::make_game(options, error);
}

}  // namespace fuzz
