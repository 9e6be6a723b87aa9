// The probes: what print shows and assert compares.
#include <bit>
#include <optional>
#include <variant>

#include "app/core/game_components.hpp"
#include "app/core/game_setup.hpp"
#include "app/core/scenario_support.hpp"
#include "app/core/touch.hpp"
#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/services.hpp"
#include "platform/target_markers.hpp"
#include "platform/text_label.hpp"

namespace app::scenario {
namespace {

// The type of a state comes from the run's state table, so the syntax pass can only answer
// Unknown. In the run, require_state finds the reference and the visitor turns whichever pointer
// it holds into a typed value.
Value read_state(Step& s) {
  std::string name = s.word("a state name (like GameManager.i_CurrentLevel)");
  if (s.checking()) return kind_only(Value::Kind::Unknown);
  const engine::StateRef& ref = require_state(s, name);
  struct Visitor {
    std::string label;
    Value operator()(bool* b) const { return flag_value(label, *b); }
    Value operator()(int* i) const { return number_value(label, *i, true); }
    Value operator()(float* f) const {
      // The number is widened to double for comparing, while the printed text is taken from the
      // state table's own float format instead of format_number.
      Value v = number_value(label, static_cast<double>(*f), false);
      v.shown = engine::StateTable::format(f);
      return v;
    }
    Value operator()(std::string* t) const { return text_value(label, *t); }
    // An object slot becomes a Path value whose text and printed form are the same string from the
    // state table.
    Value operator()(GameObject** o) const {
      Value v;
      v.kind = Value::Kind::Path;
      v.label = label;
      v.text = engine::StateTable::format(o);
      v.shown = v.text;
      return v;
    }
  };
  // The visitor needs an overload for each pointer type a StateRef can hold; one without a match
  // does not compile.
  return std::visit(Visitor{name}, ref);
}

// Reads the object's own flag, where read_visible asks about the whole hierarchy. An object
// switched on under a parent that is switched off is true here and false there. Both look up with
// require_any, because a hidden object must be found to be reported as hidden.
Value read_active(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Flag);
  return flag_value("active " + quoted(name), require_any(s, name).active_self());
}

Value read_visible(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Flag);
  return flag_value("visible " + quoted(name), require_any(s, name).active_in_hierarchy());
}

// The hidden flag of entry N of the scene's target-marker overlay.
Value read_marker(Step& s) {
  // The upper bound keeps the later cast to int in range. Whether the overlay has such an entry is
  // found out by asking it: its ScriptError is caught below and becomes a failure of this step.
  long long index = s.whole("a marker index", 0, 1'000'000);
  if (s.checking()) return kind_only(Value::Kind::Flag);
  try {
    bool hidden = engine::TargetMarkers::current().is_hidden(static_cast<int>(index));
    return flag_value("marker " + std::to_string(index) + " hidden", hidden);
  } catch (const engine::ScriptError& e) {
    s.fail(std::string("marker: ") + e.what());
  }
}


Value read_position(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Vector);
  return vector_value("position " + quoted(name), require_any(s, name).position());
}

Value read_scale(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Vector);
  return vector_value("scale " + quoted(name), require_any(s, name).lossy_scale());
}

// Keeps the rotation twice: as o.rotation() in rot and as Euler angles in vec. The printed form
// comes from the angles, where format_vec shows one that rounds up to 360 as 0: 359.99996 is
// printed as 0.
Value read_rotation(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Rotation);
  GameObject& o = require_any(s, name);
  Value v;
  v.kind = Value::Kind::Rotation;
  v.label = "rotation " + quoted(name);
  v.rot = o.rotation();
  v.vec = o.euler_angles();
  v.shown = format_vec(v.vec, true);
  return v;
}

// Reads the text stored in the component, whether or not it is on screen; read_shown is the probe
// for what is drawn. An object without a TextLabel fails the step instead of giving an empty text.
Value read_label(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Text);
  GameObject& o = require_any(s, name);
  auto* label = o.get_component<engine::TextLabel>();
  if (!label) s.fail(quoted(name) + " has no TextLabel");
  return text_value("label " + quoted(name), label->text);
}

// The text the screen draws for an object now (a state text or caption in place of its
// label's own), as the runner's screen lays it out; "(not drawn)" when it draws none.
Value read_shown(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Text);
  GameObject& o = require_any(s, name);
  // Commands are matched by object address, so another object of the same name cannot answer. The
  // first text command of the object wins.
  for (const screen::DrawCommand& c : touch_screen(s.engine(), s.run().state).commands()) {
    if (c.object == &o && c.kind == screen::DrawKind::Text) return text_value("shown " + quoted(name), c.text);
  }
  // Not being drawn is an answer and not a failure, so a scenario can assert it.
  return text_value("shown " + quoted(name), "(not drawn)");
}

// The clip an object's Animation plays now ("" when none).
Value read_clip(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Text);
  GameObject& o = require_any(s, name);
  auto* clips = o.get_component<engine::Animation>();
  // Having no Animation component is a failure, which keeps it apart from an Animation that plays
  // nothing and reads as an empty text.
  if (!clips) s.fail(quoted(name) + " has no Animation");
  return text_value("clip " + quoted(name), clips->playing());
}

