#include "app/core/scenario.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "app/core/game_components.hpp"
#include "app/core/game_setup.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/services.hpp"
#include "platform/state_table.hpp"
#include "platform/target_markers.hpp"
#include "platform/text_label.hpp"
#include "platform/ui_controls.hpp"

// How to add a command: write `void cmd_name(Step& s)` that reads its arguments through
// `s`, returns when `s.checking()` (the syntax pass, before the game exists), then acts;
// add a row to kCommands. Something that can be printed and asserted is a reader in
// kProbes instead (print and assert then both know it); an assert-only test goes in kChecks.

namespace app {
namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// ---- errors --------------------------------------------------------------------------------

/// The line cannot be understood: reported with exit status 2, before anything runs.
class Malformed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The command was understood but could not be done, or an assertion did not hold.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- text helpers --------------------------------------------------------------------------

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

/// Shortest form with up to `digits` significant digits; never "-0".
std::string format_number(double v, int digits = 6) {
  if (v == 0) v = 0;  // drops the sign of -0
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

/// Coordinates are shown to 0.1 mm (or 0.0001 degrees) so float noise does not show.
std::string format_coordinate(double v, bool angle) {
  double r = std::round(v * 1e4) / 1e4;
  if (angle && r >= 360.0) r -= 360.0;
  return format_number(r, 9);
}

std::string format_vec(Vec3 v, bool angle = false) {
  return "(" + format_coordinate(static_cast<double>(v.x), angle) + ", " +
         format_coordinate(static_cast<double>(v.y), angle) + ", " +
         format_coordinate(static_cast<double>(v.z), angle) + ")";
}

/// A number in decimal or as a fraction "1/60"; finite only.
bool parse_number(std::string_view t, double& out) {
  auto whole = [](std::string_view s, double& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc{} && p == s.data() + s.size() && std::isfinite(v);
  };
  auto slash = t.find('/');
  if (slash == std::string_view::npos) return whole(t, out);
  double num = 0, den = 0;
  if (!whole(t.substr(0, slash), num) || !whole(t.substr(slash + 1), den) || den == 0) return false;
  out = num / den;
  return std::isfinite(out);
}

bool parse_integer(std::string_view t, long long& out) {
  if (t.empty()) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc{} && p == t.data() + t.size();
}

// ---- tokens --------------------------------------------------------------------------------

struct Token {
  enum class Kind : std::uint8_t { Word, Text, Vector };
  Kind kind = Kind::Word;
  std::string text;             // the word, the string's characters, or the vector as written
  std::vector<double> numbers;  // Vector
};

struct Line {
  int number = 0;
  std::string source;  // the command as written, without its comment
  std::vector<Token> tokens;
};

bool is_word_char(char c) {
  return c != '"' && c != '(' && c != ')' && c != '#' && c != ' ' && c != '\t' && c != '\r' &&
         c != '\n' && c != '\v' && c != '\f';
}

/// Splits one line into tokens; false with `error` when it is not well formed.
bool tokenize(std::string_view text, Line& line, std::string& error) {
  std::size_t i = 0, n = text.size();
  std::size_t end_of_command = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (i < n) {
    char c = text[i];
    if (space(c)) {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token tok;
    if (c == '"') {
      tok.kind = Token::Kind::Text;
      ++i;
      bool closed = false;
      while (i < n) {
        char d = text[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          tok.text += d;
          continue;
        }
        if (i >= n) break;
        char e = text[i++];
        switch (e) {
          case '"': tok.text += '"'; break;
          case '\\': tok.text += '\\'; break;
          case 'n': tok.text += '\n'; break;
          case 't': tok.text += '\t'; break;
          case 'x':
          case 'u': {
            // \xNN is a byte; \uNNNN (as scene files write control characters) goes in as UTF-8.
            const std::size_t digits = e == 'x' ? 2 : 4;
            unsigned v = 0;
            bool fits = i + digits <= n;
            auto [p, ec] = std::from_chars(text.data() + i, text.data() + (fits ? i + digits : n), v, 16);
            if (!fits || ec != std::errc{} || p != text.data() + i + digits) {
              error = std::string("\\") + e + " in a quoted string needs " + std::to_string(digits) +
                      " hex digits";
              return false;
            }
            i += digits;
            if (e == 'x' || v < 0x80) {
              tok.text += static_cast<char>(v);
            } else if (v < 0x800) {
              tok.text += static_cast<char>(0xC0 | (v >> 6));
              tok.text += static_cast<char>(0x80 | (v & 0x3F));
            } else {
              tok.text += static_cast<char>(0xE0 | (v >> 12));
              tok.text += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
              tok.text += static_cast<char>(0x80 | (v & 0x3F));
            }
            break;
          }
          default:
            error = std::string("unknown escape \\") + e +
                    " in a quoted string (use \\\" \\\\ \\n \\t \\xNN \\uNNNN)";
            return false;
        }
      }
      if (!closed) {
        error = "the quoted string is not closed";
        return false;
      }
    } else if (c == '(') {
      tok.kind = Token::Kind::Vector;
      std::size_t close = text.find(')', i);
      std::size_t bad = text.find_first_of("\"(#", i + 1);
      if (close == std::string_view::npos || (bad != std::string_view::npos && bad < close)) {
        error = "a ( needs its closing ) on the same line";
        return false;
      }
      tok.text = std::string(text.substr(i, close + 1 - i));
      std::string_view inner = text.substr(i + 1, close - i - 1);
      std::size_t start = 0;
      while (true) {
        std::size_t comma = inner.find(',', start);
        std::string_view item = inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!item.empty() && space(item.front())) item.remove_prefix(1);
        while (!item.empty() && space(item.back())) item.remove_suffix(1);
        double v = 0;
        if (!parse_number(item, v)) {
          error = "bad number " + quoted(item) + " in " + tok.text;
          return false;
        }
        tok.numbers.push_back(v);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
      i = close + 1;
    } else if (c == ')') {
      error = "a ) without its (";
      return false;
    } else {
      std::size_t start = i;
      while (i < n && is_word_char(text[i])) ++i;
      tok.text = std::string(text.substr(start, i - start));
    }
    line.tokens.push_back(std::move(tok));
    end_of_command = i;
  }
  std::string_view src = text.substr(0, end_of_command);
  while (!src.empty() && space(src.front())) src.remove_prefix(1);
  line.source = std::string(src);
  return true;
}

/// A key as a command would write it: bare when it is one word, else quoted.
std::string key_text(std::string_view key) {
  bool bare = !key.empty() && std::all_of(key.begin(), key.end(), is_word_char);
  return bare ? std::string(key) : quoted(key);
}

std::string describe_token(const Token& t) {
  switch (t.kind) {
    case Token::Kind::Text: return quoted(t.text);
    case Token::Kind::Vector: return t.text;
    case Token::Kind::Word: break;
  }
  return quoted(t.text);
}

// ---- values (what print shows and assert compares) -----------------------------------------

struct Value {
  enum class Kind : std::uint8_t {
    Unknown,   // the syntax pass: known only once the game runs
    Flag,
    Number,
    Text,
    Path,      // an object slot: the object's path or "null"
    Vector,
    Rotation,
    Raw,       // a component field's text, typed when compared
    Absent,    // no value (a missing preference); every assertion on it fails
    Lines,     // print only
  };
  Kind kind = Kind::Unknown;
  std::string label;  // what print writes before " = "
  std::string shown;  // what print writes after it
  bool flag = false;
  double number = 0;
  bool whole = false;
  std::string text;
  Vec3 vec{};
  Quat rot{};
  std::vector<std::string> lines;
};

Value flag_value(std::string label, bool b) {
  Value v;
  v.kind = Value::Kind::Flag;
  v.label = std::move(label);
  v.flag = b;
  v.shown = b ? "true" : "false";
  return v;
}

Value number_value(std::string label, double d, bool whole) {
  Value v;
  v.kind = Value::Kind::Number;
  v.label = std::move(label);
  v.number = d;
  v.whole = whole;
  v.shown = whole ? std::to_string(static_cast<long long>(d)) : format_number(d);
  return v;
}

Value text_value(std::string label, std::string text) {
  Value v;
  v.kind = Value::Kind::Text;
  v.label = std::move(label);
  v.shown = quoted(text);
  v.text = std::move(text);
  return v;
}

Value kind_only(Value::Kind kind) {
  Value v;
  v.kind = kind;
  return v;
}

/// A field's text as written by field_io::write, typed for comparison.
Value typed_field(const Value& raw) {
  const std::string& t = raw.text;
  Value v = raw;
  double d = 0;
  long long ll = 0;
  if (t == "true" || t == "false") {
    v.kind = Value::Kind::Flag;
    v.flag = t == "true";
  } else if (parse_integer(t, ll)) {
    v.kind = Value::Kind::Number;
    v.number = static_cast<double>(ll);
    v.whole = true;
  } else if (parse_number(t, d) && t.find('/') == std::string::npos) {
    v.kind = Value::Kind::Number;
    v.number = d;
  } else if (t == "null") {
    v.kind = Value::Kind::Path;
    v.text = "null";
  } else {
    Line parsed;
    std::string error;
    if (tokenize(t, parsed, error) && parsed.tokens.size() == 1) {
      const Token& tok = parsed.tokens.front();
      if (tok.kind == Token::Kind::Text) {
        v.kind = Value::Kind::Text;
        v.text = tok.text;
      } else if (tok.kind == Token::Kind::Vector && tok.numbers.size() == 3) {
        v.kind = Value::Kind::Vector;
        v.vec = {static_cast<float>(tok.numbers[0]), static_cast<float>(tok.numbers[1]),
                 static_cast<float>(tok.numbers[2])};
      } else {
        v.kind = Value::Kind::Text;
      }
    } else {
      v.kind = Value::Kind::Text;
    }
  }
  return v;
}

// ---- the run -------------------------------------------------------------------------------

struct Run {
  std::string file;
  std::ostream& out;
  ScenarioOptions options;
  std::unique_ptr<engine::Engine> engine;  // null during the syntax pass
  engine::StateTable state;
  float frame_time = 1.0f / 60.0f;
  std::size_t mark = 0;
  int assertions = 0;
  bool game_started = false;  // a load or a frame has come (seed must come before)
};

class Step {
 public:
  Step(Run& run, const Line& line, bool checking) : run_(run), line_(line), checking_(checking) {}

  bool checking() const { return checking_; }
  Run& run() { return run_; }
  engine::Engine& engine() { return *run_.engine; }
  const Line& line() const { return line_; }

  /// Makes the command words (one or two) part of messages and skips them.
  void take_command(std::size_t words) {
    for (std::size_t k = 0; k < words; ++k) {
      if (!command_.empty()) command_ += ' ';
      command_ += line_.tokens[pos_++].text;
    }
  }
  const std::string& command() const { return command_; }

  bool at_end() const { return pos_ >= line_.tokens.size(); }
  const Token* peek(std::size_t ahead = 0) const {
    return pos_ + ahead < line_.tokens.size() ? &line_.tokens[pos_ + ahead] : nullptr;
  }
  /// The next token when it is the unquoted word `w` (consumed), else false.
  bool accept(std::string_view w) {
    const Token* t = peek();
    if (!t || t->kind != Token::Kind::Word || t->text != w) return false;
    ++pos_;
    return true;
  }
  /// An unquoted word (a command word, a state name, an operation).
  std::string word(std::string_view what) {
    const Token& t = next(what);
    if (t.kind != Token::Kind::Word) expected(what, &t);
    return t.text;
  }
  /// A name or text, quoted or a bare word.
  std::string name(std::string_view what) {
    const Token& t = next(what);
    if (t.kind == Token::Kind::Vector) expected(what, &t);
    return t.text;
  }
  double number(std::string_view what) {
    const Token& t = next(what);
    double v = 0;
    if (t.kind != Token::Kind::Word || !parse_number(t.text, v)) expected(what, &t);
    return v;
  }
  long long whole(std::string_view what, long long min, long long max) {
    const Token& t = next(what);
    long long v = 0;
    if (t.kind != Token::Kind::Word || !parse_integer(t.text, v) || v < min || v > max) {
      expected(what, &t);
    }
    return v;
  }
  Vec3 vec3(std::string_view what) {
    const Token& t = next(what);
    if (t.kind != Token::Kind::Vector || t.numbers.size() != 3) expected(what, &t);
    return {static_cast<float>(t.numbers[0]), static_cast<float>(t.numbers[1]),
            static_cast<float>(t.numbers[2])};
  }
  /// One of the unquoted words `options`.
  std::string choice(std::string_view what, std::initializer_list<std::string_view> options) {
    const Token& t = next(what);
    if (t.kind == Token::Kind::Word) {
      for (std::string_view o : options) {
        if (t.text == o) return t.text;
      }
    }
    expected(what, &t);
  }
  /// Nothing may follow.
  void end() {
    if (!at_end()) {
      malformed(command_ + ": unexpected " + describe_token(line_.tokens[pos_]) +
                " (nothing more is expected here)");
    }
  }

  [[noreturn]] void malformed(const std::string& message) { throw Malformed(message); }
  [[noreturn]] void expected(std::string_view what, const Token* got) {
    malformed(command_ + ": expected " + std::string(what) +
              (got ? ", got " + describe_token(*got) : ", found the end of the line"));
  }
  /// The command cannot be done.
  [[noreturn]] void fail(const std::string& message) { throw Failure(line_.source + ": " + message); }
  /// One assertion: counted when it holds, the run's end when it does not.
  void expect(bool holds, const std::string& got) {
    if (!holds) throw Failure("assertion failed: " + assertion_text() + ", got " + got);
    ++run_.assertions;
  }

 private:
  const Token& next(std::string_view what) {
    if (at_end()) expected(what, nullptr);
    return line_.tokens[pos_++];
  }
  std::string assertion_text() const {
    std::string_view s = line_.source;
    if (s.starts_with("assert")) s.remove_prefix(6);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return std::string(s);
  }

  Run& run_;
  const Line& line_;
  bool checking_;
  std::size_t pos_ = 0;
  std::string command_;
};

// ---- looking objects up ------------------------------------------------------------------

/// The active object called `name` (or at the path "Root/Child"), as the game finds it.
GameObject* find_active(const engine::Engine& e, std::string_view name) {
  if (GameObject* o = e.find(name)) return o;
  if (name.find('/') != std::string_view::npos) return e.find_path(name);
  return nullptr;
}

/// Like find_active, but hidden objects too (an active one first).
GameObject* find_any(const engine::Engine& e, std::string_view name) {
  const auto& named = e.objects_named(name);
  for (GameObject* o : named) {
    if (o->active_in_hierarchy()) return o;
  }
  if (!named.empty()) return named.front();
  auto slash = name.find('/');
  if (slash == std::string_view::npos || slash == 0) return nullptr;
  if (GameObject* o = e.find_path(name)) return o;
  for (GameObject* root : e.objects_named(name.substr(0, slash))) {
    if (GameObject* c = root->find_child(name.substr(slash + 1))) return c;
  }
  return nullptr;
}

GameObject& require_active(Step& s, const std::string& name) {
  if (GameObject* o = find_active(s.engine(), name)) return *o;
  if (find_any(s.engine(), name)) s.fail(quoted(name) + " is hidden");
  s.fail("no object " + quoted(name));
}

GameObject& require_any(Step& s, const std::string& name) {
  if (GameObject* o = find_any(s.engine(), name)) return *o;
  s.fail("no object " + quoted(name));
}

/// The live object with creation id `id`, or null once it is destroyed.
GameObject* find_by_id(engine::Engine& e, std::uint64_t id) {
  for (engine::Scene* scene : {&e.active_scene_object(), &e.persistent_scene()}) {
    for (const auto& o : scene->objects()) {
      if (o->id() == id && !o->destroyed()) return o.get();
    }
  }
  return nullptr;
}

// ---- frames --------------------------------------------------------------------------------

void advance_frame(Run& run) { run.engine->step(run.frame_time); }

/// Whole frames that make up `seconds` (a hair under a frame boundary counts as on it).
long long frames_for(double seconds, float frame_time) {
  if (seconds <= 0) return 0;
  return static_cast<long long>(std::ceil(seconds / static_cast<double>(frame_time) - 1e-4));
}

constexpr long long kMaxFrames = 100'000'000;
constexpr double kMaxSeconds = 1e6;

// ---- commands ------------------------------------------------------------------------------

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
  if (!(t > 0) || t > 1.0 / 3.0 + 1e-9) s.malformed("frametime: must be above 0 and at most 1/3 s");
  if (s.checking()) return;
  s.run().frame_time = static_cast<float>(t);
}

void cmd_load(Step& s) {
  const Token* t = s.peek();
  std::string what = s.name("a build index or a scene name");
  s.end();
  long long index = -1;
  bool by_index = t->kind == Token::Kind::Word && parse_integer(what, index);
  if (by_index && (index < 0 || index > std::numeric_limits<int>::max())) {
    s.malformed("load: the build index must be 0 or more");
  }
  if (s.checking()) return;
  std::size_t before = s.engine().log().mark();
  bool ok = by_index ? s.engine().load_scene_now(static_cast<int>(index))
                     : s.engine().load_scene_now(std::string_view(what));
  if (!ok) {
    auto lines = s.engine().log().lines_since(before);
    s.fail(lines.empty() ? std::string("the scene was refused") : lines.back().text);
  }
}

void cmd_frame(Step& s) {
  long long n = s.at_end() ? 1 : s.whole("a number of frames (1 or more)", 1, kMaxFrames);
  s.end();
  if (s.checking()) return;
  for (long long k = 0; k < n; ++k) advance_frame(s.run());
}

void cmd_wait(Step& s) {
  double seconds = s.number("seconds");
  s.end();
  if (seconds < 0 || seconds > kMaxSeconds) s.malformed("wait: seconds must be 0 or more");
  if (s.checking()) return;
  long long n = frames_for(seconds, s.run().frame_time);
  for (long long k = 0; k < n; ++k) advance_frame(s.run());
}

void cmd_timescale(Step& s) {
  double x = s.number("a time scale");
  s.end();
  if (x < 0 || x > 100) s.malformed("timescale: must be between 0 and 100");
  if (s.checking()) return;
  s.engine().time().time_scale = static_cast<float>(x);
}

engine::Button& require_button(Step& s, const std::string& name) {
  GameObject& o = require_active(s, name);
  auto* b = o.get_component<engine::Button>();
  if (!b) s.fail(quoted(name) + " has no Button");
  if (!b->enabled()) s.fail("the Button of " + quoted(name) + " is disabled");
  return *b;
}

void cmd_press(Step& s) {
  std::string name = s.name("a button's object name");
  s.end();
  if (s.checking()) return;
  engine::Button& b = require_button(s, name);
  if (b.held()) s.fail(quoted(name) + " is held (release it first)");
  b.click();
}

void cmd_hold(Step& s) {
  std::string name = s.name("a button's object name");
  s.end();
  if (s.checking()) return;
  engine::Button& b = require_button(s, name);
  if (b.held()) s.fail(quoted(name) + " is already held");
  b.press();
}

void cmd_release(Step& s) {
  std::string name = s.name("a button's object name");
  bool outside = s.accept("outside");
  s.end();
  if (s.checking()) return;
  GameObject& o = require_any(s, name);
  auto* b = o.get_component<engine::Button>();
  if (!b) s.fail(quoted(name) + " has no Button");
  if (!b->held()) s.fail(quoted(name) + " is not held");
  b->release(!outside);
}

void cmd_call(Step& s) {
  std::string name = s.name("an object name");
  std::string op = s.name("an operation name");
  s.end();
  if (s.checking()) return;
  GameObject& o = require_any(s, name);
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
  if (seconds < 0 || seconds > kMaxSeconds) s.malformed("move: seconds must be 0 or more");
  if (s.checking()) return;
  GameObject* o = &require_any(s, name);
  const std::uint64_t id = o->id();
  const Vec3 from = o->position();
  const long long n = std::max(1LL, frames_for(seconds, s.run().frame_time));
  for (long long k = 1; k <= n; ++k) {
    // A frame may destroy the object (or load another scene): look it up again each time.
    if (k > 1 && !(o = find_by_id(s.engine(), id))) {
      s.engine().log().warning("scenario: " + quoted(name) + " was destroyed while moving");
      return;
    }
    float f = static_cast<float>(static_cast<double>(k) / static_cast<double>(n));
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

std::string_view state_type(const engine::StateRef& ref) {
  switch (ref.index()) {
    case 0: return "true or false";
    case 1: return "a whole number";
    case 2: return "a number";
    case 3: return "a text";
    default: return "nothing (an object slot is read-only)";
  }
}

const engine::StateRef& require_state(Step& s, const std::string& name) {
  if (const engine::StateRef* ref = s.run().state.find(name)) return *ref;
  s.fail("no game state named " + name);
}

void cmd_set(Step& s) {
  std::string name = s.word("a state name (like GameManager.i_CurrentLevel)");
  std::string value = s.name("a value");
  s.end();
  if (s.checking()) return;
  const engine::StateRef& ref = require_state(s, name);
  if (!engine::StateTable::parse_into(ref, value)) {
    s.fail(name + " takes " + std::string(state_type(ref)) + ", not " + quoted(value));
  }
}

std::string pref_type(Step& s) { return s.choice("int, float or string", {"int", "float", "string"}); }

void cmd_pref_set(Step& s) {
  std::string type = pref_type(s);
  std::string key = s.name("a preference key");
  const Token* vt = s.peek();
  std::string value = s.name("a value");
  long long i = 0;
  double d = 0;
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
  s.run().mark = s.engine().log().mark();
}

// ---- probes: what print shows and assert compares -----------------------------------------

Value read_state(Step& s) {
  std::string name = s.word("a state name (like GameManager.i_CurrentLevel)");
  if (s.checking()) return kind_only(Value::Kind::Unknown);
  const engine::StateRef& ref = require_state(s, name);
  struct Visitor {
    std::string label;
    Value operator()(bool* b) const { return flag_value(label, *b); }
    Value operator()(int* i) const { return number_value(label, *i, true); }
    Value operator()(float* f) const {
      Value v = number_value(label, static_cast<double>(*f), false);
      v.shown = engine::StateTable::format(f);
      return v;
    }
    Value operator()(std::string* t) const { return text_value(label, *t); }
    Value operator()(GameObject** o) const {
      Value v;
      v.kind = Value::Kind::Path;
      v.label = label;
      v.text = engine::StateTable::format(o);
      v.shown = v.text;
      return v;
    }
  };
  return std::visit(Visitor{name}, ref);
}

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
  long long index = s.whole("a marker index", 0, 1'000'000);
  if (s.checking()) return kind_only(Value::Kind::Flag);
  try {
    bool hidden = engine::TargetMarkers::current().is_hidden(static_cast<int>(index));
    return flag_value("marker " + std::to_string(index) + " hidden", hidden);
  } catch (const engine::ScriptError& e) {
    s.fail(std::string("marker: ") + e.what());
  }
}

Value vector_value(std::string label, Vec3 v) {
  Value out;
  out.kind = Value::Kind::Vector;
  out.label = std::move(label);
  out.vec = v;
  out.shown = format_vec(v);
  return out;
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

Value read_label(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Text);
  GameObject& o = require_any(s, name);
  auto* label = o.get_component<engine::TextLabel>();
  if (!label) s.fail(quoted(name) + " has no TextLabel");
  return text_value("label " + quoted(name), label->text);
}

// The clip an object's Animation plays now ("" when none).
Value read_clip(Step& s) {
  std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Text);
  GameObject& o = require_any(s, name);
  auto* clips = o.get_component<engine::Animation>();
  if (!clips) s.fail(quoted(name) + " has no Animation");
  return text_value("clip " + quoted(name), clips->playing());
}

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
  if (!prefs.has_key(key)) {
    absent.shown = "missing";
    return absent;
  }
  // The store answers with the fallback for another type: two fallbacks tell.
  absent.shown = "(not " + std::string(type == "int" ? "an " : "a ") + type + ")";
  if (type == "int") {
    if (prefs.get_int(key, 0) != prefs.get_int(key, 1)) return absent;
    return number_value(label, prefs.get_int(key), true);
  }
  if (type == "float") {
    float a = prefs.get_float(key, 0.0f), b = prefs.get_float(key, 1.0f);
    if (std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(b)) return absent;
    Value v = number_value(label, static_cast<double>(a), false);
    v.shown = engine::StateTable::format(&a);
    return v;
  }
  std::string a = prefs.get_string(key, "a"), b = prefs.get_string(key, "b");
  if (a != b) return absent;
  return text_value(label, a);
}

struct FieldTarget {
  engine::Component* component;
  std::string field;
  std::string label;
};

FieldTarget field_target(Step& s) {
  std::string name = s.name("an object name");
  std::string ref = s.word("Class.field");
  auto dot = ref.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == ref.size()) {
    s.malformed(s.command() + ": expected Class.field, got " + quoted(ref));
  }
  if (s.checking()) return {nullptr, {}, {}};
  std::string cls = ref.substr(0, dot);
  GameObject& o = require_any(s, name);
  for (const auto& c : o.components()) {
    if (!c->destroyed() && c->class_name() == cls) {
      return {c.get(), ref.substr(dot + 1), "field " + quoted(name) + " " + ref};
    }
  }
  s.fail(quoted(name) + " has no " + cls + " component");
}

