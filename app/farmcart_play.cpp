// farmcart-play: the game in a window, or a screenshot of it without one (see docs/player.md).

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/player/options.hpp"
#include "app/player/painter.hpp"
#include "app/player/png.hpp"
#include "app/player/session.hpp"
#include "app/player/window.hpp"
#include "platform/engine.hpp"

namespace {

// The text is printed by its length, so it needs no terminating zero.
void print_log_line(const engine::LogLine& l) {
  const char* level = l.level == engine::LogLevel::Error     ? "error: "
                      : l.level == engine::LogLevel::Warning ? "warning: "
                                                             : "";
  std::fprintf(stderr, "[%lld] %s%.*s\n", static_cast<long long>(l.frame), level,
               static_cast<int>(l.text.size()), l.text.data());
}

// Returns the process exit status: 2 when the key events cannot be read, 1 when the canvas, the
// file or the session's finish fails, 0 otherwise. Keys and canvas are checked before any play, so
// bad input fails early.
int screenshot(player::Session& session, const player::PlayerOptions& o) {
  player::KeyReplay keys;
  if (!o.keys.empty()) {
    std::string error;
    auto parsed = player::read_key_events(o.keys, error);
    if (!parsed) {
      std::cerr << "farmcart-play: " << error << '\n';
      return 2;
    }
    keys = player::KeyReplay(std::move(*parsed));
  }
  player::Canvas canvas(o.width, o.height);
  if (!canvas.ok()) {
    std::cerr << "farmcart-play: " << canvas.error() << '\n';
    return 1;
  }
  // This first drawing is not painted; the picture comes from the second draw, once `o.after`
  // seconds have been played in steps of 1/60 s.
  session.draw(o.width, o.height);
  session.play(o.after, 1.0f / 60.0f, &keys);
  canvas.paint(session.draw(o.width, o.height));
  std::string error;
  if (!player::write_png(canvas.image(), o.screenshot, error)) {
    std::cerr << "farmcart-play: cannot write the screenshot: " << error << '\n';
    return 1;
  }
  std::cout << "farmcart-play: wrote " << o.screenshot << " (" << o.width << 'x' << o.height << ", after "
            << o.after << " s)\n";
  // The picture is already written by now, so a failure here leaves the file in place but still
  // makes the exit status 1.
  if (!session.finish(error)) {
    std::cerr << "farmcart-play: " << error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = player::parse_options(args, error);
  if (!options) {
    std::cerr << "farmcart-play: " << error << '\n' << player::kUsage;
    return 2;
  }
  if (options->help) {
    std::cout << player::kUsage;
    return 0;
  }
  // Only the window needs a display, so a screenshot run skips this test.
  if (options->screenshot.empty() && !player::display_available()) {
    std::cerr << "farmcart-play: no display (DISPLAY and WAYLAND_DISPLAY are unset); "
                 "use --screenshot OUT.png for a picture without one\n";
    return 1;
  }

  auto session = player::Session::start(options->start, error);
  if (!session) {
    std::cerr << "farmcart-play: cannot start the game: " << error << '\n';
    return 2;
  }
  engine::Log& log = session->engine().log();
  // The game writes info lines every frame; a player wants to see only what went wrong.
  auto sink = [all_lines = options->log](const engine::LogLine& l) {
    if (all_lines || l.level != engine::LogLevel::Info) print_log_line(l);
  };
  // Lines logged while the session started came before the sink was set. They are passed through
  // the same filter first, ahead of both later lines and the capacity limit, so none is dropped
  // unprinted and the order holds.
  for (const engine::LogLine& l : log.lines()) sink(l);
  log.set_sink(sink);
  // A long session keeps its recent lines only.
  log.set_capacity(10000);

  int status = 0;
  if (!options->screenshot.empty()) {
    status = screenshot(*session, *options);
  } else {
    status = player::run_window(*session, *options, error);
    if (status != 0) std::cerr << "farmcart-play: " << error << '\n';
  }
  // Takes the sink off while the session is still alive, so nothing logged as it is torn down gets
  // printed.
  session->engine().log().set_sink({});
  return status;
}
