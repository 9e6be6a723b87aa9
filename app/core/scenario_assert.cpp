// Assertions: expectations compared with a probe's value, and the assert-only checks.
#include <algorithm>
#include <cmath>

#include "app/core/scenario_support.hpp"
#include "platform/prefs.hpp"

namespace app::scenario {
namespace {

// Compares what a scenario expects with what the game holds. cmd_assert first looks for a named
// check such as "log contains", which parses and tests its own arguments. Otherwise it reads a
// probe's value, turns the remaining tokens into an Expectation, and check_fit refuses a form that
// the value's kind cannot take. While s.checking() is true the work ends there, as the kind alone
// decides the fit; otherwise assert_value settles the type of raw fields, repeats that fit test,
// compares, and reports through s.expect.
struct Expectation {
  enum class Form : std::uint8_t { Flag, Compare, Vector };
  Form form = Form::Flag;
  bool flag = false;
  std::string op;
  // Set only for the Compare form and null otherwise. It points at a token of the step, which must
  // stay alive until assert_value has finished.
  const Token* value = nullptr;
  Vec3 vec{};
  // Allowed difference on each axis for a vector, in degrees for a rotation.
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
      // A negative tolerance could never be met, because both users test for a difference no
      // greater than it.
      if (e.tolerance < 0) s.malformed(s.command() + ": the tolerance must be 0 or more");
    }
  } else if (t && t->kind == Token::Kind::Word && (t->text == "true" || t->text == "false")) {
    e.form = Expectation::Form::Flag;
    e.flag = s.word("true or false") == "true";
  } else {
    e.form = Expectation::Form::Compare;
    e.op = s.choice("true, false, (x, y, z) or a comparison (== != < <= > >=) and a value",
                    {"==", "!=", "<", "<=", ">", ">="});
    // Peeked before s.name consumes it, because check_fit needs the token's kind as well as its
    // text: a quoted "5" is not accepted as a number.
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
  // The cases below read e.value after a form has been refused, so they depend on s.malformed not
  // returning.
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
      // A raw field passes with any form here. Its real type is known only once assert_value has
      // run typed_field, and then the stricter cases above apply.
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
  // A quaternion and its negation are the same rotation, so dropping the sign of w keeps the
  // result between 0 and 180 degrees.
  double w = std::abs(static_cast<double>(d.w));
  // atan2 yields half the angle: for a quarter turn v and w are both about 0.7071, giving 45
  // degrees, doubled to 90.
  return 2.0 * std::atan2(v, w) * 57.29577951308232;
}

void assert_value(Step& s, const Value& actual, const Expectation& e) {
  using K = Value::Kind;
  // An absent value fails every expectation, != included.
  if (actual.kind == K::Absent) {
    s.expect(false, actual.shown);
    return;
  }
  Value v = actual.kind == K::Raw ? typed_field(actual) : actual;
  double unused = 0;
  // Only == and != fall back to text. An ordering such as < "1st" stays a number comparison, which
  // check_fit then refuses.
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
      // With != true and a flag that is false, equal is false, so the negation makes the assertion
      // hold.
      s.expect(e.form == Expectation::Form::Compare && e.op == "!=" ? !equal : equal, actual.shown);
      return;
    }
    case K::Number: {
      double want = 0;
      // The result can be ignored because check_fit has already parsed the same text.
      parse_number(e.value->text, want);
      double got = v.number;
      // Snapping to the expected number gives all six operators the same tolerance: a float near
      // 0.1 counts as 0.1, so == and <= hold and < does not. The allowance is 1e-5 up to a
      // magnitude of 1 and grows from there, to 0.002 at 200. Whole numbers are compared exactly.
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
      // Comparing rotations instead of angle triples lets (0, 370, 0) match (0, 10, 0).
      s.expect(rotation_gap(v.rot, Quat::euler(e.vec)) <= e.tolerance, actual.shown);
      return;
    // A kind without a comparison of its own, such as Unknown, fails instead of passing unnoticed.
    default:
      s.expect(false, actual.shown);
  }
}

void check_exists(Step& s) {
  std::string name = s.name("an object name");
  s.end();
  if (s.checking()) return;
  const Lookup found = look_up(s.engine(), name);
  if (!found.ambiguous.empty()) s.fail(found.ambiguous);
  // A hidden object does not satisfy exists, and for the same reason it does satisfy missing.
  s.expect(found.active != nullptr, found.any ? "a hidden object" : "no object");
}

void check_missing(Step& s) {
  std::string name = s.name("an object name");
  s.end();
  if (s.checking()) return;
  const Lookup found = look_up(s.engine(), name);
  // Several active objects at a path are still objects there.
  if (found.several_active) s.fail(found.ambiguous);
  GameObject* o = found.active;
  s.expect(o == nullptr, o ? "the active object " + quoted(o->path()) : std::string());
}

void check_log(Step& s, bool wanted) {
  std::string text = s.name("a text to look for");
  s.end();
  if (s.checking()) return;
  auto lines = lines_since_mark(s);
  // The search stops at the first match, so a failed "log lacks" shows the earliest offending
  // line.
  auto it = std::find_if(lines.begin(), lines.end(),
                         [&](const engine::LogLine& l) { return l.text.find(text) != std::string::npos; });
  bool found = it != lines.end();
  s.expect(found == wanted, found ? "[" + std::to_string(it->frame) + "] " + std::string(it->text)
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

constexpr Check kChecks[] = {
    {"exists", &check_exists, "\"OBJECT\""},
    {"missing", &check_missing, "\"OBJECT\""},
    {"log contains", &check_log_contains, "\"TEXT\""},
    {"log lacks", &check_log_lacks, "\"TEXT\""},
    {"pref has", &check_pref_has, "KEY"},
    {"pref missing", &check_pref_missing, "KEY"},
};

}  // namespace

std::span<const Check> game_checks() { return kChecks; }

void cmd_assert(Step& s) {
  std::size_t words = 0;
  // Checks are tried before probes, so words that match a check never reach the value comparison.
  if (const Check* c = match_row(std::span<const Check>(all_checks()), s, words)) {
    s.take_command(words);
    c->run(s);
    return;
  }
  const Probe& p = require_probe(s);
  Value v = p.read(s);
  // Refused before the expectation is read, so the author gets this hint and not a complaint about
  // the operator.
  if (v.kind == Value::Kind::Lines) s.malformed(s.command() + ": use assert log contains or assert log lacks");
  Expectation e = read_expectation(s);
  if (s.checking()) {
    check_fit(s, v, e);
    return;
  }
  assert_value(s, v, e);
}

}  // namespace app::scenario
