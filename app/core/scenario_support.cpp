/*
 * Turns scenario lines into tokens and typed values, finds the game objects they name, and keeps a
 * run's frames and log marks. A line goes through tokenize into words, quoted texts and bracketed
 * vectors, while quoted and key_text write text back in the form tokenize reads. The value helpers
 * fill a typed member for comparing and a separate text for printing. Object names go through
 * look_up, which tells active, hidden and ambiguous apart; the require functions turn a miss into
 * a failed step. advance_frame and set_mark update the shared Run, and the log helpers measure
 * from the mark set there.
 */
#include "app/core/scenario_support.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/component.hpp"
#include "platform/utf8.hpp"

namespace app::scenario {

// ---- text helpers --------------------------------------------------------------------------

std::string quoted(std::string_view s) {
  // Escaped as the scenario language reads them back: control bytes and bytes that are no
  // UTF-8 as \xNN, code points that reorder or hide the text round them (U+202E) as \uNNNN.
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    char buf[8];
    // The continue in these cases goes on with the for loop, not the switch, so the general
    // handling below is skipped for them.
    switch (c) {
      case '"': out += "\\\""; ++i; continue;
      case '\\': out += "\\\\"; ++i; continue;
      case '\n': out += "\\n"; ++i; continue;
      case '\t': out += "\\t"; ++i; continue;
      default: break;
    }
    char32_t cp = 0;
    const std::size_t n = engine::utf8_sequence(s.substr(i), cp);
    // A length of 0 means no valid UTF-8 sequence starts here. Just one byte is escaped and passed
    // over, so decoding starts afresh at the next one and valid text after a broken byte is kept.
    if (n == 0 || cp < 0x20 || cp == 0x7f) {
      // The cast to unsigned char matters where char is signed: the byte 0xff would otherwise
      // widen to ffffffff instead of printing as "\xff".
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += buf;
      ++i;
    } else if (engine::hides_in_text(cp)) {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
      out += buf;
      i += n;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out + "\"";
}

// Changes nothing but bytes outside a valid sequence. Quotes, backslashes and line breaks stay as
// they are, because field text may already be written in quoted form and quoted() would escape it
// a second time.
std::string with_stray_bytes_escaped(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t n = engine::utf8_sequence(s.substr(i), cp);
    if (n > 0) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(s[i])));
    out += buf;
    ++i;
  }
  return out;
}

