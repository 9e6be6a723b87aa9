#pragma once
// What the fuzz targets share: the input as text, and checks that stop the run with a
// message (abort, so libFuzzer keeps the input and the replay fails).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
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

/// Inputs are at most 64 KiB, too small for the shapes that break only when big (a parent
/// chain 100,000 deep). A line "#repeat N" (a comment to the scene reader) repeats the lines
/// after it, up to a line "#end" or the end, N times (at most 300,000, and 32 MiB in all), with
/// "{i}" in them written as the repeat's number from 1 and "{p}" as the one before it.
inline std::string expand_repeats(std::string_view text) {
  constexpr std::string_view kRepeat = "#repeat ";
  constexpr std::size_t kMaxRepeats = 300000, kMaxBytes = 32u << 20;
  auto next_line = [text](std::size_t from) {
    const std::size_t eol = text.find('\n', from);
    return eol == std::string_view::npos ? text.size() : eol + 1;
  };
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = next_line(at);
    const std::string_view line = text.substr(at, end - at);
    at = end;
    if (!line.starts_with(kRepeat)) {
      out.append(line);
      continue;
    }
    std::size_t n = 0;
    for (char c : line.substr(kRepeat.size())) {
      if (c < '0' || c > '9') break;
      n = std::min(kMaxRepeats, n * 10 + static_cast<std::size_t>(c - '0'));
    }
    std::size_t body_end = at;
    while (body_end < text.size() && !text.substr(body_end).starts_with("#end")) {
      body_end = next_line(body_end);
    }
    const std::string_view body = text.substr(at, body_end - at);
    at = body_end < text.size() ? next_line(body_end) : body_end;
    for (std::size_t k = 1; k <= n && out.size() < kMaxBytes; ++k) {
      for (std::size_t c = 0; c < body.size(); ++c) {
        const std::string_view rest = body.substr(c);
        if (rest.starts_with("{i}") || rest.starts_with("{p}")) {
          out += std::to_string(rest[1] == 'i' ? k : k - 1);
          c += 2;
        } else {
          out += body[c];
        }
      }
    }
  }
  return out;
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
