// The monkey: `monkey SEED EVENTS [trace]` plays EVENTS seeded random events on whatever
// scene is up, each one a command line run exactly as a scenario would run it, so a finger
// presses only where a finger could (app/core/touch.hpp): taps and holds on shown buttons,
// toggles and sliders, joystick drags, typed names (empty, long, control characters, broken UTF-8,
// right-to-left), the back key, the network, the ads SDK's callbacks late, twice or out of
// order; it reaches the scenes through the game's own buttons. After every frame it
// checks what must always hold; the first fault stops the run with the seed, the event and
// the events so far (the shortest prefix that fails: every shorter one was checked and held),
// which `monkey SEED N` replays exactly.
#include <algorithm>
#include <cmath>
#include <map>

#include "app/core/scenario_support.hpp"
#include "app/core/touch.hpp"
#include "app/screen/draw_list.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/ads.hpp"
#include "platform/button.hpp"
#include "platform/input_field.hpp"
#include "platform/random.hpp"
#include "platform/tail.hpp"
#include "platform/services.hpp"
#include "platform/ui_controls.hpp"
#include "platform/vehicle.hpp"

namespace app::scenario {
namespace {

// The monkey's own dice (not the engine's, so the game's random draws stay as they are).
struct Dice {
  std::uint64_t state;
  explicit Dice(std::uint64_t seed) : state(seed ^ 0x632BE59BD9B4E019ull) { state = next(); }
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

template <class C>
std::vector<C*> shown(engine::Engine& e) {
  std::vector<C*> out;
  for (engine::Scene* scene : {&e.persistent_scene(), &e.active_scene_object()}) {
    for (const auto& o : scene->objects()) {
      if (o->destroyed() || !o->active_in_hierarchy()) continue;
      if (C* c = o->get_component<C>(); c && c->enabled()) out.push_back(c);
    }
  }
  return out;
}

/// Names a player might type: the edges of what the store, the board and the log must take.
std::string odd_name(Dice& d) {
  switch (d.below(8)) {
    case 0: return "";
    case 1: return "A";
    case 2: return std::string(static_cast<std::size_t>(1 + d.below(3000)), 'W');
    case 3: return "tab\there\nnew\x01\x1f\x7f";
    case 4: return "bad \xff\xfe \xc3 utf8 \xe2\x82";
    case 5: return "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627";  // Hebrew, Arabic
    case 6: return "\u202e\u0627\u0644\u0645\u0632\u0627\u0631\u0639";  // RTL override first
    default: return "Farmer " + std::to_string(d.below(1000));
  }
}

std::string number_text(double v) { return format_number(v, 4); }

/// How a command line names `o` so that it reaches `o` itself: its name, or its path from its
/// root where an earlier object shares the name (the dialogs' "ReplayBtn", "MenuBtn"...).
std::string named(const engine::Engine& e, const GameObject& o) {
  if (find_active(e, o.name()) == &o) return quoted(o.name());
  return quoted(o.path());
}

/// One event as a command line; `frames` is set instead for a run of plain frames.
std::string pick_event(Run& run, Dice& d, int& frames) {
  engine::Engine& e = *run.engine;
  frames = 0;
  const int roll = d.below(100);
  if (roll < 40 && run.drawn) {
    // A full-screen ad covers the game: a finger can only close it.
    const engine::ads::AdsSdk& ads = e.services().ads;
    if (ads.showing(engine::ads::AdFormat::Rewarded)) return "ads close rewarded";
    if (ads.showing(engine::ads::AdFormat::Interstitial)) return "ads close interstitial";
    std::vector<engine::Button*> buttons;
    const screen::DrawList& list = touch_screen(e, run.state);
    for (engine::Button* b : shown<engine::Button>(e)) {
      if (finger_tap(list, *b)) buttons.push_back(b);
    }
    if (!buttons.empty()) {
      engine::Button* b = buttons[static_cast<std::size_t>(d.below(static_cast<int>(buttons.size())))];
      const std::string name = named(e, b->game_object());
      if (b->held()) return "release " + name + (d.below(2) ? " outside" : "");
      return (d.below(5) == 0 ? "hold " : "press ") + name;
    }
  }
  if (roll < 50) {
    frames = 1 + d.below(d.below(4) == 0 ? 120 : 10);
    return {};
  }
  if (roll < 55) {
    auto toggles = shown<engine::Toggle>(e);
    if (!toggles.empty()) {
      auto* t = toggles[static_cast<std::size_t>(d.below(static_cast<int>(toggles.size())))];
      return "toggle " + named(e, t->game_object()) + (d.below(2) ? " on" : " off");
    }
  }
  if (roll < 60) {
    auto sliders = shown<engine::Slider>(e);
    if (!sliders.empty()) {
      auto* sl = sliders[static_cast<std::size_t>(d.below(static_cast<int>(sliders.size())))];
      double lo = static_cast<double>(sl->min_value), hi = static_cast<double>(sl->max_value);
      double v = lo + (hi - lo) * (d.unit() * 1.4 - 0.2);
      return "slide " + named(e, sl->game_object()) + " " + number_text(v);
    }
  }
  if (roll < 64) {
    auto fields = shown<engine::InputField>(e);
    if (!fields.empty()) {
      auto* f = fields[static_cast<std::size_t>(d.below(static_cast<int>(fields.size())))];
      if (d.below(3) == 0) return "erase " + named(e, f->game_object()) + " " + std::to_string(1 + d.below(40));
      return "type " + named(e, f->game_object()) + " " + quoted(odd_name(d));
    }
  }
  if (roll < 66) {
    // A finger on a shown joystick, dragged anywhere for a moment.
    auto sticks = shown<engine::Joystick>(e);
    if (!sticks.empty()) {
      auto* j = sticks[static_cast<std::size_t>(d.below(static_cast<int>(sticks.size())))];
      // One draw a statement: operands of one expression are drawn in no set order.
      const int x0 = d.below(kTouchScreenWidth);
      const int y0 = d.below(kTouchScreenHeight);
      const int x1 = d.below(kTouchScreenWidth);
      const int y1 = d.below(kTouchScreenHeight);
      const double seconds = d.unit() * 1.5;
      return "drag " + named(e, j->game_object()) + " (" + std::to_string(x0) + ", " + std::to_string(y0) +
             ") (" + std::to_string(x1) + ", " + std::to_string(y1) + ") " + number_text(seconds);
    }
  }
  if (roll < 72) {
    static constexpr const char* kKeys[] = {"backkey press", "backkey press", "backkey hold",
                                            "backkey release"};
    return kKeys[d.below(4)];
  }
  if (roll < 77) {
    static constexpr const char* kNet[] = {"network on", "network off", "network carrier"};
    return kNet[d.below(3)];
  }
  if (roll < 92) {
    switch (d.below(9)) {
      case 0: return "ads delay " + number_text(d.below(3) == 0 ? 0 : d.unit() * 6);
      case 1: return d.below(2) ? "ads twice on" : "ads twice off";
      case 2: return d.below(2) ? "ads rewardlate on" : "ads rewardlate off";
      case 3: return d.below(2) ? "ads close rewarded" : "ads close interstitial";
      case 4: return "ads earn";
      case 5: return "ads video " + number_text(d.unit() * 4);
      case 6: {
        const char* outcome = d.below(2) ? "fail " : "fill ";
        const char* format = d.below(3) == 0 ? "banner" : d.below(2) ? "interstitial" : "rewarded";
        return std::string("ads ") + outcome + format;
      }
      case 7: return "ads loadtime rewarded " + number_text(d.unit() * 5);
      default: return "ads showfail " + std::string(d.below(4) == 0 ? "on" : "off");
    }
  }
  frames = 1;
  return {};
}

// A panel or dialog is in once its slide has ended: the slides end exactly at x 0 (a frame
// before, a hair short of it, the freeze has not come yet and need not have).
bool slid_in(const GameObject* o) {
  return o && o->active_in_hierarchy() && o->local_position().x == 0.0f;
}

struct Watch {
  std::size_t errors_at_start = 0;
  long long event = 0;
  std::map<std::string, std::size_t> most_objects;  // by scene, the first half of the run
  bool second_half = false;
};

std::size_t live_objects(engine::Engine& e) {
  std::size_t n = 0;
  for (engine::Scene* scene : {&e.persistent_scene(), &e.active_scene_object()}) {
    for (const auto& o : scene->objects()) n += o->destroyed() ? 0u : 1u;
  }
  return n;
}

/// What must always hold; the fault, or empty. The screen's rules are checked at the end of a
/// frame, as a player sees it (a tap that reloads the scene leaves its panel up until then).
std::string fault(Run& run, Watch& w, bool frame_end) {
  engine::Engine& e = *run.engine;
  const engine::Log& log = e.log();
  if (log.errors_written() != w.errors_at_start) {
    std::string text = "an error line";
    for (auto it = log.lines().rbegin(); it != log.lines().rend(); ++it) {
      if (it->level == engine::LogLevel::Error) {
        text += ": [" + std::to_string(it->frame) + "] " + std::string(it->text);
        break;
      }
    }
    return text;
  }
  if (!frame_end) return {};
  // Leaving for another scene, the loading screen covers everything and the time runs so
  // that the loading routine does (no panel or dialog is up for the player then).
  if (find_active(e, "Loading")) return {};
  const float scale = e.time().time_scale;
  // The pause panel is up once its frame has slid in. (The privacy panel freezes the first
  // opening only; opened again from its button it does not, so it is not checked here.)
  if (find_active(e, "PausePanel") && slid_in(find_active(e, "PauseDialog")) && scale != 0.0f) {
    return "the pause panel is up and the time scale is " + format_number(static_cast<double>(scale));
  }
  int outcomes = 0;
  std::string which;
  for (const char* dialog : {"GameOverDialog", "LevelCompleteDialog", "GameCompleteDialog"}) {
    if (slid_in(find_active(e, dialog))) {
      ++outcomes;
      which += (which.empty() ? "" : " and ") + std::string(dialog);
      // The completion dialogs freeze the game once in; the game-over dialog leaves time running.
      const bool freezes = std::string_view(dialog) != "GameOverDialog";
      if (freezes && scale != 0.0f)
        return std::string(dialog) + " is in and the time scale is " + format_number(static_cast<double>(scale));
    }
  }
  if (outcomes > 1) return "two outcome dialogs are in: " + which;
  const std::string scene = e.active_scene().name;
  const std::size_t objects = live_objects(e);
  std::size_t& most = w.most_objects[scene];
  if (!w.second_half) {
    most = std::max(most, objects);
  } else if (most != 0 && objects > most + most / 10 + 20) {
    return "scene " + quoted(scene) + " keeps growing: " + std::to_string(objects) +
           " live objects, at most " + std::to_string(most) + " in the first half of the run";
  }
  return {};
}

// Events listed on a fault (500 to 1,000 of the latest): enough to read what led to it; the
// seed and count replay them all.
constexpr std::size_t kMonkeyLinesKept = 500;

void cmd_monkey(Step& s) {
  const auto seed = static_cast<std::uint64_t>(s.whole("a seed (0 or more)", 0, 1LL << 62));
  const long long events = s.whole("a number of events (1 or more)", 1, 100'000'000);
  const bool trace = s.accept("trace");
  s.end();
  if (s.checking()) return;
  Run& run = s.run();
  Dice dice(seed);
  Watch w;
  w.errors_at_start = run.engine->log().errors_written();
  // The events so far as lines a scenario could hold: the set-up, and the last few hundred
  // (a long run's memory stays flat; its seed and count replay all of them).
  std::vector<std::string> setup_done;
  engine::Tail<std::string> done(kMonkeyLinesKept);
  std::map<std::string, int> visited;
  std::map<int, bool> levels;  // the levels the gameplay scene was on
  auto stop = [&](const std::string& what) {
    const std::string replay = "monkey " + std::to_string(seed) + " " + std::to_string(w.event);
    std::string text = "monkey " + std::to_string(seed) + ": event " + std::to_string(w.event) +
                       ": " + what + "\nthe shortest prefix that fails: " + replay + ", that is:";
    for (const std::string& l : setup_done) text += "\n  " + l;
    if (done.dropped() > 0) {
      text += "\n  # " + std::to_string(done.dropped()) + " earlier events left out (" + replay +
              " replays them all)";
    }
    for (const std::string& l : done.items()) text += "\n  " + l;
    s.fail(text);
  };
  if (run.engine->active_scene().build_index < 0) {
    // Odd seeds play the store of a player who has won every level, so that all eight are
    // open; even seeds a fresh installation.
    std::vector<std::string> setup;
    if (seed % 2 == 1) {
      setup.push_back("pref set int first_time_lock_items 1");
      for (int n = 1; n <= 8; ++n) setup.push_back("pref set int LEVEL_" + std::to_string(n) + "_LOCKED 0");
    }
    setup.push_back("load 0");  // the game starts where a player's does
    for (const std::string& l : setup) {
      run_line(run, l);
      setup_done.push_back(l);
    }
  }
  for (w.event = 1; w.event <= events; ++w.event) {
    w.second_half = w.event > events / 2;
    int frames = 0;
    std::string line = pick_event(run, dice, frames);
    if (frames > 0) line = frames == 1 ? "frame" : "frame " + std::to_string(frames);
    if (trace) run.out << "monkey " << w.event << ": " << line << '\n';
    if (frames > 0) {
      done.push(line);
      for (int k = 0; k < frames; ++k) {
        advance_frame(run);
        if (std::string f = fault(run, w, true); !f.empty()) stop(f);
      }
    } else {
      try {
        run_line(run, line);
        done.push(line);
      } catch (const Failure&) {
        // The command could not be done here (the button moved away, nothing to close):
        // a refusal of the runner, not a fault of the game; it changed nothing, so the
        // events listed on a failure replay as a plain scenario without it.
      }
      // Commands that run frames (backkey press, drag) end on a frame end too.
      const bool ran_frames = line.starts_with("backkey press") || line.starts_with("drag");
      if (std::string f = fault(run, w, ran_frames); !f.empty()) stop(f);
    }
    ++visited[run.engine->active_scene().name];
    if (run.engine->active_scene().name == "Gameplay") levels[GameManager::Instance().i_CurrentLevel] = true;
  }
  std::string scenes;
  for (const auto& [name, n] : visited) scenes += (scenes.empty() ? "" : ", ") + name;
  std::string played;
  for (const auto& [level, on] : levels) played += (played.empty() ? "" : " ") + std::to_string(level);
  run.out << "monkey " << seed << ": " << events << " events, no fault; scenes: " << scenes
          << "; levels: " << (played.empty() ? "none" : played) << '\n';
}

constexpr Command kCommands[] = {
    {"monkey", &cmd_monkey, "SEED EVENTS [trace]", true},
};

}  // namespace

std::span<const Command> monkey_commands() { return kCommands; }

}  // namespace app::scenario