// The type word comes first in the command, so the syntax pass already knows the kind. In the run
// there are three outcomes: a missing key, a key holding another type, and a value. The first two
// share the Absent kind and differ in their printed text.
Value read_pref(Step& s) {
  std::string type = pref_type(s);
  std::string key = s.name("a preference key");
  Value::Kind kind = type == "string" ? Value::Kind::Text : Value::Kind::Number;
  if (s.checking()) return kind_only(kind);
  const engine::Prefs& prefs = s.engine().prefs();
  std::string label = "pref " + type + " " + key_text(key);
  Value absent;
  absent.kind = Value::Kind::Absent;
  absent.label = label;
  // Must come before the fallback test below: a missing key would also answer with the two
  // fallbacks and be reported as a wrong type.
  if (!prefs.has_key(key)) {
    absent.shown = "missing";
    return absent;
  }
  // The store answers with the fallback for another type: two fallbacks tell.
  absent.shown = "(not " + std::string(type == "int" ? "an " : "a ") + type + ")";
  if (type == "int") {
    // If the key holds a text, the two calls give 0 and 1, which differ, so the answer is "(not an
    // int)". If it holds the int 7, both give 7 and the value is real, even where it equals one of
    // the fallbacks.
    if (prefs.get_int(key, 0) != prefs.get_int(key, 1)) return absent;
    return number_value(label, prefs.get_int(key), true);
  }
  if (type == "float") {
    float a = prefs.get_float(key, 0.0f), b = prefs.get_float(key, 1.0f);
    // Compared by bits because a NaN is not equal to itself: with a plain != a stored NaN would be
    // reported as another type.
    if (std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(b)) return absent;
    Value v = number_value(label, static_cast<double>(a), false);
    v.shown = engine::StateTable::format(&a);
    return v;
  }
  std::string a = prefs.get_string(key, "a"), b = prefs.get_string(key, "b");
  if (a != b) return absent;
  return text_value(label, a);
}

// Gives the field's text untyped, as Raw; typed_field can type it for a comparison. In the syntax
// pass field_target returns a null component, so the return on checking() has to stay ahead of the
// dereference.
Value read_field(Step& s) {
  FieldTarget t = field_target(s);
  if (s.checking()) return kind_only(Value::Kind::Raw);
  auto text = game_registry().get_field_text(*t.component, t.field);
  if (!text) s.fail(std::string(t.component->class_name()) + " has no field " + t.field);
  Value v;
  v.kind = Value::Kind::Raw;
  v.label = t.label;
  v.text = *text;
  // Only the printed form is escaped; v.text keeps the exact bytes for comparing.
  v.shown = with_stray_bytes_escaped(*text);
  return v;
}

// The lines go into v.lines with their frame in front, as in "[12] text", and the printed value is
// just their number. lines_since_mark fails the step when the mark lies further back than the kept
// log.
Value read_log(Step& s) {
  if (s.checking()) return kind_only(Value::Kind::Lines);
  Value v;
  v.kind = Value::Kind::Lines;
  v.label = "log";
  for (const engine::LogLine& l : lines_since_mark(s)) {
    v.lines.push_back("[" + std::to_string(l.frame) + "] " + std::string(l.text));
  }
  v.shown = std::to_string(v.lines.size()) + (v.lines.size() == 1 ? " line" : " lines") +
            " since the mark";
  return v;
}

// The value that counts is the scaled time. Unscaled time, time scale and frame are appended to
// the printed form and do not touch v.number.
Value read_time(Step& s) {
  if (s.checking()) return kind_only(Value::Kind::Number);
  const engine::Time& t = s.engine().time();
  Value v = number_value("time", t.time, false);
  v.shown += " (unscaled " + format_number(t.unscaled_time) + ", timescale " +
             format_number(static_cast<double>(t.time_scale)) + ", frame " +
             std::to_string(t.frame_count) + ")";
  return v;
}

Value read_timescale(Step& s) {
  if (s.checking()) return kind_only(Value::Kind::Number);
  return number_value("timescale", static_cast<double>(s.engine().time().time_scale), false);
}

Value read_frame(Step& s) {
  if (s.checking()) return kind_only(Value::Kind::Number);
  return number_value("frame", static_cast<double>(s.engine().time().frame_count), true);
}

Value read_scene(Step& s) {
  if (s.checking()) return kind_only(Value::Kind::Text);
  const engine::SceneInfo& info = s.engine().active_scene();
  Value v = text_value("scene", info.name);
  // Added after text_value has stored the bare name, so the build index is printed without
  // becoming part of the text.
  v.shown += " (build index " + std::to_string(info.build_index) + ")";
  return v;
}

// ---- audio and device probes ----

engine::AudioSource& require_source(Step& s, const std::string& name) {
  // A missing AudioSource fails the step for both audio probes, so it cannot be mistaken for a
  // stopped or inaudible source.
  auto* source = require_any(s, name).get_component<engine::AudioSource>();
  if (!source) s.fail(quoted(name) + " has no AudioSource");
  return *source;
}

