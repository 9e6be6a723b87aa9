// Bad scene files never crash the game: the real scene files, damaged in many seeded ways,
// are either refused with one line naming the file and line, or built and played a few
// frames. Cases the damage once turned up stay below as fixed rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/game_setup.hpp"
#include "platform/engine.hpp"
#include "platform/random.hpp"
#include "platform/scene_file.hpp"
#include "support/game.hpp"

namespace {

struct SceneText {
  std::string file;  // as given to parse_scene
  std::string text;
};

std::vector<SceneText> real_scenes() {
  std::vector<SceneText> out;
  const std::filesystem::path dir = std::filesystem::path(FARMCART_SOURCE_DIR) / "scenes";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".scene") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out.push_back({"scenes/" + entry.path().filename().string(), text.str()});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
  return out;
}

std::size_t pick(engine::Random& rng, std::size_t n) {
  return n == 0 ? 0 : static_cast<std::size_t>(rng.next_u64() % n);
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

// Fragments that tend to break readers: lone brackets, quotes and escapes, numbers beyond
// every range, NaN spelled out, very long names, deep nesting, odd bytes.
std::vector<std::string> nasty_tokens() {
  std::vector<std::string> t = {
      "(", ")", "[", "]", "\"", "=", "\\", ",", "#", " = ", "\"\\", "\"\\u", "\"\\uD800\"",
      "\"\\u0000\"", "\"a\\nb\"", "\"\\t\"", "1e999", "-1e999", "1e-999", "3000000000",
      "-2147483649", "2147483647", "-2147483648", "99999999999999999999999999", "NaN", "nan",
      "inf", "-inf", "1e38", "3.5e38", "-0", "0x10", "1.2.3", "--1", "-.", ".5", "1e", "1e+",
      "null", "true", "false", "()", "[]", "(,)", "[,]", "(1, 2, 3,)", "(1, 2)", "(1, 2, 3, 4, 5)",
      "((1, 2, 3), (1, 2))", "(null, \"op\", 3)", "(null, null)", "\"\"", "object", "component",
      "scene", "parent", "\xEF\xBB\xBF", std::string(1, '\0'), "\x7F", "\xFF", "\r", "\t",
      "\xC3\xA9",
  };
  t.push_back("\"" + std::string(5000, 'n') + "\"");
  t.push_back(std::string(3000, 'w'));
  t.push_back(std::string(400, '9'));
  t.push_back(std::string(20, '[') + "1" + std::string(20, ']'));
  t.push_back(std::string(40, '(') + std::string(40, ')'));
  t.push_back(std::string(5000, '['));
  return t;
}

// Whole lines worth inserting between others.
std::vector<std::string> nasty_lines() {
  return {
      "object Loop\n  parent = Loop",
      "object \"A\"\nobject \"B\"\n  parent = \"A/B\"",
      "object \"\"",
      "object \"a\\nb\"\n  parent = \"a\\nb\"",
      "object \"x/y\"\nobject \"z\"\n  parent = \"x/y\"",
      "object Keep\n  persistent = true",
      "object P\nobject C\n  parent = P\n  persistent = true",
      "  active = false",
      "  enabled = false",
      "  parent = null",
      "  position = (1e38, -1e38, 1e38)",
      "  scale = (0, 0, 0)",
      "  rotation = (1e30, 1e30, 1e30)",
      "  tag = \"" + std::string(2000, 't') + "\"",
      "component \"" + std::string(2000, 'C') + "\"",
      "scene \"Other\"",
      "x = [" + std::string(100, '[') + std::string(100, ']') + "]",
      "x = [\n\n\n",
      "  on_click = [\"okbtn\", (\"Nope\", \"stop\"), (null, \"LoadNextlevel\", 3000000000)]",
  };
}

// Applies one random kind of damage.
std::string mutate_once(const std::string& text, engine::Random& rng,
                        const std::vector<std::string>& tokens,
                        const std::vector<std::string>& lines_to_add) {
  switch (rng.range(0, 10)) {
    case 0:  // truncate at a byte
      return text.substr(0, pick(rng, text.size() + 1));
    case 1: {  // flip a byte
      std::string s = text;
      if (!s.empty()) s[pick(rng, s.size())] = static_cast<char>(rng.next_u64() & 0xFF);
      return s;
    }
    case 2: {  // insert a fragment at a byte
      std::string s = text;
      s.insert(pick(rng, s.size() + 1), tokens[pick(rng, tokens.size())]);
      return s;
    }
    case 3: {  // replace the word or number at a byte with a fragment
      std::string s = text;
      std::size_t at = pick(rng, s.size() + 1);
      std::size_t end = at;
      while (end < s.size() && s[end] != ' ' && s[end] != '\n' && s[end] != ',' && s[end] != ')') ++end;
      s.replace(at, end - at, tokens[pick(rng, tokens.size())]);
      return s;
    }
    case 4: {  // swap a number for an extreme one that still reads, for the components
      static const char* const kExtremes[] = {"0", "-1", "1", "2147483647", "-2147483648",
                                              "1e38", "-1e38", "1e-38", "100000", "-100000"};
      std::string s = text;
      std::size_t at = s.find_first_of("0123456789", pick(rng, s.size() + 1));
      if (at == std::string::npos) return s;
      std::size_t start = at;
      while (start > 0 && (s[start - 1] == '-' || s[start - 1] == '.' ||
                           (s[start - 1] >= '0' && s[start - 1] <= '9'))) --start;
      std::size_t end = s.find_first_not_of("0123456789.eE+-", at);
      if (end == std::string::npos) end = s.size();
      s.replace(start, end - start, kExtremes[pick(rng, std::size(kExtremes))]);
      return s;
    }
    default: break;
  }
  std::vector<std::string> lines = split_lines(text);
  const std::size_t n = lines.size();
  const std::size_t i = pick(rng, n), j = pick(rng, n);
  switch (rng.range(0, 5)) {
    case 0: lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i)); break;
    case 1: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), lines[i]); break;
    case 2: std::swap(lines[i], lines[j]); break;
    case 3: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), lines_to_add[pick(rng, lines_to_add.size())]); break;
    default: {  // move a line elsewhere
      std::string moved = lines[i];
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(std::min(j, lines.size())), moved);
      break;
    }
  }
  return join_lines(lines);
}

