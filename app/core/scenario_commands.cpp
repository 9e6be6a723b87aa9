// The commands that act on the game: frames and time, scenes, the player's input, objects,
// game state and preferences, settings controls and the device.
#include <algorithm>
#include <limits>

#include "app/core/game_components.hpp"
#include "app/core/game_setup.hpp"
#include "app/core/scenario_support.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/services.hpp"
#include "platform/ui_controls.hpp"

namespace app::scenario {
namespace {

// Implements the commands that change the running game. Each handler takes its arguments from the
// step in written order, calls s.end() to refuse leftovers, and returns while s.checking() is
// true, so a script can be validated without touching the engine. Limits that depend only on the
// written text are tested before that return; anything that needs a live object or state comes
// after it. Handlers share the run's frame_time, which turns seconds into frames for wait and
// move, and kCommands ties each handler to its words. seed tests its place in the script only
// while checking.
void cmd_seed(Step& s) {
  auto seed = s.whole("a seed (a whole number, 0 or more)", 0, std::numeric_limits<long long>::max());
  s.end();
  if (s.checking()) {
    if (s.run().game_started) s.malformed("seed: must come before the first load or frame");
    return;
  }
  s.engine().random().reseed(static_cast<std::uint64_t>(seed));
}

void cmd_frametime(Step& s) {
  double t = s.number("seconds per frame");
  s.end();
  float f = 0;
  // Tested before the checking return so that a bad literal is reported without running the game.
  // The accepted value comes back in f, already narrowed to float.
  if (!usable_frame_time(t, f)) s.malformed("frametime: must be " + std::string(kFrameTimeRange));
  if (s.checking()) return;
  // wait and move read this when they run, so a change affects only the commands after it.
  s.run().frame_time = f;
}

void cmd_load(Step& s) {
  const Token* t = s.peek();
  std::string what = s.name("a build index or a scene name");
  s.end();
  long long index = -1;
  // Only an unquoted number is an index: load 3 takes build index 3, while load "3" looks for a
  // scene named 3.
  bool by_index = t->kind == Token::Kind::Word && parse_integer(what, index);
  // The upper limit keeps the later cast to int from changing the value.
  if (by_index && (index < 0 || index > std::numeric_limits<int>::max())) {
    s.malformed("load: the build index must be 0 or more");
  }
  if (s.checking()) return;
  // Marked before loading so that the lines read after a refusal are those logged since the
  // attempt began. The last of them is used as the reason.
  std::size_t before = s.engine().log().mark();
  bool ok = by_index ? s.engine().load_scene_now(static_cast<int>(index))
                     : s.engine().load_scene_now(std::string_view(what));
  if (ok) s.run().drawn = false;  // nothing of the new scene is on screen until a frame
  if (!ok) {
    auto lines = s.engine().log().lines_since(before);
    s.fail(lines.empty() ? std::string("the scene was refused") : std::string(lines.back().text));
  }
}

void cmd_frame(Step& s) {
  // The count is optional, and a bare "frame" advances one.
  long long n = s.at_end() ? 1 : s.whole("a number of frames (1 or more)", 1, kMaxFrames);
  s.end();
  if (s.checking()) return;
  for (long long k = 0; k < n; ++k) advance_frame(s.run());
}

void cmd_wait(Step& s) {
  double seconds = s.number("seconds");
  s.end();
  if (seconds < 0 || seconds > kMaxSeconds) s.malformed("wait: seconds must be 0 to 1000000");
  if (s.checking()) return;
  // Unlike move, wait sets no minimum of one frame; it runs exactly the count that frames_for
  // returns.
  long long n = frames_for(seconds, s.run().frame_time);
  for (long long k = 0; k < n; ++k) advance_frame(s.run());
}

void cmd_timescale(Step& s) {
  double x = s.number("a time scale");
  s.end();
  if (x < 0 || x > 100) s.malformed("timescale: must be between 0 and 100");
  if (s.checking()) return;
  // The scale is not passed to frames_for, so wait and move keep their frame counts whatever is
  // set here.
  s.engine().time().time_scale = static_cast<float>(x);
}

void cmd_call(Step& s) {
  std::string name = s.name("an object name");
  std::string op = s.name("an operation name");
  s.end();
  if (s.checking()) return;
  GameObject& o = require_any(s, name);
  // Looked up first because nothing is read back from call_operation below; without this test a
  // misspelt operation would go unreported by this command. Destroyed components do not count.
  bool published = std::any_of(o.components().begin(), o.components().end(), [&](const auto& c) {
    return !c->destroyed() && c->find_operation(op);
  });
  if (!published) s.fail("no component of " + quoted(name) + " has an operation " + quoted(op));
  s.engine().call_operation(o, op, "scenario");
}

void set_shown(Step& s, bool shown) {
  std::string name = s.name("an object name");
  s.end();
  if (s.checking()) return;
  // Uses require_any and not require_active, since show has to find an object that is currently
  // hidden.
  require_any(s, name).set_active(shown);
}
void cmd_show(Step& s) { set_shown(s, true); }
void cmd_hide(Step& s) { set_shown(s, false); }

void cmd_place(Step& s) {
  std::string name = s.name("an object name");
  Vec3 p = s.vec3("a position (x, y, z)");
  s.end();
  if (s.checking()) return;
  require_any(s, name).set_position(p);
}

void cmd_move(Step& s) {
  std::string name = s.name("an object name");
  Vec3 to = s.vec3("a position (x, y, z)");
  double seconds = s.number("seconds");
  s.end();
  if (seconds < 0 || seconds > kMaxSeconds) s.malformed("move: seconds must be 0 to 1000000");
  if (s.checking()) return;
  GameObject* o = &require_any(s, name);
  // The id outlives the object. The pointer may dangle after any frame, so the loop finds the
  // object again by id.
  const std::uint64_t id = o->id();
  // Read once, so every step lies on the same straight line even if the game moves the object in
  // between.
  const Vec3 from = o->position();
  // At least one step is needed, or a move of 0 seconds would never place the object.
  const long long n = std::max(1LL, frames_for(seconds, s.run().frame_time));
  for (long long k = 1; k <= n; ++k) {
    // A frame may destroy the object (or load another scene): look it up again each time.
    if (k > 1 && !(o = find_by_id(s.engine(), id))) {
      // Ends the command with a warning and not a failure. Only a further step notices the loss,
      // so destruction during the last frame is not reported.
      s.engine().log().warning("scenario: " + quoted(name) + " was destroyed while moving");
      return;
    }
    float f = static_cast<float>(static_cast<double>(k) / static_cast<double>(n));
    // With n = 4 the steps are at 0.25, 0.5 and 0.75 of the way, then the target itself, which
    // avoids rounding error at the end. The position is set before the frame so that the frame
    // runs with it.
    o->set_position(k == n ? to : from + (to - from) * f);
    advance_frame(s.run());
  }
}

void cmd_rotate(Step& s) {
  std::string name = s.name("an object name");
  Vec3 e = s.vec3("Euler angles (x, y, z) in degrees");
  s.end();
  if (s.checking()) return;
  require_any(s, name).set_euler_angles(e);
}

void cmd_set(Step& s) {
  std::string name = s.word("a state name (like GameManager.i_CurrentLevel)");
  std::string value = s.name("a value");
  s.end();
  if (s.checking()) return;
  const engine::StateRef& ref = require_state(s, name);
  const engine::StateRange* range = s.run().state.range(name);
  // The value is judged only here, because the type and range belong to the live state. A null
  // range means no limits are passed on.
  if (!engine::StateTable::parse_into(ref, value, range)) {
    std::string takes(state_type(ref));
    if (range) takes += " from " + format_number(range->min) + " to " + format_number(range->max);
    s.fail(name + " takes " + takes + ", not " + quoted(value));
  }
}

void cmd_set_field(Step& s) {
  FieldTarget t = field_target(s);
  std::string value = s.name("a value");
  s.end();
  if (s.checking()) return;
  std::string error;
  // t.component is dereferenced only after the checking return; keep that order when adding code
  // above.
  if (!game_registry().set_field_text(*t.component, t.field, value, error)) s.fail(error);
}

void cmd_pref_set(Step& s) {
  std::string type = pref_type(s);
  std::string key = s.name("a preference key");
  // Peeked before s.name consumes it, because the kind tells a bare 5 from a quoted "5". Only the
  // bare form is accepted for int and float, while string takes either.
  const Token* vt = s.peek();
  std::string value = s.name("a value");
  long long i = 0;
  double d = 0;
  // The range test makes the later cast to 32 bits exact: 2147483647 passes and 2147483648 is
  // refused.
  if (type == "int" && (vt->kind != Token::Kind::Word || !parse_integer(value, i) ||
                        i < std::numeric_limits<std::int32_t>::min() ||
                        i > std::numeric_limits<std::int32_t>::max())) {
    s.expected("a 32-bit whole number", vt);
  }
  if (type == "float" && (vt->kind != Token::Kind::Word || !parse_number(value, d))) {
    s.expected("a number", vt);
  }
  s.end();
  if (s.checking()) return;
  engine::Prefs& prefs = s.engine().prefs();
  if (type == "int") prefs.set_int(key, static_cast<std::int32_t>(i));
  if (type == "float") prefs.set_float(key, static_cast<float>(d));
  if (type == "string") prefs.set_string(key, value);
}

void cmd_pref_delete(Step& s) {
  std::string key = s.name("a preference key");
  s.end();
  if (s.checking()) return;
  s.engine().prefs().delete_key(key);
}

void cmd_pref_clear(Step& s) {
  s.end();
  if (s.checking()) return;
  s.engine().prefs().delete_all();
}

void cmd_mark(Step& s) {
  s.end();
  if (s.checking()) return;
  // "assert log contains" and "assert log lacks" look only at lines logged since the mark.
  set_mark(s.run());
}

// ---- settings controls and device ----

void cmd_toggle(Step& s) {
  std::string name = s.name("a toggle's object name");
  bool on = s.choice("on or off", {"on", "off"}) == "on";
  s.end();
  if (s.checking()) return;
  // Acts as the player would, so the object must be active and the control enabled; call and show
  // accept a hidden object.
  auto* toggle = require_active(s, name).get_component<engine::Toggle>();
  if (!toggle) s.fail(quoted(name) + " has no Toggle");
  if (!toggle->enabled()) s.fail("the Toggle of " + quoted(name) + " is disabled");
  toggle->set_is_on(on);
}

void cmd_slide(Step& s) {
  std::string name = s.name("a slider's object name");
  double value = s.number("a value");
  s.end();
  if (s.checking()) return;
  auto* slider = require_active(s, name).get_component<engine::Slider>();
  if (!slider) s.fail(quoted(name) + " has no Slider");
  // A disabled slider is refused even though set_value could be called on it, because a player
  // could not drag it.
  if (!slider->enabled()) s.fail("the Slider of " + quoted(name) + " is disabled");
  slider->set_value(static_cast<float>(value));
}

void cmd_network(Step& s) {
  std::string state = s.choice("on, off or carrier", {"on", "off", "carrier"});
  s.end();
  if (s.checking()) return;
  using engine::NetworkReachability;
  // The last branch takes whatever is neither on nor off. A word added to the choice above needs
  // its own branch here, or it will select the carrier.
  s.engine().services().network = state == "on"    ? NetworkReachability::ViaLocalArea
                                  : state == "off" ? NetworkReachability::NotReachable
                                                   : NetworkReachability::ViaCarrier;
}

void cmd_platform(Step& s) {
  std::string name = s.choice("android, desktop or iphone", {"android", "desktop", "iphone"});
  s.end();
  if (s.checking()) return;
  using engine::RuntimePlatform;
  // As with network, the final branch is the fallback, so a new platform word without a branch
  // would become IPhone.
  s.engine().services().platform = name == "android"   ? RuntimePlatform::Android
                                   : name == "desktop" ? RuntimePlatform::Desktop
                                                       : RuntimePlatform::IPhone;
}

void cmd_developer(Step& s) {
  std::string mode = s.choice("on or off", {"on", "off"});
  s.end();
  if (s.checking()) return;
  s.engine().services().developer = mode == "on";
}

// The last column is true for load and for the commands that advance frames. Set it for a new
// handler that does either.
constexpr Command kCommands[] = {
    {"seed", &cmd_seed, "N", false},
    {"frametime", &cmd_frametime, "SECONDS", false},
    {"load", &cmd_load, "INDEX | \"NAME\"", true},
    {"frame", &cmd_frame, "[N]", true},
    {"wait", &cmd_wait, "SECONDS", true},
    {"timescale", &cmd_timescale, "X", false},
    {"call", &cmd_call, "\"OBJECT\" OPERATION", false},
    {"show", &cmd_show, "\"OBJECT\"", false},
    {"hide", &cmd_hide, "\"OBJECT\"", false},
    {"place", &cmd_place, "\"OBJECT\" (x, y, z)", false},
    {"move", &cmd_move, "\"OBJECT\" (x, y, z) SECONDS", true},
    {"rotate", &cmd_rotate, "\"OBJECT\" (x, y, z)", false},
    {"toggle", &cmd_toggle, "\"OBJECT\" on|off", false},
    {"slide", &cmd_slide, "\"OBJECT\" VALUE", false},
    {"network", &cmd_network, "on|off|carrier", false},
    {"platform", &cmd_platform, "android|desktop|iphone", false},
    {"developer", &cmd_developer, "on|off", false},
    {"set field", &cmd_set_field, "\"OBJECT\" Class.field VALUE", false},
    {"set", &cmd_set, "NAME VALUE", false},
    {"pref set", &cmd_pref_set, "int|float|string KEY VALUE", false},
    {"pref delete", &cmd_pref_delete, "KEY", false},
    {"pref clear", &cmd_pref_clear, "", false},
    {"mark", &cmd_mark, "", false},
};

}  // namespace

// The span refers to the static table and copies nothing, so callers may keep it.
std::span<const Command> game_commands() { return kCommands; }

}  // namespace app::scenario
