// The scene-file loader: any bytes are refused in one line naming the file and a line of it,
// or parsed, checked and built into a fresh game that then plays a frame and unloads it.
// "#repeat N" lines make big inputs from small ones (fuzz_support.hpp).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/game_setup.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/scene_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string expanded = fuzz::expand_repeats(fuzz::as_text(data, size));
  const std::string_view text = expanded;
  const std::string file = "scenes/fuzz.scene";
  std::string error;
  std::optional<engine::ParsedScene> scene =
      engine::parse_scene(text, file, app::game_registry(), error);
  if (!scene) {
    fuzz::require_one_line(error, "scene refusal");
    fuzz::require(error.rfind(file + ":", 0) == 0, "scene refusal does not name the file", error);
    return 0;
  }
  std::string setup_error;
  std::unique_ptr<engine::Engine> game = fuzz::make_game(setup_error);
  fuzz::require(game != nullptr, "game set-up failed", setup_error);
  scene->build(*game);
  game->step(1.0f / 30.0f);
  return 0;
}
