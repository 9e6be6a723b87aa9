#include "app/player/window.hpp"

#include <SDL.h>
#include <signal.h>
#include <spawn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "app/player/audio/device.hpp"
#include "app/player/audio/mixer.hpp"
#include "app/player/ad_standins.hpp"
#include "app/player/event_record.hpp"
#include "app/player/painter.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/services.hpp"

extern char** environ;

namespace player {

namespace {

std::optional<Key> key_of(SDL_Keycode code) {
  switch (code) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_w: return Key::W;
    case SDLK_a: return Key::A;
    case SDLK_s: return Key::S;
    case SDLK_d: return Key::D;
    case SDLK_p: return Key::P;
    case SDLK_c: return Key::C;
    case SDLK_r: return Key::R;
    case SDLK_m: return Key::M;
    case SDLK_y: return Key::Y;
    case SDLK_n: return Key::N;
    case SDLK_f: return Key::F;
    case SDLK_v: return Key::V;
    case SDLK_TAB: return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    default: break;
  }
  // The digits of the main row and of the keypad pick numbered buttons.
  if (code >= SDLK_1 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDLK_1));
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDLK_KP_1));
  }
  return std::nullopt;
}

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

struct FrameStats {
  long long frames = 0;
  double engine = 0, engine_max = 0, build = 0, paint = 0, wall = 0;
};

double seconds_between(Uint64 from, Uint64 to) {
  return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Shows `why` over a dark screen for a few seconds (a key, a click or closing the window
// ends it sooner), so that a player who closes the window sees what went wrong.
void show_notice(SDL_Renderer* renderer, Painter& painter, int width, int height, const std::string& why) {
  const DrawList notice = closing_notice(width, height, why);
  const Uint64 start = SDL_GetPerformanceCounter();
  while (seconds_between(start, SDL_GetPerformanceCounter()) < 4.0) {
    SDL_Event ev;
    bool done = false;
    while (SDL_PollEvent(&ev)) {
      done = done || ev.type == SDL_QUIT || ev.type == SDL_KEYDOWN || ev.type == SDL_MOUSEBUTTONDOWN;
    }
    if (done) break;
    painter.paint(notice);
    SDL_RenderPresent(renderer);
    SDL_Delay(50);
  }
}

}  // namespace

bool display_available() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* v = std::getenv(var); v && *v) return true;
  }
  return false;
}

bool open_link(const std::string& url) {
  // xdg-open would read a leading '-' as an option of its own.
  if (url.empty() || url.front() == '-') return false;
  std::vector<char> program = {'x', 'd', 'g', '-', 'o', 'p', 'e', 'n', '\0'};
  std::vector<char> link(url.begin(), url.end());
  link.push_back('\0');
  char* argv[] = {program.data(), link.data(), nullptr};
  pid_t pid = 0;
  return posix_spawnp(&pid, program.data(), nullptr, nullptr, argv, environ) == 0;
}

