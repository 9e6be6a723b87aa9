/*
 * Plays a session in an SDL window until the window is closed, the game asks to quit or a frame
 * limit is reached. A pass of the loop in run_window takes the events through EventPump, runs the
 * fixed steps that StepClock finds due, then draws and presents the session's list once. Input is
 * matched against the list drawn last, so one draw comes before the loop. The painter uses the
 * renderer that Display owns, and both must outlive the loop because a failed save is still shown
 * in the window. The session is finished first, then the record is closed.
 */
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

// POSIX leaves this declaration to the program. open_link passes it on so that the opener starts
// with the player's own environment, display variables included.
extern char** environ;

namespace player {

namespace {

// Gives nullopt for a key the game has no use for, and the caller then drops the event. Enter on
// the keypad counts as Return, and the back key of a device as Escape.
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
  // SDL numbers the keypad digits apart from the main row, hence a second range. Keypad 5 is 4
  // past SDLK_KP_1 and becomes Digit1 + 4, so the digit values of Key must stay consecutive. Zero
  // lies outside both ranges.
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

// Sums over the whole run, in seconds; print_stats turns them into averages per display frame.
struct FrameStats {
  long long frames = 0;  // display frames
  long long steps = 0;   // game steps
  double engine = 0, engine_max = 0, build = 0, paint = 0, wall = 0;
};

// The counter ticks at a rate that depends on the platform, so a difference means nothing until
// divided by the frequency. The values are unsigned: `from` must be the earlier one.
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
    // The queue is emptied even after an ending event is found. A key press already waiting when
    // the notice starts ends it before it is painted.
    while (SDL_PollEvent(&ev)) {
      done = done || ev.type == SDL_QUIT || ev.type == SDL_KEYDOWN || ev.type == SDL_MOUSEBUTTONDOWN;
    }
    if (done) break;
    painter.paint(notice);
    SDL_RenderPresent(renderer);
    // Repaints about 20 times a second, which keeps the window answering without a busy loop.
    SDL_Delay(50);
  }
}

// The window and what draws in it.
struct Display {
  std::unique_ptr<SDL_Window, WindowDeleter> window;
  // Declared after the window so that it is destroyed first: the renderer belongs to that window.
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  SDL_RendererInfo info{};
  bool vsync = false;
  int refresh = 60;
};