Value read_field(Step& s) {
  FieldTarget t = field_target(s);
  if (s.checking()) return kind_only(Value::Kind::Raw);
  auto text = game_registry().get_field_text(*t.component, t.field);
  if (!text) s.fail(std::string(t.component->class_name()) + " has no field " + t.field);
  Value v;
  v.kind = Value::Kind::Raw;
  v.label = t.label;
  v.text = *text;
  v.shown = *text;
  return v;
}

void cmd_set_field(Step& s) {
  FieldTarget t = field_target(s);
  std::string value = s.name("a value");
  s.end();
  if (s.checking()) return;
  std::string error;
  if (!game_registry().set_field_text(*t.component, t.field, value, error)) s.fail(error);
}

Value read_log(Step& s) {
  if (s.checking()) return kind_only(Value::Kind::Lines);
  Value v;
  v.kind = Value::Kind::Lines;
  v.label = "log";
  for (const engine::LogLine& l : s.engine().log().lines_since(s.run().mark)) {
    v.lines.push_back("[" + std::to_string(l.frame) + "] " + l.text);
  }
  v.shown = std::to_string(v.lines.size()) + (v.lines.size() == 1 ? " line" : " lines") +
            " since the mark";
  return v;
}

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
  v.shown += " (build index " + std::to_string(info.build_index) + ")";
  return v;
}