Value read_audio(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Text);
  const engine::AudioSource& source = require_source(s, name);
  return text_value("audio " + quoted(name),
                    std::string(engine::AudioSource::state_name(source.state())));
}

Value read_audible(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Flag);
  return flag_value("audible " + quoted(name), require_source(s, name).audible());
}

// The word decides the kind, and it is read before the checking() test so that the syntax pass can
// already tell a flag (paused) from a number (volume).
Value read_listener(Step& s) {
  std::string what = s.choice("paused or volume", {"paused", "volume"});
  if (s.checking()) return kind_only(what == "paused" ? Value::Kind::Flag : Value::Kind::Number);
  const engine::AudioListener& listener = s.engine().services().listener;
  if (what == "paused") return flag_value("listener paused", listener.paused());
  return number_value("listener volume", static_cast<double>(listener.volume()), false);
}

Value read_mixer(Step& s) {
  std::string name = s.name("an object name");
  std::string parameter = s.name("a mixer parameter");
  if (s.checking()) return kind_only(Value::Kind::Number);
  auto* mixer = require_any(s, name).get_component<engine::AudioMixer>();
  if (!mixer) s.fail(quoted(name) + " has no AudioMixer");
  // An empty optional means the mixer exposes no such parameter. That fails the step, where a
  // default of 0 would look like a real setting.
  std::optional<float> value = mixer->get_float(parameter);
  if (!value) s.fail(quoted(name) + " exposes no parameter " + quoted(parameter));
  return number_value("mixer " + quoted(name) + " " + key_text(parameter),
                      static_cast<double>(*value), false);
}

Value read_vibrations(Step& s) {
  if (s.checking()) return kind_only(Value::Kind::Number);
  return number_value("vibrations", s.engine().services().vibrations, true);
}

// Each row holds the name, the reader, the arguments the reader takes and the form of what an
// assert puts after them. The usage texts must be kept in step with the readers by hand.
constexpr Probe kProbes[] = {
    {"state", &read_state, "NAME", "OP VALUE"},
    {"active", &read_active, "\"OBJECT\"", "true|false"},
    {"visible", &read_visible, "\"OBJECT\"", "true|false"},
    {"marker", &read_marker, "N", "true|false"},
    {"position", &read_position, "\"OBJECT\"", "(x, y, z) [TOLERANCE]"},
    {"rotation", &read_rotation, "\"OBJECT\"", "(x, y, z) [TOLERANCE]"},
    {"scale", &read_scale, "\"OBJECT\"", "(x, y, z) [TOLERANCE]"},
    {"label", &read_label, "\"OBJECT\"", "==|!= \"TEXT\""},
    {"shown", &read_shown, "\"OBJECT\"", "==|!= \"TEXT\""},
    {"clip", &read_clip, "\"OBJECT\"", "==|!= \"CLIP\""},
    {"pref", &read_pref, "int|float|string KEY", "OP VALUE"},
    {"field", &read_field, "\"OBJECT\" Class.field", "OP VALUE"},
    {"log", &read_log, "", ""},  // assert log contains / lacks are checks
    {"time", &read_time, "", "OP SECONDS"},
    {"timescale", &read_timescale, "", "OP X"},
    {"frame", &read_frame, "", "OP N"},
    {"scene", &read_scene, "", "==|!= \"NAME\""},
    {"audio", &read_audio, "\"OBJECT\"", "==|!= playing|paused|stopped"},
    {"audible", &read_audible, "\"OBJECT\"", "true|false"},
    {"listener", &read_listener, "paused|volume", "OP VALUE"},
    {"mixer", &read_mixer, "\"OBJECT\" PARAMETER", "OP VALUE"},
    {"vibrations", &read_vibrations, "", "OP N"},
};

}  // namespace

// Peeks at the next token and takes it only when a name matches, so on a miss the offending token
// is still there for the message. There is no return after expected(), so this relies on it not
// coming back.
const Probe& require_probe(Step& s) {
  const Token* t = s.peek();
  if (t && t->kind == Token::Kind::Word) {
    for (const Probe& p : all_probes()) {
      if (p.name == t->text) {
        s.take_command(1);
        return p;
      }
    }
  }
  // Built from the same list that was searched, so the message offers what would have been
  // accepted.
  std::string names;
  for (const Probe& p : all_probes()) names += (names.empty() ? "" : ", ") + std::string(p.name);
  s.expected("one of " + names, t);
}

std::span<const Probe> game_probes() { return kProbes; }

// The reader takes its own arguments, then s.end() refuses anything left over, before a byte is
// printed. In the syntax pass the readers return a value with just its kind set, so the function
// has to leave before using label and shown.
void cmd_print(Step& s) {
  const Probe& p = require_probe(s);
  Value v = p.read(s);
  s.end();
  if (s.checking()) return;
  std::ostream& out = s.run().out;
  out << v.label << " = " << v.shown << '\n';
  for (const std::string& l : v.lines) out << "  " << l << '\n';
}

}  // namespace app::scenario
