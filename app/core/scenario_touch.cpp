// The player's finger on the buttons: press, hold and release act only where a player could
// tap (app/core/touch.hpp), on what the last drawn frame shows; the `direct` forms reach a
// button whatever the screen shows, for tests of a button's own behaviour.
#include <algorithm>

#include "app/core/scenario_support.hpp"
#include "app/core/touch.hpp"
#include "platform/ads.hpp"
#include "platform/button.hpp"
#include "platform/services.hpp"

namespace app::scenario {
namespace {

engine::Button& require_button(Step& s, GameObject& o, const std::string& name) {
  auto* b = o.get_component<engine::Button>();
  if (!b) s.fail(quoted(name) + " has no Button");
  return *b;
}

// The button as the game finds it (active), enabled: what a direct press needs.
engine::Button& require_enabled_button(Step& s, const std::string& name) {
  engine::Button& b = require_button(s, require_active(s, name), name);
  if (!b.enabled()) s.fail("the Button of " + quoted(name) + " is disabled");
  return b;
}

// Where a finger presses the button `name`; fails with the reason when none could.
Tap require_tap(Step& s, const std::string& name, engine::Button*& button) {
  button = &require_enabled_button(s, name);
  if (!s.run().drawn) {
    s.fail(quoted(name) + " is not on screen yet: no frame has been drawn since the load "
           "(a frame first, or press direct)");
  }
  const engine::ads::AdsSdk& ads = s.engine().services().ads;
  if (ads.showing(engine::ads::AdFormat::Interstitial) || ads.showing(engine::ads::AdFormat::Rewarded)) {
    s.fail("a full-screen ad is up: no finger reaches " + quoted(name) + " under it (close the ad first)");
  }
  Tap tap = finger_tap(touch_screen(s.engine(), s.run().state), *button);
  if (!tap) s.fail(tap.refusal + ": no finger can press it (press direct reaches it anyway)");
  return tap;
}

std::vector<HeldFinger>::iterator finger_on(Run& run, const GameObject& o) {
  return std::find_if(run.fingers.begin(), run.fingers.end(),
                      [&](const HeldFinger& f) { return f.object_id == o.id(); });
}

// press and hold, by a finger or direct: the named button, not held yet, is clicked or
// pressed; a holding finger is remembered where it landed, for its release.
void press_button(Step& s, bool by_finger, bool hold) {
  std::string name = s.name("a button's object name");
  s.end();
  if (s.checking()) return;
  engine::Button* b = nullptr;
  Tap tap;
  if (by_finger) {
    tap = require_tap(s, name, b);
  } else {
    b = &require_enabled_button(s, name);
  }
  if (b->held()) s.fail(quoted(name) + (hold ? " is already held" : " is held (release it first)"));
  if (!hold) {
    b->click();
    return;
  }
  if (by_finger) {
    std::erase_if(s.run().fingers, [&](const HeldFinger& f) { return f.object_id == b->game_object().id(); });
    s.run().fingers.push_back({b->game_object().id(), tap.at.x, tap.at.y});
  }
  b->press();
}

// Lifting the finger: a click when the button is still under it and nothing covers it there;
// `outside` slides off first (no click), which a finger can always do. Direct, always a click
// unless `outside`.
void release_button(Step& s, bool by_finger) {
  std::string name = s.name("a button's object name");
  bool outside = s.accept("outside");
  s.end();
  if (s.checking()) return;
  GameObject& o = require_any(s, name);
  engine::Button& b = require_button(s, o, name);
  if (!b.held()) s.fail(quoted(name) + " is not held");
  auto finger = finger_on(s.run(), o);
  if (by_finger && !outside) {
    const screen::DrawList& shown = touch_screen(s.engine(), s.run().state);
    bool under = finger != s.run().fingers.end()
                     ? finger_reaches(shown, b, screen::Point{finger->x, finger->y})
                     : static_cast<bool>(finger_tap(shown, b));
    if (!under) {
      Tap tap = finger_tap(shown, b);
      s.fail((tap ? quoted(name) + " has moved from under the finger" : tap.refusal) +
             ": lifting the finger there is no click (release " + quoted(name) + " outside)");
    }
  }
  if (finger != s.run().fingers.end()) s.run().fingers.erase(finger);
  b.release(!outside);
}

void cmd_press(Step& s) { press_button(s, true, false); }
void cmd_hold(Step& s) { press_button(s, true, true); }
void cmd_release(Step& s) { release_button(s, true); }
void cmd_press_direct(Step& s) { press_button(s, false, false); }
void cmd_hold_direct(Step& s) { press_button(s, false, true); }
void cmd_release_direct(Step& s) { release_button(s, false); }

constexpr Command kCommands[] = {
    {"press direct", &cmd_press_direct, "\"OBJECT\"", false},
    {"hold direct", &cmd_hold_direct, "\"OBJECT\"", false},
    {"release direct", &cmd_release_direct, "\"OBJECT\" [outside]", false},
    {"press", &cmd_press, "\"OBJECT\"", false},
    {"hold", &cmd_hold, "\"OBJECT\"", false},
    {"release", &cmd_release, "\"OBJECT\" [outside]", false},
};

}  // namespace

std::span<const Command> touch_commands() { return kCommands; }

}  // namespace app::scenario