// ---- audio and device probes ----

engine::AudioSource& require_source(Step& s, const std::string& name) {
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
  std::optional<float> value = mixer->get_float(parameter);
  if (!value) s.fail(quoted(name) + " exposes no parameter " + quoted(parameter));
  return number_value("mixer " + quoted(name) + " " + key_text(parameter),
                      static_cast<double>(*value), false);
}

Value read_vibrations(Step& s) {
  if (s.checking()) return kind_only(Value::Kind::Number);
  return number_value("vibrations", s.engine().services().vibrations, true);
}

struct Probe {
  std::string_view name;
  Value (*read)(Step&);
  std::string_view usage;   // the arguments, for the command list
  std::string_view expect;  // what assert takes after them (OP is == != < <= > >=)
};

constexpr Probe kProbes[] = {
    {"state", &read_state, "NAME", "OP VALUE"},
    {"active", &read_active, "\"OBJECT\"", "true|false"},
    {"visible", &read_visible, "\"OBJECT\"", "true|false"},
    {"marker", &read_marker, "N", "true|false"},
    {"position", &read_position, "\"OBJECT\"", "(x, y, z) [TOLERANCE]"},
    {"rotation", &read_rotation, "\"OBJECT\"", "(x, y, z) [TOLERANCE]"},
    {"scale", &read_scale, "\"OBJECT\"", "(x, y, z) [TOLERANCE]"},
    {"label", &read_label, "\"OBJECT\"", "==|!= \"TEXT\""},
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

const Probe& require_probe(Step& s) {
  const Token* t = s.peek();
  if (t && t->kind == Token::Kind::Word) {
    for (const Probe& p : kProbes) {
      if (p.name == t->text) {
        s.take_command(1);
        return p;
      }
    }
  }
  std::string names;
  for (const Probe& p : kProbes) names += (names.empty() ? "" : ", ") + std::string(p.name);
  s.expected("one of " + names, t);
}

void cmd_print(Step& s) {
  const Probe& p = require_probe(s);
  Value v = p.read(s);
  s.end();
  if (s.checking()) return;
  std::ostream& out = s.run().out;
  out << v.label << " = " << v.shown << '\n';
  for (const std::string& l : v.lines) out << "  " << l << '\n';
}

// ---- assertions ----------------------------------------------------------------------------

struct Expectation {
  enum class Form : std::uint8_t { Flag, Compare, Vector };
  Form form = Form::Flag;
  bool flag = false;
  std::string op;
  const Token* value = nullptr;
  Vec3 vec{};
  double tolerance = 0.01;
};

Expectation read_expectation(Step& s) {
  Expectation e;
  const Token* t = s.peek();
  if (t && t->kind == Token::Kind::Vector) {
    e.form = Expectation::Form::Vector;
    e.vec = s.vec3("(x, y, z)");
    if (!s.at_end()) {
      e.tolerance = s.number("a tolerance");
      if (e.tolerance < 0) s.malformed(s.command() + ": the tolerance must be 0 or more");
    }
  } else if (t && t->kind == Token::Kind::Word && (t->text == "true" || t->text == "false")) {
    e.form = Expectation::Form::Flag;
    e.flag = s.word("true or false") == "true";
  } else {
    e.form = Expectation::Form::Compare;
    e.op = s.choice("true, false, (x, y, z) or a comparison (== != < <= > >=) and a value",
                    {"==", "!=", "<", "<=", ">", ">="});
    e.value = s.peek();
    s.name("a value to compare with");
  }
  s.end();
  return e;
}

bool ordering(const std::string& op) { return op != "==" && op != "!="; }

/// Refuses an expectation that cannot fit a value of this kind.
void check_fit(Step& s, const Value& v, const Expectation& e) {
  using K = Value::Kind;
  using F = Expectation::Form;
  auto refuse = [&](const std::string& what) { s.malformed(s.command() + ": " + what); };
  double d = 0;
  switch (v.kind) {
    case K::Flag:
      if (e.form == F::Vector || (e.form == F::Compare && ordering(e.op))) {
        refuse("a flag takes true, false, == or !=");
      }
      if (e.form == F::Compare && e.value->text != "true" && e.value->text != "false") {
        refuse("a flag compares with true or false");
      }
      break;
    case K::Number:
      if (e.form != F::Compare) refuse("a number takes a comparison (== != < <= > >=) and a number");
      if (e.value->kind != Token::Kind::Word || !parse_number(e.value->text, d)) {
        refuse("expected a number to compare with, got " + describe_token(*e.value));
      }
      break;
    case K::Text:
    case K::Path:
      if (e.form != F::Compare || ordering(e.op)) refuse("a text takes == or != and a text");
      break;
    case K::Vector:
    case K::Rotation:
      if (e.form != F::Vector) refuse("takes (x, y, z) and an optional tolerance");
      break;
    case K::Lines:
      refuse("use assert log contains or assert log lacks");
      break;
    case K::Unknown:
    case K::Raw:
      if (e.form == F::Vector && v.kind == K::Unknown) refuse("a state takes true, false or a comparison");
      break;
    case K::Absent:
      break;
  }
}

template <class T>
bool compare(const std::string& op, const T& a, const T& b) {
  if (op == "==") return a == b;
  if (op == "!=") return !(a == b);
  if (op == "<") return a < b;
  if (op == "<=") return a <= b;
  if (op == ">") return a > b;
  return a >= b;
}

/// Angle in degrees between two rotations, accurate near zero.
double rotation_gap(Quat a, Quat b) {
  Quat d = a.inverse() * b;
  const double x = static_cast<double>(d.x), y = static_cast<double>(d.y),
               z = static_cast<double>(d.z);
  double v = std::sqrt(x * x + y * y + z * z);
  double w = std::abs(static_cast<double>(d.w));
  return 2.0 * std::atan2(v, w) * 57.29577951308232;
}

void assert_value(Step& s, const Value& actual, const Expectation& e) {
  using K = Value::Kind;
  if (actual.kind == K::Absent) {
    s.expect(false, actual.shown);
    return;
  }
  Value v = actual.kind == K::Raw ? typed_field(actual) : actual;
  double unused = 0;
  if (actual.kind == K::Raw && e.form == Expectation::Form::Compare && !ordering(e.op) &&
      v.kind == K::Number && !parse_number(e.value->text, unused)) {
    v.kind = K::Text;  // "1st" against a number field: compare the texts
    v.text = actual.text;
  }
  check_fit(s, v, e);
  switch (v.kind) {
    case K::Flag: {
      bool want = e.form == Expectation::Form::Flag ? e.flag : e.value->text == "true";
      bool equal = v.flag == want;
      s.expect(e.form == Expectation::Form::Compare && e.op == "!=" ? !equal : equal, actual.shown);
      return;
    }
    case K::Number: {
      double want = 0;
      parse_number(e.value->text, want);
      double got = v.number;
      if (!v.whole && std::abs(got - want) <= 1e-5 * std::max(1.0, std::abs(want))) got = want;
      s.expect(compare(e.op, got, want), actual.shown);
      return;
    }
    case K::Text:
    case K::Path:
      s.expect(compare(e.op, v.text, e.value->text), actual.shown);
      return;
    case K::Vector: {
      auto close = [&](float a, float b) {
        return std::abs(static_cast<double>(a) - static_cast<double>(b)) <= e.tolerance;
      };
      bool near = close(v.vec.x, e.vec.x) && close(v.vec.y, e.vec.y) && close(v.vec.z, e.vec.z);
      s.expect(near, actual.shown);
      return;
    }
    case K::Rotation:
      s.expect(rotation_gap(v.rot, Quat::euler(e.vec)) <= e.tolerance, actual.shown);
      return;
    default:
      s.expect(false, actual.shown);
  }
}

void check_exists(Step& s) {
  std::string name = s.name("an object name");
  s.end();
  if (s.checking()) return;
  bool found = find_active(s.engine(), name) != nullptr;
  s.expect(found, find_any(s.engine(), name) ? "a hidden object" : "no object");
}

void check_missing(Step& s) {
  std::string name = s.name("an object name");
  s.end();
  if (s.checking()) return;
  GameObject* o = find_active(s.engine(), name);
  s.expect(o == nullptr, o ? "the active object " + quoted(o->path()) : std::string());
}

void check_log(Step& s, bool wanted) {
  std::string text = s.name("a text to look for");
  s.end();
  if (s.checking()) return;
  auto lines = s.engine().log().lines_since(s.run().mark);
  auto it = std::find_if(lines.begin(), lines.end(),
                         [&](const engine::LogLine& l) { return l.text.find(text) != std::string::npos; });
  bool found = it != lines.end();
  s.expect(found == wanted, found ? "[" + std::to_string(it->frame) + "] " + it->text
                                  : "none of the " + std::to_string(lines.size()) +
                                        " lines since the mark");
}
void check_log_contains(Step& s) { check_log(s, true); }
void check_log_lacks(Step& s) { check_log(s, false); }

void check_pref(Step& s, bool wanted) {
  std::string key = s.name("a preference key");
  s.end();
  if (s.checking()) return;
  bool has = s.engine().prefs().has_key(key);
  s.expect(has == wanted, has ? "a stored value" : "missing");
}
void check_pref_has(Step& s) { check_pref(s, true); }
void check_pref_missing(Step& s) { check_pref(s, false); }

struct Check {
  std::string_view name;  // one word, or two ("log contains")
  void (*run)(Step&);
  std::string_view usage;
};

constexpr Check kChecks[] = {
    {"exists", &check_exists, "\"OBJECT\""},
    {"missing", &check_missing, "\"OBJECT\""},
    {"log contains", &check_log_contains, "\"TEXT\""},
    {"log lacks", &check_log_lacks, "\"TEXT\""},
    {"pref has", &check_pref_has, "KEY"},
    {"pref missing", &check_pref_missing, "KEY"},
};

/// The row whose name is the next one or two words, or null.
template <class Row>
const Row* match_row(std::span<const Row> rows, const Step& s, std::size_t& words) {
  const Token* a = s.peek();
  const Token* b = s.peek(1);
  if (!a || a->kind != Token::Kind::Word) return nullptr;
  if (b && b->kind == Token::Kind::Word) {
    std::string two = a->text + " " + b->text;
    for (const Row& r : rows) {
      if (r.name == two) {
        words = 2;
        return &r;
      }
    }
  }
  for (const Row& r : rows) {
    if (r.name == a->text) {
      words = 1;
      return &r;
    }
  }
  return nullptr;
}

void cmd_assert(Step& s) {
  std::size_t words = 0;
  if (const Check* c = match_row(std::span<const Check>(kChecks), s, words)) {
    s.take_command(words);
    c->run(s);
    return;
  }
  const Probe& p = require_probe(s);
  Value v = p.read(s);
  if (v.kind == Value::Kind::Lines) s.malformed(s.command() + ": use assert log contains or assert log lacks");
  Expectation e = read_expectation(s);
  if (s.checking()) {
    check_fit(s, v, e);
    return;
  }
  assert_value(s, v, e);
}

// ---- settings controls and device ----

void cmd_toggle(Step& s) {
  std::string name = s.name("a toggle's object name");
  bool on = s.choice("on or off", {"on", "off"}) == "on";
  s.end();
  if (s.checking()) return;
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
  if (!slider->enabled()) s.fail("the Slider of " + quoted(name) + " is disabled");
  slider->set_value(static_cast<float>(value));
}

void cmd_network(Step& s) {
  std::string state = s.choice("on, off or carrier", {"on", "off", "carrier"});
  s.end();
  if (s.checking()) return;
  using engine::NetworkReachability;
  s.engine().services().network = state == "on"    ? NetworkReachability::ViaLocalArea
                                  : state == "off" ? NetworkReachability::NotReachable
                                                   : NetworkReachability::ViaCarrier;
}

void cmd_platform(Step& s) {
  std::string name = s.choice("android, desktop or iphone", {"android", "desktop", "iphone"});
  s.end();
  if (s.checking()) return;
  using engine::RuntimePlatform;
  s.engine().services().platform = name == "android"   ? RuntimePlatform::Android
                                   : name == "desktop" ? RuntimePlatform::Desktop
                                                       : RuntimePlatform::IPhone;
}

// ---- the command table ---------------------------------------------------------------------

struct Command {
  std::string_view name;  // one word, or two ("pref set")
  void (*run)(Step&);
  std::string_view usage;
  bool runs_frames;  // after one of these, seed is refused
};

constexpr Command kCommands[] = {
    {"seed", &cmd_seed, "N", false},
    {"frametime", &cmd_frametime, "SECONDS", false},
    {"load", &cmd_load, "INDEX | \"NAME\"", true},
    {"frame", &cmd_frame, "[N]", true},
    {"wait", &cmd_wait, "SECONDS", true},
    {"timescale", &cmd_timescale, "X", false},
    {"press", &cmd_press, "\"OBJECT\"", false},
    {"hold", &cmd_hold, "\"OBJECT\"", false},
    {"release", &cmd_release, "\"OBJECT\" [outside]", false},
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
    {"set field", &cmd_set_field, "\"OBJECT\" Class.field VALUE", false},
    {"set", &cmd_set, "NAME VALUE", false},
    {"pref set", &cmd_pref_set, "int|float|string KEY VALUE", false},
    {"pref delete", &cmd_pref_delete, "KEY", false},
    {"pref clear", &cmd_pref_clear, "", false},
    {"mark", &cmd_mark, "", false},
    {"print", &cmd_print, "WHAT ...", false},
    {"assert", &cmd_assert, "WHAT ... EXPECTATION", false},
};

/// Runs (or, in the syntax pass, checks) one line.
void dispatch(Run& run, const Line& line, bool checking) {
  Step s(run, line, checking);
  const Token& first = line.tokens.front();
  if (first.kind != Token::Kind::Word) {
    throw Malformed("expected a command, got " + describe_token(first));
  }
  std::size_t words = 0;
  const Command* c = match_row(std::span<const Command>(kCommands), s, words);
  if (!c) {
    if (first.text == "pref") {
      s.take_command(1);
      s.expected("set, delete or clear", s.peek());
    }
    throw Malformed("unknown command " + quoted(first.text) + " (see docs/scenarios.md)");
  }
  s.take_command(words);
  c->run(s);
  if (checking && c->runs_frames) run.game_started = true;
}

std::vector<Line> split_lines(std::string_view text, Run& run, bool& malformed) {
  std::vector<Line> lines;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    ++number;
    Line line;
    line.number = number;
    std::string error;
    if (!tokenize(raw, line, error)) {
      run.out << run.file << ':' << number << ": " << error << '\n';
      malformed = true;
    } else if (!line.tokens.empty()) {
      lines.push_back(std::move(line));
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return lines;
}

void write_log_line(std::ostream& out, const engine::LogLine& l) {
  out << '[' << l.frame << "] ";
  if (l.level == engine::LogLevel::Warning) out << "warning: ";
  if (l.level == engine::LogLevel::Error) out << "error: ";
  out << l.text << '\n';
}

}  // namespace

ScenarioResult run_scenario(std::string_view text, std::string_view file,
                            const ScenarioOptions& options, std::ostream& out) {
  ScenarioResult result;
  Run run{std::string(file), out, options, nullptr, {}, options.frame_time, 0, 0, false};

  // The whole file is checked before the game starts, so a typo at the end costs no run.
  bool malformed = false;
  std::vector<Line> lines = split_lines(text, run, malformed);
  for (const Line& line : lines) {
    try {
      dispatch(run, line, true);
    } catch (const Malformed& e) {
      out << run.file << ':' << line.number << ": " << e.what() << '\n';
      malformed = true;
    }
  }
  if (malformed) {
    result.status = ScenarioStatus::Malformed;
    return result;
  }

  // Every run starts from the game state a fresh process has.
  GameManager::ResetForTests();
  GameOptions game;
  game.scenes_dir = options.scenes_dir;
  game.prefs_path = options.prefs_path;
  game.prefs_in_memory = options.prefs_path.empty();
  game.seed = options.seed;
  std::string error;
  run.engine = make_game(game, error);
  if (!run.engine) {
    out << run.file << ": cannot set up the game: " << error << '\n';
    result.status = ScenarioStatus::Malformed;
    return result;
  }
  engine::Engine& eng = *run.engine;
  register_game_state(run.state);
  if (!options.quiet) {
    for (const engine::LogLine& l : eng.log().lines()) write_log_line(out, l);
    eng.log().set_sink([&out](const engine::LogLine& l) { write_log_line(out, l); });
  }
  run.mark = 0;

  for (const Line& line : lines) {
    ++result.commands;
    try {
      dispatch(run, line, false);
    } catch (const Malformed& e) {
      out << run.file << ':' << line.number << ": " << e.what() << '\n';
      result.status = ScenarioStatus::Malformed;
      break;
    } catch (const Failure& e) {
      out << run.file << ':' << line.number << ": " << e.what() << '\n';
      result.status = ScenarioStatus::Failed;
      break;
    } catch (const std::exception& e) {
      out << run.file << ':' << line.number << ": " << line.source << ": " << e.what() << '\n';
      result.status = ScenarioStatus::Failed;
      break;
    }
  }
  result.assertions_passed = run.assertions;

  // The game saves its preferences on quit; a failed save shows as a log line.
  if (result.status == ScenarioStatus::Passed && !eng.prefs().memory_only()) eng.prefs().save();
  eng.log().set_sink({});
  run.engine.reset();
  if (result.status == ScenarioStatus::Passed) {
    out << "scenario " << run.file << ": " << result.commands
        << (result.commands == 1 ? " command, " : " commands, ") << result.assertions_passed
        << (result.assertions_passed == 1 ? " assertion passed" : " assertions passed") << '\n';
  }
  return result;
}

ScenarioResult run_scenario_file(const std::string& path, const ScenarioOptions& options,
                                 std::ostream& out, std::string_view label) {
  std::string name = label.empty() ? path : std::string(label);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    out << name << ": cannot read the scenario file\n";
    ScenarioResult r;
    r.status = ScenarioStatus::Malformed;
    return r;
  }
  return run_scenario(text.str(), name, options, out);
}

std::vector<ScenarioCommandInfo> scenario_commands() {
  std::vector<ScenarioCommandInfo> out;
  auto add = [&out](std::string name, std::string_view usage) {
    out.push_back({std::move(name), std::string(usage)});
  };
  for (const Command& c : kCommands) {
    if (c.name == "print") {
      for (const Probe& p : kProbes) add("print " + std::string(p.name), p.usage);
    } else if (c.name == "assert") {
      for (const Probe& p : kProbes) {
        if (p.name == "log") continue;  // assert log contains / lacks below
        std::string usage(p.usage);
        add("assert " + std::string(p.name), usage + (usage.empty() ? "" : " ") + std::string(p.expect));
      }
      for (const Check& k : kChecks) add("assert " + std::string(k.name), k.usage);
    } else {
      add(std::string(c.name), c.usage);
    }
  }
  return out;
}

}  // namespace app
