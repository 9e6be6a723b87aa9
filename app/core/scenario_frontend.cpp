// The runner's front-end group: the device's back key (pressed for a frame, or held), the
// screen size, typing into a text field, and the analytics events the game has sent.

#include <string>

#include "app/core/scenario_support.hpp"
#include "platform/analytics.hpp"
#include "platform/input_field.hpp"
#include "platform/services.hpp"

namespace app::scenario {

namespace {

// Drives the device and front-end services: the back key, screen size, text fields and analytics.
// The commands write straight into the engine's services or act on an InputField found through
// require_field, and only a back key press advances a frame itself. The analytics probe and check
// read one shared event history, numbered from 1 over the whole run, so a number printed by the
// probe can be used in the check. Arguments are parsed in full before the checking return, except
// in the probe, which takes none.
void cmd_backkey(Step& s) {
  std::string how = s.choice("press, hold or release", {"press", "hold", "release"});
  s.end();
  if (s.checking()) return;
  engine::Services& services = s.engine().services();
  if (how == "press") {
    // Down for one frame, as a tap of the key.
    services.back_key = true;
    // The key must be set before the frame and cleared after it, or the game would not see the
    // press during that frame.
    advance_frame(s.run());
    // This also ends an earlier hold, since both use the same flag.
    services.back_key = false;
  } else {
    // hold leaves the key down across later commands until release or press clears it.
    services.back_key = how == "hold";
  }
}

void cmd_screen(Step& s) {
  long long w = s.whole("a width in pixels (1 or more)", 1, 100000);
  long long h = s.whole("a height in pixels (1 or more)", 1, 100000);
  s.end();
  if (s.checking()) return;
  // The limit of 100000 on both sizes keeps these casts to int exact.
  s.engine().services().screen_width = static_cast<int>(w);
  s.engine().services().screen_height = static_cast<int>(h);
}

engine::InputField& require_field(Step& s, const std::string& name) {
  GameObject& o = require_active(s, name);
  engine::InputField* f = o.get_component<engine::InputField>();
  // The dereference below relies on s.fail not returning.
  if (!f) s.fail(quoted(name) + " has no InputField");
  return *f;
}

void cmd_type(Step& s) {
  std::string name = s.name("a text field's object name");
  std::string text = s.name("the text typed");
  s.end();
  if (s.checking()) return;
  require_field(s, name).type(text);
}

void cmd_erase(Step& s) {
  std::string name = s.name("a text field's object name");
  long long n = s.at_end() ? 1 : s.whole("a number of characters (1 or more)", 1, 100000);
  s.end();
  if (s.checking()) return;
  engine::InputField& f = require_field(s, name);
  // One backspace call per character, as repeated key presses. N is not compared with the length
  // of the text here.
  for (long long k = 0; k < n; ++k) f.backspace();
}

void cmd_analytics_startup(Step& s) {
  bool on = s.choice("on or off", {"on", "off"}) == "on";
  s.end();
  if (s.checking()) return;
  // Only stores the setting; the command does not start analytics itself.
  s.engine().services().analytics.initialize_on_startup = on;
}

// Shared by the probe's list and the check's failure text, in the same name, key, value order that
// the check takes its arguments.
std::string event_text(const engine::AnalyticsEvent& e) {
  return quoted(e.name) + " " + quoted(e.key) + " " + quoted(e.value);
}

// The number of events sent in the run; print lists them too (those still kept).
Value read_analytics(Step& s) {
  // While checking, the kind is enough for assert to test the expectation, and the engine is left
  // alone.
  if (s.checking()) return kind_only(Value::Kind::Number);
  const auto& events = s.engine().services().analytics.history();
  // The value counts every event sent, including those dropped from the history, so it does not
  // fall when old ones are discarded.
  Value v = number_value("analytics", static_cast<double>(events.total()), true);
  if (events.dropped() > 0) v.shown += "\n  (the first " + std::to_string(events.dropped()) + " are no longer kept)";
  for (std::size_t i = 0; i < events.items().size(); ++i) {
    // Numbering continues past the dropped events: with 3 dropped, the first one listed is number
    // 4.
    v.shown += "\n  " + std::to_string(events.dropped() + i + 1) + ": " + event_text(events.items()[i]);
  }
  return v;
}

// assert analytics event N "NAME" "KEY" "VALUE": the N-th event sent (from 1) is exactly that.
void check_analytics_event(Step& s) {
  long long n = s.whole("an event number (1 or more)", 1, 100000000);
  std::string name = s.name("the event name");
  std::string key = s.name("the parameter key");
  std::string value = s.name("the parameter value");
  s.end();
  if (s.checking()) return;
  const auto& events = s.engine().services().analytics.history();
  const auto total = events.total();
  if (static_cast<std::uint64_t>(n) > total) {
    s.expect(false, std::to_string(total) + (total == 1 ? " event" : " events"));
  }
  const engine::AnalyticsEvent* e = events.numbered(static_cast<std::uint64_t>(n));
  // The event was sent but its contents are gone, so there is nothing to compare. With 10 sent and
  // the first 3 dropped, asking for event 2 ends here.
  if (!e) s.fail("event " + std::to_string(n) + " is no longer kept (the first " + std::to_string(events.dropped()) + " of " + std::to_string(total) + " are not)");
  // All three texts must match exactly, including case.
  s.expect(e->name == name && e->key == key && e->value == value, event_text(*e));
}

// backkey is marked true because its press form advances a frame, although hold and release do
// not.
constexpr Command kCommands[] = {
    {"backkey", &cmd_backkey, "press|hold|release", true},
    {"screen", &cmd_screen, "WIDTH HEIGHT", false},
    {"type", &cmd_type, "\"OBJECT\" \"TEXT\"", false},
    {"erase", &cmd_erase, "\"OBJECT\" [N]", false},
    {"analytics startup", &cmd_analytics_startup, "on|off", false},
};

constexpr Probe kProbes[] = {
    {"analytics", &read_analytics, "", "OP N"},
};

constexpr Check kChecks[] = {
    {"analytics event", &check_analytics_event, "N \"NAME\" \"KEY\" \"VALUE\""},
};

}  // namespace

std::span<const Command> frontend_commands() { return kCommands; }
std::span<const Probe> frontend_probes() { return kProbes; }
std::span<const Check> frontend_checks() { return kChecks; }

}  // namespace app::scenario