bool open_display(const PlayerOptions& options, Display& d, std::string& error) {
  d.window.reset(SDL_CreateWindow("Farm Cart", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!d.window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  d.renderer.reset(
      SDL_CreateRenderer(d.window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  // Without an accelerated renderer the game still runs on the software one. That call does not
  // ask for vsync, so the main loop may have to pace itself.
  if (!d.renderer) d.renderer.reset(SDL_CreateRenderer(d.window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!d.renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_GetRendererInfo(d.renderer.get(), &d.info);
  // Read back from the renderer, because asking for vsync does not mean it was granted.
  d.vsync = (d.info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(d.window.get()), &mode) == 0 &&
      mode.refresh_rate > 0) {
    // Some displays report a rate of 0 for unknown; the default of 60 then stays, and the frame
    // period computed from it never divides by zero.
    d.refresh = mode.refresh_rate;
  }
  return true;
}

// One display frame's events, handed to the player's input (and written to the record).
class EventPump {
 public:
  EventPump(Session& session, Painter& painter, EventRecord& record)
      : session_(session), painter_(painter), record_(record) {}

  /// Takes every waiting event; false once the window is closed.
  bool pump(const Display& d, const DrawList& seen) {
    int win_w = 1, win_h = 1;
    SDL_GetWindowSize(d.window.get(), &win_w, &win_h);
    // Asked again on every pump, since the window can be resized or moved to a display of another
    // density. The event handlers scale with these values, so they must be set before the first
    // event is taken.
    SDL_GetRendererOutputSize(d.renderer.get(), &out_w_, &out_h_);
    // Mouse positions come in window points, the draw list in output pixels (high-DPI).
    sx_ = static_cast<float>(out_w_) / static_cast<float>(std::max(win_w, 1));
    // With a window 720 points high and an output of 1440 pixels the factor is 2, and a click at y
    // = 100 lands at 200 in the draw list. The max keeps a window of zero size from dividing by
    // zero.
    sy_ = static_cast<float>(out_h_) / static_cast<float>(std::max(win_h, 1));
    bool open = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) open = take(ev, seen) && open;
    // take() stands on the left of the && above, so events queued behind a close request are still
    // handled, and a later event cannot turn the result back to true.
    return open;
  }
  int width() const { return out_w_; }
  int height() const { return out_h_; }

 private:
  bool take(const SDL_Event& ev, const DrawList& seen) {
    switch (ev.type) {
      case SDL_QUIT: return false;
      case SDL_WINDOWEVENT:
        // A key or button can be let go while another window has the focus, so whatever is held is
        // released here.
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) session_.input().release_all();
        break;
      case SDL_TEXTINPUT: typed(ev.text.text); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: key(ev.key, seen); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: mouse_button(ev.button, seen); break;
      case SDL_MOUSEMOTION: mouse_motion(ev.motion); break;
      case SDL_FINGERMOTION:
      case SDL_FINGERDOWN:
      case SDL_FINGERUP: finger(ev.tfinger, seen); break;
      default: break;
    }
    return true;
  }

  void typed(const char* text) {
    // The callback is a plain function pointer and cannot capture, so the painter travels through
    // the void pointer. It lets the input ask whether the font can draw a character.
    const std::size_t taken = session_.input().text(
        text, [](char32_t c, void* p) { return static_cast<Painter*>(p)->has_glyph(c); }, &painter_);
    // Text that the input did not take, for instance when no field wants it, stays out of the
    // record.
    if (taken > 0 && record_.is_open()) {
      record_.write(format_key_event(KeyEvent{session_.played(), Key::Up, true, text}));
    }
  }

  void key(const SDL_KeyboardEvent& k, const DrawList& seen) {
    // Handled before the repeat check below, so holding backspace goes on erasing while other held
    // keys count once.
    if (k.type == SDL_KEYDOWN && k.keysym.sym == SDLK_BACKSPACE) {
      session_.input().erase();
      if (record_.is_open()) {
        KeyEvent erased;
        erased.seconds = session_.played();
        erased.erase = true;
        record_.write(format_key_event(erased));
      }
      return;
    }
    if (k.repeat) return;
    const auto which = key_of(k.keysym.sym);
    if (!which) return;
    const bool down = k.type == SDL_KEYDOWN;
    session_.input().key(*which, down, seen);
    // The time is the session's played clock, not the wall clock. KeyReplay delivers against that
    // same clock, so a recorded event comes back at the same point of the game.
    if (record_.is_open()) record_.write(format_key_event({session_.played(), *which, down}));
  }

  void mouse_button(const SDL_MouseButtonEvent& b, const DrawList& seen) {
    // Mouse events that SDL makes up from a touch are skipped, because the finger events already
    // report that touch.
    if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return;
    const Point at{static_cast<float>(b.x) * sx_, static_cast<float>(b.y) * sy_};
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    if (down) {
      // The mouse uses -1 as its pointer id in down, move and up alike, so that the three are
      // matched as one pointer.
      session_.input().pointer_down(-1, at, seen, session_.engine().services().multi_touch);
    } else {
      session_.input().pointer_up(-1, at, seen);
    }
    if (record_.is_open()) {
      record_.write(format_key_event(KeyEvent{session_.played(), Key::Up, down, {}, true, false, at}));
    }
  }

  void mouse_motion(const SDL_MouseMotionEvent& m) {
    // Only a drag with the left button held is passed on; plain hovering never reaches the input.
    if (m.which == SDL_TOUCH_MOUSEID || !(m.state & SDL_BUTTON_LMASK)) return;
    const Point at{static_cast<float>(m.x) * sx_, static_cast<float>(m.y) * sy_};
    session_.input().pointer_move(-1, at);
    if (record_.is_open()) {
      record_.write(format_key_event({session_.played(), Key::Up, false, {}, true, true, at}));
    }
  }

  void finger(const SDL_TouchFingerEvent& f, const DrawList& seen) {
    // Fingers come in parts of the window; several may be down at once.
    const Point at{f.x * static_cast<float>(out_w_), f.y * static_cast<float>(out_h_)};
    // The id SDL gives a finger stays the same from down to up, which lets the input follow
    // several fingers separately.
    const auto id = static_cast<std::int64_t>(f.fingerId);
    if (f.type == SDL_FINGERMOTION) {
      session_.input().pointer_move(id, at);
    } else if (f.type == SDL_FINGERDOWN) {
      session_.input().pointer_down(id, at, seen, session_.engine().services().multi_touch);
    } else {
      session_.input().pointer_up(id, at, seen);
    }
  }

  Session& session_;
  Painter& painter_;
  EventRecord& record_;
  int out_w_ = 1, out_h_ = 1;
  float sx_ = 1, sy_ = 1;
};

// What the game asks of the desktop besides the picture: the screen saver and the cursor.
void follow_device_requests(engine::Engine& eng) {
  // Asked once per display frame, so a change the game makes during its steps takes effect in the
  // same pass of the loop.
  if (eng.services().sleep_timeout == -1) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
  SDL_ShowCursor(eng.services().cursor_visible ? SDL_ENABLE : SDL_DISABLE);
}

void print_stats(const FrameStats& stats, const Display& d) {
  // The averages below divide by the frame count.
  if (stats.frames == 0) return;
  const auto n = static_cast<double>(stats.frames);
  std::fprintf(stderr,
               "farmcart-play: %lld frames in %.2f s (%.1f frames a second, %lld game steps, renderer %s%s, "
               "display %d Hz); per frame: engine %.3f ms (longest %.3f), draw list %.3f ms, painting %.3f ms\n",
               stats.frames, stats.wall, n / stats.wall, stats.steps, d.info.name, d.vsync ? " with vsync" : "",
               d.refresh, stats.engine / n * 1e3, stats.engine_max * 1e3, stats.build / n * 1e3,
               stats.paint / n * 1e3);
}

}  // namespace

bool display_available() {
  // An X11 or a Wayland display will do. A variable that is set but empty counts as missing.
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
  // The link is one argument of its own and no shell reads it, so characters such as & or ; in it
  // have no special meaning. The call does not wait for the opener: true means that it was
  // started, not that a page came up.
  return posix_spawnp(&pid, program.data(), nullptr, nullptr, argv, environ) == 0;
}

int run_window(Session& session, const PlayerOptions& options, std::string& error) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as finger events only
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return 1;
  }
  // Locals are destroyed in reverse order. Standing before the display, this shuts SDL down after
  // the window and renderer are gone, on the early returns as well.
  struct SdlQuit {
    ~SdlQuit() { SDL_Quit(); }
  } sdl_quit;
  Display display;
  if (!open_display(options, display, error)) return 1;

  Painter painter(display.renderer.get(), find_font());
  audio::AudioOut sound;
  audio::Mixer mixer;
  // A missing audio device is only reported, not an error. When muted, open() is not called at
  // all, and the is_open() checks in the loop then skip the mixing.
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

  EventPump events(session, painter, record);
  int out_w = options.width, out_h = options.height;
  SDL_GetRendererOutputSize(display.renderer.get(), &out_w, &out_h);
  // The first pump and the first step need a list to match input against. This call also tells the
  // game its screen size before any step runs.
  session.draw(out_w, out_h);

  SDL_StartTextInput();  // typed text reaches the name field; keys still come as keys
  FrameStats stats;
  StepClock clock;
  const double period = 1.0 / display.refresh;
  Uint64 last = SDL_GetPerformanceCounter();
  const Uint64 started = last;
  bool running = true;
  while (running) {
    const Uint64 frame_start = SDL_GetPerformanceCounter();
    // 1. Input, before the steps (the engine's frame order).
    running = events.pump(display, session.screen());
    out_w = events.width();
    out_h = events.height();

    // 2. The game's fixed steps for the real time since the last display frame.
    const Uint64 now = SDL_GetPerformanceCounter();
    // On a 144 Hz display a frame holds about 0.42 of a step, so the first three calls give 0, 0
    // and 1, with 0.25 of a step carried on. A long stall gives at most 20 steps, so the game
    // slows down instead of racing to catch up.
    const int steps = clock.steps_for(seconds_between(last, now));
    last = now;
    const Uint64 t0 = SDL_GetPerformanceCounter();
    // Once the window is closed or the game has asked to quit, the remaining steps are dropped,
    // but this pass still draws its last picture.
    for (int k = 0; k < steps && running; ++k) {
      // Asked before each step, as played() moves on with every frame(). All steps of one display
      // frame share the list drawn at the end of the previous pass.
      replay.deliver(session.played(), session.input(), session.screen());
      session.input().refresh(session.screen());
      // The game reads the back key's held state itself (the main menu's quit panel).
      session.input().take_back();
      session.frame(static_cast<float>(StepClock::kStep));
      if (sound.is_open()) mixer.update(eng, session.screen().followed(), static_cast<float>(StepClock::kStep));
      if (eng.services().quit_requested) running = false;
    }
    const Uint64 t1 = SDL_GetPerformanceCounter();
    // Fed once per display frame, after all its steps have updated the mixer.
    if (sound.is_open()) sound.feed(mixer);
    follow_device_requests(eng);

    // 3. What it looks like now.
    const DrawList& list = session.draw(out_w, out_h);
    const Uint64 t2 = SDL_GetPerformanceCounter();
    painter.paint(list);
    SDL_RenderPresent(display.renderer.get());
    const Uint64 t3 = SDL_GetPerformanceCounter();

    ++stats.frames;
    stats.steps += steps;
    // Covers all steps of this display frame together, with the replay and the mixer's updates.
    const double engine_s = seconds_between(t0, t1);
    stats.engine += engine_s;
    stats.engine_max = std::max(stats.engine_max, engine_s);
    stats.build += seconds_between(t1, t2);
    // Includes the present, so with vsync the wait for the display counts as painting.
    stats.paint += seconds_between(t2, t3);
    // A limit of 0 means no limit.
    if (options.frames > 0 && stats.frames >= options.frames) running = false;

    if (!display.vsync) {
      // No vertical sync to wait on: keep to the display's rate.
      const double spent = seconds_between(frame_start, SDL_GetPerformanceCounter());
      // At 60 Hz the period is 16.7 ms; after 5 ms of work the wait is 11 ms, since the fraction
      // is cut off. A frame that took longer than its period does not wait.
      if (spent < period) SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
    }
  }
  // Taken before the notice below, whose seconds on screen would otherwise lower the frame rate.
  stats.wall = seconds_between(started, SDL_GetPerformanceCounter());

  // What the run leaves behind: its last save, its record and its analytics. A loss is an
  // error exit; a lost save is also said on screen before the window closes.
  int status = 0;
  if (std::string why; !session.finish(why)) {
    show_notice(display.renderer.get(), painter, out_w, out_h, why);
    error = why;
    status = 1;
  }
  if (std::string why; !record.close(why)) {
    // Added to an earlier failure with "; ", so that both are reported in one line.
    error += (error.empty() ? "" : "; ") + why;
    status = 1;
  }
  if (options.stats) print_stats(stats, display);
  return status;
}

}  // namespace player