int run_window(Session& session, const PlayerOptions& options, std::string& error) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as finger events only
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return 1;
  }
  struct SdlQuit {
    ~SdlQuit() { SDL_Quit(); }
  } sdl_quit;

  std::unique_ptr<SDL_Window, WindowDeleter> window(
      SDL_CreateWindow("Farm Cart", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                       options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return 1;
  }
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(
      SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return 1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer.get(), &info);
  const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  SDL_DisplayMode mode{};
  int refresh = 60;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window.get()), &mode) == 0 && mode.refresh_rate > 0) {
    refresh = mode.refresh_rate;
  }
  const double period = 1.0 / refresh;

  Painter painter(renderer.get(), find_font());
  audio::AudioOut sound;
  audio::Mixer mixer;
  if (std::string why; !options.mute && !sound.open(why)) {
    std::fprintf(stderr, "farmcart-play: no audio device (%s); playing silent\n", why.c_str());
  }
  engine::Engine& eng = session.engine();
  eng.services().link_opener = [](const std::string& url) {
    if (!open_link(url)) std::fprintf(stderr, "farmcart-play: cannot open the link %s\n", url.c_str());
  };
  signal(SIGCHLD, SIG_IGN);  // the opener's processes are reaped by the system

  KeyReplay replay;
  if (!options.keys.empty()) {
    auto events = read_key_events(options.keys, error);
    if (!events) return 1;
    replay = KeyReplay(std::move(*events));
  }
  EventRecord record;
  if (!options.record.empty()) {
    if (!record.open(options.record, error)) return 1;
    record.write("# farmcart-play events: SECONDS down|up KEY, or SECONDS down|up|move pointer X Y");
  }

  int out_w = options.width, out_h = options.height;
  SDL_GetRendererOutputSize(renderer.get(), &out_w, &out_h);
  session.draw(out_w, out_h);

  SDL_StartTextInput();  // typed text reaches the name field; keys still come as keys
  FrameStats stats;
  Uint64 last = SDL_GetPerformanceCounter();
  const Uint64 started = last;
  bool running = true;
  while (running) {
    const Uint64 frame_start = SDL_GetPerformanceCounter();
    int win_w = 1, win_h = 1;
    SDL_GetWindowSize(window.get(), &win_w, &win_h);
    SDL_GetRendererOutputSize(renderer.get(), &out_w, &out_h);
    const float sx = static_cast<float>(out_w) / static_cast<float>(std::max(win_w, 1));
    const float sy = static_cast<float>(out_h) / static_cast<float>(std::max(win_h, 1));
    const DrawList& seen = session.screen();
    const bool multi_touch = eng.services().multi_touch;

    // 1. Input, before the frame (the engine's frame order).
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT: running = false; break;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) session.input().release_all();
          break;
        case SDL_TEXTINPUT: {
          const std::size_t taken = session.input().text(
              ev.text.text, [](char32_t c, void* p) { return static_cast<Painter*>(p)->has_glyph(c); }, &painter);
          if (taken > 0 && record.is_open()) {
            KeyEvent typed{session.played(), Key::Up, true, ev.text.text};
            record.write(format_key_event(typed));
          }
          break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_BACKSPACE) {
            session.input().erase();
            if (record.is_open()) {
              KeyEvent erased;
              erased.seconds = session.played();
              erased.erase = true;
              record.write(format_key_event(erased));
            }
            break;
          }
          if (ev.key.repeat) break;
          auto key = key_of(ev.key.keysym.sym);
          if (!key) break;
          const bool down = ev.type == SDL_KEYDOWN;
          session.input().key(*key, down, seen);
          if (record.is_open()) record.write(format_key_event({session.played(), *key, down}));
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
          const Point at{static_cast<float>(ev.button.x) * sx, static_cast<float>(ev.button.y) * sy};
          if (ev.type == SDL_MOUSEBUTTONDOWN) {
            session.input().pointer_down(-1, at, seen, multi_touch);
          } else {
            session.input().pointer_up(-1, at, seen);
          }
          if (record.is_open()) {
            KeyEvent e{session.played(), Key::Up, ev.type == SDL_MOUSEBUTTONDOWN, {}, true, false, at};
            record.write(format_key_event(e));
          }
          break;
        }
        case SDL_MOUSEMOTION: {
          if (ev.motion.which == SDL_TOUCH_MOUSEID || !(ev.motion.state & SDL_BUTTON_LMASK)) break;
          const Point at{static_cast<float>(ev.motion.x) * sx, static_cast<float>(ev.motion.y) * sy};
          session.input().pointer_move(-1, at);
          if (record.is_open()) record.write(format_key_event({session.played(), Key::Up, false, {}, true, true, at}));
          break;
        }
        case SDL_FINGERMOTION: {
          session.input().pointer_move(
              static_cast<std::int64_t>(ev.tfinger.fingerId),
              {ev.tfinger.x * static_cast<float>(out_w), ev.tfinger.y * static_cast<float>(out_h)});
          break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
          const Point at{ev.tfinger.x * static_cast<float>(out_w), ev.tfinger.y * static_cast<float>(out_h)};
          const auto id = static_cast<std::int64_t>(ev.tfinger.fingerId);
          if (ev.type == SDL_FINGERDOWN) {
            session.input().pointer_down(id, at, seen, multi_touch);
          } else {
            session.input().pointer_up(id, at, seen);
          }
          break;
        }
        default: break;
      }
    }
    replay.deliver(session.played(), session.input(), seen);
    session.input().refresh(seen);
    // The game reads the back key's held state itself (the main menu's quit panel).
    session.input().take_back();

    // 2. The frame, on the real time since the last one (the engine clamps a stall).
    const Uint64 now = SDL_GetPerformanceCounter();
    const auto dt = static_cast<float>(seconds_between(last, now));
    last = now;
    const Uint64 t0 = SDL_GetPerformanceCounter();
    session.frame(dt);
    const Uint64 t1 = SDL_GetPerformanceCounter();
    if (eng.services().quit_requested) running = false;
    if (sound.is_open()) {
      mixer.update(eng, session.screen().followed(), dt);
      sound.feed(mixer);
    }
    if (eng.services().sleep_timeout == -1) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
    SDL_ShowCursor(eng.services().cursor_visible ? SDL_ENABLE : SDL_DISABLE);

    // 3. What it looks like now.
    const DrawList& list = session.draw(out_w, out_h);
    const Uint64 t2 = SDL_GetPerformanceCounter();
    painter.paint(list);
    SDL_RenderPresent(renderer.get());
    const Uint64 t3 = SDL_GetPerformanceCounter();

    ++stats.frames;
    const double engine_s = seconds_between(t0, t1);
    stats.engine += engine_s;
    stats.engine_max = std::max(stats.engine_max, engine_s);
    stats.build += seconds_between(t1, t2);
    stats.paint += seconds_between(t2, t3);
    if (options.frames > 0 && stats.frames >= options.frames) running = false;

    if (!vsync) {
      // No vertical sync to wait on: keep to the display's rate.
      const double spent = seconds_between(frame_start, SDL_GetPerformanceCounter());
      if (spent < period) SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
    }
  }
  stats.wall = seconds_between(started, SDL_GetPerformanceCounter());

  // What the run leaves behind: its last save, its record and its analytics. A loss is an
  // error exit; a lost save is also said on screen before the window closes.
  int status = 0;
  if (std::string why; !session.finish(why)) {
    show_notice(renderer.get(), painter, out_w, out_h, why);
    error = why;
    status = 1;
  }
  if (std::string why; !record.close(why)) {
    error += (error.empty() ? "" : "; ") + why;
    status = 1;
  }
  if (options.stats && stats.frames > 0) {
    const auto n = static_cast<double>(stats.frames);
    std::fprintf(stderr,
                 "farmcart-play: %lld frames in %.2f s (%.1f frames a second, renderer %s%s, display %d Hz); "
                 "per frame: engine %.3f ms (longest %.3f), draw list %.3f ms, painting %.3f ms\n",
                 stats.frames, stats.wall, n / stats.wall, info.name, vsync ? " with vsync" : "", refresh,
                 stats.engine / n * 1e3, stats.engine_max * 1e3, stats.build / n * 1e3, stats.paint / n * 1e3);
  }
  return status;
}

}  // namespace player
