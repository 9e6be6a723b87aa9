// Assertions on whole log lines: a line that must be there exactly, how many lines are
// exactly a text, and how many error lines were written. A substring test passes on any
// longer line that happens to hold the text ("4" in "BEFORE CONDITIOnCollider42").
#include <algorithm>

#include "app/core/scenario_support.hpp"

namespace app::scenario {
namespace {

std::vector<engine::LogLine> since_mark(Step& s) {
  return lines_since_mark(s);
}

// OP N after the text; both are checked in the syntax pass.
struct Count {
  std::string op;
  long long n = 0;
};

Count read_count(Step& s) {
  Count c;
  c.op = s.choice("OP (== != < <= > >=)", {"==", "!=", "<", "<=", ">", ">="});
  c.n = s.whole("a whole number", 0, kMaxFrames);
  s.end();
  return c;
}

bool holds(const Count& c, long long got) {
  if (c.op == "==") return got == c.n;
  if (c.op == "!=") return got != c.n;
  if (c.op == "<") return got < c.n;
  if (c.op == "<=") return got <= c.n;
  if (c.op == ">") return got > c.n;
  return got >= c.n;
}

void check_log_line(Step& s) {
  std::string text = s.name("a whole log line");
  s.end();
  if (s.checking()) return;
  auto lines = since_mark(s);
  bool found = std::any_of(lines.begin(), lines.end(),
                           [&](const engine::LogLine& l) { return l.text == text; });
  s.expect(found, "none of the " + std::to_string(lines.size()) + " lines since the mark");
}

void check_log_count(Step& s) {
  std::string text = s.name("a whole log line");
  Count c = read_count(s);
  if (s.checking()) return;
  auto lines = since_mark(s);
  auto got = std::count_if(lines.begin(), lines.end(),
                           [&](const engine::LogLine& l) { return l.text == text; });
  s.expect(holds(c, got), std::to_string(got));
}

void check_log_errors(Step& s) {
  Count c = read_count(s);
  if (s.checking()) return;
  // Counted over the whole run, so a long run whose early lines are gone still counts them.
  long long got = errors_since_mark(s);
  const engine::Log& log = s.engine().log();
  auto lines = log.lines_since(std::max(s.run().mark, log.first_kept()));
  const engine::LogLine* first = nullptr;
  for (const engine::LogLine& l : lines) {
    if (l.level == engine::LogLevel::Error) {
      first = &l;
      break;
    }
  }
  s.expect(holds(c, got), std::to_string(got) + (first ? ", the first [" +
                                                            std::to_string(first->frame) + "] " +
                                                            std::string(first->text)
                                                      : std::string()));
}

constexpr Check kChecks[] = {
    {"log line", &check_log_line, "\"TEXT\""},
    {"log count", &check_log_count, "\"TEXT\" OP N"},
    {"log errors", &check_log_errors, "OP N"},
};

}  // namespace

std::span<const Check> log_line_checks() { return kChecks; }

}  // namespace app::scenario
