#pragma once
// What the scenario runner's files share: the tokens of a line, the values that print shows
// and assert compares, the run and the step (one line being checked or carried out), object
// lookups and frames, and the rows of the command, probe and check tables.
//
// How to add a command: write `void cmd_name(Step& s)` that reads its arguments through
// `s`, returns when `s.checking()` (the syntax pass, before the game exists), then acts;
// add a row to a command table. Something that can be printed and asserted is a reader in
// a probe table instead (print and assert then both know it); an assert-only test goes in a
// check table. A group of commands of its own gets a file of its own and a table that
// scenario.cpp joins to the others (all_commands, all_probes, all_checks).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/scenario.hpp"
#include "platform/engine.hpp"
#include "platform/state_table.hpp"

namespace app::scenario {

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

std::string quoted(std::string_view s);
/// `s` with each byte that is no UTF-8 as \xNN (text that is quoted already: a field's).
std::string with_stray_bytes_escaped(std::string_view s);
/// Shortest form with up to `digits` significant digits; never "-0".
std::string format_number(double v, int digits = 6);
/// Coordinates are shown to 0.1 mm (or 0.0001 degrees) so float noise does not show.
std::string format_coordinate(double v, bool angle);
std::string format_vec(Vec3 v, bool angle = false);
/// A number in decimal or as a fraction "1/60"; finite only.
bool parse_number(std::string_view t, double& out);
bool parse_integer(std::string_view t, long long& out);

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

bool is_word_char(char c);
/// Splits one line into tokens; false with `error` when it is not well formed.
bool tokenize(std::string_view text, Line& line, std::string& error);
/// A key as a command would write it: bare when it is one word, else quoted.
std::string key_text(std::string_view key);
std::string describe_token(const Token& t);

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

Value flag_value(std::string label, bool b);
Value number_value(std::string label, double d, bool whole);
Value text_value(std::string label, std::string text);
Value vector_value(std::string label, Vec3 v);
Value kind_only(Value::Kind kind);
/// A field's text as written by field_io::write, typed for comparison.
Value typed_field(const Value& raw);

// ---- the run -------------------------------------------------------------------------------

/// A button held by a `hold` as a finger does, and where the finger is.
struct HeldFinger {
  std::uint64_t object_id = 0;
  float x = 0, y = 0;
};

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
  bool drawn = false;         // a frame has been drawn since the last load: a player sees it
  std::vector<HeldFinger> fingers;
  std::size_t errors_at_mark = 0;  // the log's error count when the mark was set
  bool loaded = false;             // a scene load happened (set by the engine's unload hook)
};

/// How many log lines the runner keeps in memory: the transcript streams, the log keeps a
/// tail for the assertions (a long run's memory stays flat).
constexpr std::size_t kLogTail = 100'000;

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
  engine::Vec2 vec2(std::string_view what) {
    const Token& t = next(what);
    if (t.kind != Token::Kind::Vector || t.numbers.size() != 2) expected(what, &t);
    return {static_cast<float>(t.numbers[0]), static_cast<float>(t.numbers[1])};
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

/// An object found by name or by path. A name is an object's whole name; a path "A/B/C"
/// (used when no object has the whole text as its name) starts at any object called A, a
/// root or not, and goes down through children called B, then C.
struct Lookup {
  GameObject* active = nullptr;  ///< The active object there, as the game finds it.
  GameObject* any = nullptr;     ///< The active one, else a hidden one.
  /// When a path leads to several objects (several active, or no active and several
  /// hidden): which, by their full paths; the pointers are then null.
  std::string ambiguous;
  bool several_active = false;  ///< Ambiguous among active objects.
};
Lookup look_up(const engine::Engine& e, std::string_view name);
/// The active object called `name` (or at a path), as the game finds it.
GameObject* find_active(const engine::Engine& e, std::string_view name);
/// Like find_active, but hidden objects too (an active one first).
GameObject* find_any(const engine::Engine& e, std::string_view name);
GameObject& require_active(Step& s, const std::string& name);
GameObject& require_any(Step& s, const std::string& name);
/// The live object with creation id `id`, or null once it is destroyed.
GameObject* find_by_id(engine::Engine& e, std::uint64_t id);

// ---- game state, preferences and fields ----------------------------------------------------

/// What a state of the game state table takes, in words.
std::string_view state_type(const engine::StateRef& ref);
const engine::StateRef& require_state(Step& s, const std::string& name);
/// int, float or string.
std::string pref_type(Step& s);

/// A component field named "OBJECT" Class.field.
struct FieldTarget {
  engine::Component* component;
  std::string field;
  std::string label;
};
FieldTarget field_target(Step& s);

// ---- frames --------------------------------------------------------------------------------

void advance_frame(Run& run);

// ---- the log since the mark ----------------------------------------------------------------

/// The log lines since the last mark; fails when some of them are no longer kept.
std::vector<engine::LogLine> lines_since_mark(Step& s);
/// Error lines since the mark, dropped ones included.
long long errors_since_mark(Step& s);
/// Sets the mark at "now".
void set_mark(Run& run);
/// Whole frames that make up `seconds` (a hair under a frame boundary counts as on it).
long long frames_for(double seconds, float frame_time);

constexpr long long kMaxFrames = 100'000'000;
constexpr double kMaxSeconds = 1e6;

// ---- the tables ----------------------------------------------------------------------------

struct Command {
  std::string_view name;  // one word, or two ("pref set")
  void (*run)(Step&);
  std::string_view usage;
  bool runs_frames;  // after one of these, seed is refused
};

struct Probe {
  std::string_view name;
  Value (*read)(Step&);
  std::string_view usage;   // the arguments, for the command list
  std::string_view expect;  // what assert takes after them (OP is == != < <= > >=)
};

struct Check {
  std::string_view name;  // one word, or two ("log contains")
  void (*run)(Step&);
  std::string_view usage;
};

// Every row of every group, in the order the command list shows them (scenario.cpp).
const std::vector<Command>& all_commands();
const std::vector<Probe>& all_probes();
const std::vector<Check>& all_checks();

// The groups.
std::span<const Command> game_commands();  // scenario_commands.cpp
std::span<const Probe> game_probes();      // scenario_probes.cpp
std::span<const Check> game_checks();      // scenario_assert.cpp
std::span<const Command> ads_commands();   // scenario_ads.cpp
std::span<const Probe> ads_probes();       // scenario_ads.cpp
std::span<const Command> effects_commands();  // scenario_effects.cpp
std::span<const Probe> effects_probes();      // scenario_effects.cpp
std::span<const Command> touch_commands(); // scenario_touch.cpp
std::span<const Check> log_line_checks();  // scenario_loglines.cpp
std::span<const Command> frontend_commands();  // scenario_frontend.cpp
std::span<const Command> monkey_commands();    // scenario_monkey.cpp

/// Checks and carries out one command line as if it stood in the scenario (the monkey's events).
void run_line(Run& run, std::string_view text);
std::span<const Probe> frontend_probes();
std::span<const Check> frontend_checks();

/// The probe named by the next word (consumed); malformed when there is none.
const Probe& require_probe(Step& s);
void cmd_print(Step& s);
void cmd_assert(Step& s);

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

}  // namespace app::scenario