std::size_t line_count(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// What is wrong with a refusal message; empty when it is one line "FILE:LINE: what".
std::string refusal_problem(const std::string& error, const std::string& file, std::string_view text) {
  if (error.empty()) return "empty message";
  if (error.find('\n') != std::string::npos || error.find('\r') != std::string::npos) {
    return "more than one line";
  }
  if (error.rfind(file + ":", 0) != 0) return "does not start with the file name";
  const char* first = error.data() + file.size() + 1;
  const char* last = error.data() + error.size();
  std::size_t line = 0;
  auto [end, ec] = std::from_chars(first, last, line);
  if (ec != std::errc{} || end == last || *end != ':') return "no line number after the file name";
  if (line < 1 || line > line_count(text)) return "line " + std::to_string(line) + " is outside the file";
  if (std::string_view(end + 1).find_first_not_of(' ') == std::string_view::npos) {
    return "says nothing after the line";
  }
  return {};
}

struct Outcome {
  bool parsed = false;
  std::string problem;  // empty when the file was handled properly
};

// Parses `text`; refused files must say why in one line, accepted ones are built into a
// fresh game and played for a few frames.
Outcome exercise(const std::string& text, const std::string& file, int frames) {
  Outcome out;
  std::string error;
  std::optional<engine::ParsedScene> scene =
      engine::parse_scene(text, file, app::game_registry(), error);
  if (!scene) {
    std::string p = refusal_problem(error, file, text);
    if (!p.empty()) out.problem = "refusal " + p + ": [" + error.substr(0, 300) + "]";
    return out;
  }
  out.parsed = true;
  std::string setup_error;
  std::unique_ptr<engine::Engine> game = test_support::make_test_game(setup_error);
  if (!game) {
    out.problem = "game set-up failed: " + setup_error;
    return out;
  }
  try {
    scene->build(*game);
    for (int f = 0; f < frames; ++f) game->step(1.0f / 30.0f);
  } catch (const std::exception& e) {
    out.problem = std::string("accepted file threw while building or playing: ") + e.what();
  }
  return out;
}

TEST(SceneFuzz, DamagedRealScenesAreRefusedInOneLineOrPlay) {
  const std::vector<SceneText> scenes = real_scenes();
  ASSERT_GE(scenes.size(), 3u);
  const std::vector<std::string> tokens = nasty_tokens();
  const std::vector<std::string> lines_to_add = nasty_lines();
  engine::Random rng(20261223);

  // Parsing the big file dominates the run, so smaller files get more mutants; builds and
  // play are dearer still, so only the first few accepted mutants of each file play.
  constexpr std::size_t kBytesPerFile = 2'000'000;
  constexpr int kBuildsPerFile = 15;
  int mutants = 0, builds = 0, refused = 0;
  for (const SceneText& base : scenes) {
    const int count = static_cast<int>(std::clamp<std::size_t>(
        kBytesPerFile / std::max<std::size_t>(base.text.size(), 1), 80, 600));
    int file_builds = 0;
    for (int m = 0; m < count; ++m, ++mutants) {
      std::string text = base.text;
      const int rounds = rng.range(1, 4);
      for (int r = 0; r < rounds; ++r) text = mutate_once(text, rng, tokens, lines_to_add);

      std::string error;
      if (!engine::parse_scene(text, base.file, app::game_registry(), error)) {
        ++refused;
        std::string p = refusal_problem(error, base.file, text);
        ASSERT_TRUE(p.empty()) << "mutant " << m << " of " << base.file << ": refusal " << p
                               << ": [" << error.substr(0, 300) << "]";
        continue;
      }
      if (file_builds >= kBuildsPerFile) continue;
      ++file_builds;
      ++builds;
      Outcome o = exercise(text, base.file, 4);
      ASSERT_TRUE(o.problem.empty()) << "mutant " << m << " of " << base.file << ": " << o.problem;
    }
  }
  // The damage must reach both paths, or the test proves little.
  EXPECT_GT(refused, mutants / 4);
  EXPECT_GT(builds, 3 * kBuildsPerFile);
}

struct Case {
  const char* name;
  std::string text;
  std::string refusal_part = {};  // when set: the file is refused with this in the message
};

// Small files. The first group once put a line break inside the refusal: a name or
// reference holding an escaped newline or carriage return, or a backslash before the end of
// a line. The rest are shapes the damage above is meant to reach, kept so they always run.
std::vector<Case> regression_cases() {
  const std::string head = "scene \"Gameplay\"\n";
  return {
      {"NewlineEscapeInObjectName", head + "object \"a\\nb\"\n  component Nope\n", "object \"a\\nb\""},
      {"NewlineEscapeInParent", head + "object \"a\\nb\"\n  parent = \"a\\nb\"\n",
       "\"a\\nb\" is declared after this object"},
      {"NewlineEscapeInClassName", head + "object A\n  component \"Game\\nController\"\n",
       "unknown component class \"Game\\nController\""},
      {"NewlineEscapeInReference",
       head + "object A\n  component GameController\n    cart = \"no\\nsuch\"\n",
       "no object \"no\\nsuch\""},
      {"CarriageReturnEscapeInParent", head + "object A\n  parent = \"x\\u000Dy\"\n",
       "no object \"x\\u000dy\""},
      {"RawCarriageReturnInName", head + "object \"a\rb\"\n  component Nope\n", "object \"a\\u000db\""},
      {"BackslashBeforeLineEnd", head + "object \"A\\\nB\"\n", "unknown escape \\ followed by byte 0x0A"},
      {"BackslashBeforeCarriageReturn", head + "object \"A\\\r\"\n", "followed by byte 0x0D"},

      {"ObjectIsItsOwnParent", head + "object Loop\n  parent = Loop\n"},
      {"ParentPathThroughItself", head + "object A\nobject B\n  parent = \"A/B\"\n"},
      {"DeepList", head + "object A\n  component GameController\n    stages = " +
                       std::string(5000, '[') + "\n"},
      {"DeepTupleJustInside", head + "object A\n  position = " + std::string(32, '(') +
                                  std::string(32, ')') + "\n"},
      {"DeepTupleOneTooDeep", head + "object A\n  position = " + std::string(33, '(') +
                                  std::string(33, ')') + "\n", "values nest more than 32 deep"},
      {"DeepListOneTooDeep", head + "object A\n  component GameController\n    levelCars = " +
                                 std::string(33, '[') + std::string(33, ']') + "\n",
       "values nest more than 32 deep"},
      {"HugeNumbers", head + "object A\n  position = (1e999, -1e999, 99999999999999999999)\n"},
      {"NaNText", head + "object A\n  position = (NaN, nan, 0)\n"},
      {"UnclosedQuoteAtEnd", head + "object \"A"},
      {"BackslashAtEnd", head + "object \"A\\"},
      {"ShortUnicodeEscapeAtEnd", head + "object \"A\\u12"},
      {"NulByte", head + "object A" + std::string(1, '\0') + "\n"},
      {"LongName", head + "object \"" + std::string(100000, 'n') + "\"\n  component Nope\n"},
      {"OnlyTheSceneLine", head},
      {"Empty", ""},
  };
}

// A failing row names itself, not its bytes.
[[maybe_unused]] void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SceneFuzzRegression : public ::testing::TestWithParam<Case> {};

TEST_P(SceneFuzzRegression, RefusedInOneLineOrPlays) {
  const Case& c = GetParam();
  Outcome o = exercise(c.text, "scenes/case.scene", 4);
  EXPECT_TRUE(o.problem.empty()) << o.problem;
  if (!c.refusal_part.empty()) {
    std::string error;
    EXPECT_FALSE(engine::parse_scene(c.text, "scenes/case.scene", app::game_registry(), error));
    EXPECT_NE(error.find(c.refusal_part), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneFuzzRegression, ::testing::ValuesIn(regression_cases()),
                         [](const ::testing::TestParamInfo<Case>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