/// Shortest form with up to `digits` significant digits; never "-0".
std::string format_number(double v, int digits) {
  if (v == 0) v = 0;  // drops the sign of -0
  char buf[48];
  // %g drops trailing zeros and changes to an exponent when the digits do not suffice: with 4
  // digits 2.5 gives "2.5" and 123456 gives "1.235e+05".
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

/// Coordinates are shown to 0.1 mm (or 0.0001 degrees) so float noise does not show.
std::string format_coordinate(double v, bool angle) {
  double r = std::round(v * 1e4) / 1e4;
  // Tested after the rounding, which is what can produce 360: 359.99996 becomes 360 and then 0, so
  // a hair under a full turn reads like no turn.
  if (angle && r >= 360.0) r -= 360.0;
  // Nine significant digits leave room for five before the point along with the four decimals, as
  // in 12345.6789. A tiny negative value rounds to -0, whose sign format_number removes.
  return format_number(r, 9);
}

std::string format_vec(Vec3 v, bool angle) {
  return "(" + format_coordinate(static_cast<double>(v.x), angle) + ", " +
         format_coordinate(static_cast<double>(v.y), angle) + ", " +
         format_coordinate(static_cast<double>(v.z), angle) + ")";
}

/// A number in decimal or as a fraction "1/60"; finite only.
bool parse_number(std::string_view t, double& out) {
  // The number must use up the whole text, so "1.5x" is refused, and so are a leading plus and
  // spaces. from_chars also reads "inf" and "nan", hence the isfinite test.
  auto whole = [](std::string_view s, double& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc{} && p == s.data() + s.size() && std::isfinite(v);
  };
  auto slash = t.find('/');
  if (slash == std::string_view::npos) return whole(t, out);
  double num = 0, den = 0;
  // Each side must be a plain number, so "1/2/3" fails on its second half "2/3". A zero divisor is
  // refused here, and a quotient too large for a double by the last line.
  if (!whole(t.substr(0, slash), num) || !whole(t.substr(slash + 1), den) || den == 0) return false;
  out = num / den;
  return std::isfinite(out);
}

// False for "12.0", where reading stops at the point, and for a number too large for long long.
// out may have been written even then, so use it only after a true result.
bool parse_integer(std::string_view t, long long& out) {
  if (t.empty()) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc{} && p == t.data() + t.size();
}

// ---- tokens --------------------------------------------------------------------------------

bool is_word_char(char c) {
  // Commas, dots and slashes count as word characters, so 1/60 and Class.field each stay one word.
  // Quotes, brackets and # end a word even without a space before them.
  return c != '"' && c != '(' && c != ')' && c != '#' && c != ' ' && c != '\t' && c != '\r' &&
         c != '\n' && c != '\v' && c != '\f';
}

/// Splits one line into tokens; false with `error` when it is not well formed.
bool tokenize(std::string_view text, Line& line, std::string& error) {
  std::size_t i = 0, n = text.size();
  // Moves up to the end of each finished token, so line.source ends with the last token and leaves
  // out trailing spaces and a comment.
  std::size_t end_of_command = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (i < n) {
    char c = text[i];
    if (space(c)) {
      ++i;
      continue;
    }
    // Reached only between tokens; a # inside quotes belongs to the text.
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
        // A backslash as the last character leaves closed false, and the line is reported as an
        // unclosed string.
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
            // When too few characters are left, the range ends at the text's end so that nothing
            // past it is read, and fits forces the error. The test on p catches a digit run that
            // stops early, as in "\x4g".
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
      // A quote, a second ( or a # before the closing bracket is refused, so a vector cannot
      // swallow the start of a text or a comment.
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
        // An empty item is a bad number, which rules out "()", "(1,)" and "(1,,2)". How many
        // numbers there are is not checked here; typed_field, for one, tests for three itself.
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
  // An empty key has to be quoted, since written bare it would vanish from the line.
  // LEVEL_1_LOCKED stays bare, while a key with a space in it gets quotes.
  bool bare = !key.empty() && std::all_of(key.begin(), key.end(), is_word_char);
  return bare ? std::string(key) : quoted(key);
}

std::string describe_token(const Token& t) {
  switch (t.kind) {
    case Token::Kind::Text: return quoted(t.text);
    // A vector's text already includes its brackets, so it is shown without quotes.
    case Token::Kind::Vector: return t.text;
    case Token::Kind::Word: break;
  }
  return quoted(t.text);
}

// ---- values --------------------------------------------------------------------------------

Value flag_value(std::string label, bool b) {
  Value v;
  v.kind = Value::Kind::Flag;
  v.label = std::move(label);
  v.flag = b;
  v.shown = b ? "true" : "false";
  return v;
}

// whole selects the printed form and is recorded for later use; it does not round the number. With
// it set, 7.0 prints as "7" through long long, so d must fit that type.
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
  // Must run before the next line moves the text away.
  v.shown = quoted(text);
  v.text = std::move(text);
  return v;
}

// The syntax pass's stand for a value: label and shown stay empty, so it tells the kind and is not
// for printing.
Value kind_only(Value::Kind kind) {
  Value v;
  v.kind = kind;
  return v;
}

/// A field's text as written by field_io::write, typed for comparison.
Value typed_field(const Value& raw) {
  const std::string& t = raw.text;
  // Starts from a copy, so the label, the printed form and, where no branch replaces it, the raw
  // text carry over.
  Value v = raw;
  double d = 0;
  long long ll = 0;
  if (t == "true" || t == "false") {
    v.kind = Value::Kind::Flag;
    v.flag = t == "true";
  } else if (parse_integer(t, ll)) {
    // Integers are tried before decimals so that "3" is marked whole; "3.0" fails parse_integer
    // and takes the next branch.
    v.kind = Value::Kind::Number;
    v.number = static_cast<double>(ll);
    v.whole = true;
  } else if (parse_number(t, d) && t.find('/') == std::string::npos) {
    v.kind = Value::Kind::Number;
    // Text with a slash does not get here: parse_number would read "1/60" as a fraction, but in a
    // field it stays text.
    v.number = d;
  } else if (t == "null") {
    v.kind = Value::Kind::Path;
    v.text = "null";
  } else {
    Line parsed;
    std::string error;
    // The text counts as a literal only if it is exactly one token. A quoted one loses its quotes
    // and escapes, and three numbers in brackets become a vector; anything else, such as several
    // words, stays the raw text.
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

Value vector_value(std::string label, Vec3 v) {
  Value out;
  out.kind = Value::Kind::Vector;
  out.label = std::move(label);
  out.vec = v;
  // Rounding affects the printed form alone; vec keeps the full floats for comparing.
  out.shown = format_vec(v);
  return out;
}

// ---- looking objects up ------------------------------------------------------------------

namespace {

// Every live object at `path` "A/B/C": A is any object of that name (a root or not), each
// further part a child of the one before. Objects are kept in creation order.
std::vector<GameObject*> objects_at(const engine::Engine& e, std::string_view path) {
  std::vector<GameObject*> at;
  const auto slash = path.find('/');
  for (GameObject* o : e.objects_named(path.substr(0, slash))) {
    if (!o->destroyed()) at.push_back(o);
  }
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  // Each round replaces the set with the live children that carry the next name. Children of all
  // matches are followed, so two Dialog objects with a MenuBtn each give two results for
  // "Dialog/MenuBtn".
  while (!rest.empty() && !at.empty()) {
    const auto next_slash = rest.find('/');
    const std::string_view part = rest.substr(0, next_slash);
    rest = next_slash == std::string_view::npos ? std::string_view{} : rest.substr(next_slash + 1);
    std::vector<GameObject*> children;
    for (GameObject* o : at) {
      for (GameObject* c : o->children()) {
        if (!c->destroyed() && c->name() == part) children.push_back(c);
      }
    }
    at = std::move(children);
  }
  return at;
}

// True when the name has a slash and no empty part: "A/B" passes, while "/A", "A/" and "A//B" do
// not.
bool is_path(std::string_view name) {
  const auto slash = name.find('/');
  return slash != std::string_view::npos && slash > 0 && name.back() != '/' &&
         name.find("//") == std::string_view::npos;
}

}  // namespace

Lookup look_up(const engine::Engine& e, std::string_view name) {
  Lookup out;
  // A whole name first: object names may hold a '/'.
  const auto& named = e.objects_named(name);
  if (!named.empty() || !is_path(name)) {
    out.active = e.find(name);
    for (GameObject* o : named) {
      if (!o->destroyed()) {
        // Under a plain name the active object is preferred, else the first live one in the list.
        // Shared plain names are not reported as ambiguous; that is done for paths alone.
        out.any = out.active ? out.active : o;
        break;
      }
    }
    return out;
  }
  std::vector<GameObject*> at = objects_at(e, name);
  std::vector<GameObject*> active;
  for (GameObject* o : at) {
    if (o->active_in_hierarchy()) active.push_back(o);
  }
  // One active object answers even when hidden ones share the path; else one hidden one.
  const std::vector<GameObject*>& candidates = active.empty() ? at : active;
  // One active object among three hidden ones is a clear answer. Two active ones, or two hidden
  // ones with none active, are ambiguous: then active and any both stay null and the message lists
  // the full paths.
  if (candidates.size() > 1) {
    out.ambiguous = std::to_string(candidates.size()) + (active.empty() ? " hidden" : " active") +
                    " objects are at " + quoted(name) + ":";
    for (GameObject* o : candidates) out.ambiguous += " " + quoted(o->path());
    out.several_active = !active.empty();
    return out;
  }
  if (!active.empty()) out.active = active.front();
  if (!candidates.empty()) out.any = candidates.front();
  return out;
}

// Null can mean missing, hidden or ambiguous. Callers that must tell these apart use look_up or
// require_active.
GameObject* find_active(const engine::Engine& e, std::string_view name) { return look_up(e, name).active; }

GameObject* find_any(const engine::Engine& e, std::string_view name) { return look_up(e, name).any; }

GameObject& require_active(Step& s, const std::string& name) {
  const Lookup found = look_up(s.engine(), name);
  if (found.active) return *found.active;
  // Ambiguity is tested first because it leaves any null, and the step would otherwise report that
  // there is no such object. fail must not return, as no return statement follows the last call.
  if (!found.ambiguous.empty()) s.fail(found.ambiguous);
  if (found.any) s.fail(quoted(name) + " is hidden");
  s.fail("no object " + quoted(name));
}

GameObject& require_any(Step& s, const std::string& name) {
  const Lookup found = look_up(s.engine(), name);
  if (found.any) return *found.any;
  if (!found.ambiguous.empty()) s.fail(found.ambiguous);
  s.fail("no object " + quoted(name));
}

/// The live object with creation id `id`, or null once it is destroyed.
GameObject* find_by_id(engine::Engine& e, std::uint64_t id) {
  // Searches the active and the persistent scene on each call, so an id kept over several frames
  // can be resolved again after its object may have gone.
  for (engine::Scene* scene : {&e.active_scene_object(), &e.persistent_scene()}) {
    for (const auto& o : scene->objects()) {
      if (o->id() == id && !o->destroyed()) return o.get();
    }
  }
  return nullptr;
}

// ---- frames --------------------------------------------------------------------------------

void advance_frame(Run& run) {
  // Cleared before the step so that afterwards the flag speaks for this frame alone.
  run.loaded = false;
  run.engine->step(run.frame_time);
  // A scene the game loaded at the end of this frame has not run a frame (nor started) yet:
  // like after a load command, nothing of it is on screen until the next one.
  run.drawn = !run.loaded;
}

std::vector<engine::LogLine> lines_since_mark(Step& s) {
  const engine::Log& log = s.engine().log();
  // Fails instead of returning the lines that are left: a check that some line is absent could
  // otherwise pass merely because the line had been dropped.
  if (s.run().mark < log.first_kept()) {
    s.fail("the mark is " + std::to_string(log.mark() - s.run().mark) +
           " log lines back, further than the runner keeps (at least the last " +
           std::to_string(kLogTail / 2) + "); set a mark nearer");
  }
  return log.lines_since(s.run().mark);
}

long long errors_since_mark(Step& s) {
  // The difference of two running counters, so it does not depend on which lines are still kept.
  return static_cast<long long>(s.engine().log().errors_written() - s.run().errors_at_mark);
}

// Both values must be taken at the same moment, or the line checks and the error count would cover
// different stretches of the log.
void set_mark(Run& run) {
  run.mark = run.engine->log().mark();
  run.errors_at_mark = run.engine->log().errors_written();
}

/// Whole frames that make up `seconds` (a hair under a frame boundary counts as on it).
long long frames_for(double seconds, float frame_time) {
  if (seconds <= 0) return 0;
  // Rounds up, so 0.03 s at 0.02 s a frame is 2 frames. The small subtraction absorbs float error:
  // 0.02 as a float lies slightly low, 1 s divided by it is just over 50, and without it the
  // result would be 51.
  return static_cast<long long>(std::ceil(seconds / static_cast<double>(frame_time) - 1e-4));
}

// ---- game state, preferences and fields ----------------------------------------------------

std::string_view state_type(const engine::StateRef& ref) {
  // The cases follow the order of the alternatives in engine::StateRef, so a change of that order
  // has to be made here too.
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

std::string pref_type(Step& s) { return s.choice("int, float or string", {"int", "float", "string"}); }

FieldTarget field_target(Step& s) {
  std::string name = s.name("an object name");
  std::string ref = s.word("Class.field");
  auto dot = ref.find('.');
  // The first dot splits the reference, and both sides must be non-empty. This runs ahead of the
  // checking() test, so a malformed reference is caught in the syntax pass.
  if (dot == std::string::npos || dot == 0 || dot + 1 == ref.size()) {
    s.malformed(s.command() + ": expected Class.field, got " + quoted(ref));
  }
  if (s.checking()) return {nullptr, {}, {}};
  std::string cls = ref.substr(0, dot);
  GameObject& o = require_any(s, name);
  for (const auto& c : o.components()) {
    // The first component of that class that is not destroyed is taken. The field name is not
    // checked here; read_field does that when it asks for the text.
    if (!c->destroyed() && c->class_name() == cls) {
      return {c.get(), ref.substr(dot + 1), "field " + quoted(name) + " " + ref};
    }
  }
  s.fail(quoted(name) + " has no " + cls + " component");
}

}  // namespace app::scenario
