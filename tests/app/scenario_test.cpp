// The scenario runner: transcripts, determinism, failures and refusals, and each command
// family on the bench scenes in tests/scenes (whose Test* components are defined here).

#include "app/core/scenario.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/core/game_setup.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/file_io.hpp"
#include "platform/registry.hpp"
#include "platform/text_label.hpp"

namespace {

// ---- components of the bench scenes --------------------------------------------------------

class TestCounter : public engine::Component {
 public:
  // May stay null; the count is then only logged.
  engine::TextLabel* label = nullptr;
  int count = 0;

  // Gives the two members the names by which scenarios reach them, as in `print field "Score"
  // TestCounter.label`. Renaming them here breaks the scenario texts below.
  static void describe(engine::Fields<TestCounter>& f) {
    f.field("label", &TestCounter::label).field("count", &TestCounter::count);
  }
  // Leaves two traces of a click: the label's text, which scenarios read back with `assert label`,
  // and a log line, which the runner prints with its frame number. Tests compare both word for
  // word, so the wording is part of their expectations.
  void Add() {
    ++count;
    if (label) label->text = "Count: " + std::to_string(count);
    engine().log().info("TestCounter: " + std::to_string(count));
  }
  void Down() { engine().log().info("TestCounter: down"); }
  void Up() { engine().log().info("TestCounter: up"); }
  // Draws from the engine's own random source, which is what lets the determinism tests see
  // whether a seed took effect.
  void Roll() {
    engine().log().info("TestCounter: rolled " + std::to_string(engine().random().range(0, 1000000)));
  }
  // The table is what makes a method callable by name: `call "Score" Multiply` is refused because
  // no such entry exists. The array is static, so it outlives the return.
  engine::OperationTable operations() const override {
    static constexpr engine::Operation ops[] = {ENGINE_OP(TestCounter, Add), ENGINE_OP(TestCounter, Down),
                                                ENGINE_OP(TestCounter, Up), ENGINE_OP(TestCounter, Roll)};
    return ops;
  }
};

// Logs the name of the object that came in or went out, not of the one that carries this
// component.
class TestTriggerLog : public engine::Component {
 public:
  void on_trigger_enter(engine::Collider& other) override {
    engine().log().info("TestTriggerLog: enter " + other.game_object().name());
  }
  void on_trigger_exit(engine::Collider& other) override {
    engine().log().info("TestTriggerLog: exit " + other.game_object().name());
  }
};

// Destroys its own object at the first contact, whatever touches it. Used to show what happens to
// a move whose object disappears on the way.
class TestPickup : public engine::Component {
 public:
  void on_trigger_enter(engine::Collider&) override {
    engine().log().info("TestPickup: taken");
    engine().destroy(game_object());
  }
};

// Writes an error line on its third tap.
class TestFragile : public engine::Component {
 public:
  // Counted per component. Only the tap that brings it to exactly 3 logs an error; the fourth and
  // later ones are silent again. The monkey test relies on this as a fault that takes several
  // events to reach.
  int taps = 0;
  void Tap() {
    if (++taps == 3) engine().log().error("TestFragile: broken");
  }
  engine::OperationTable operations() const override {
    static constexpr engine::Operation ops[] = {ENGINE_OP(TestFragile, Tap)};
    return ops;
  }
};

// The registry is shared by the whole process, while play() calls this for each scenario. The
// static's initializer runs once, so the components are added a single time however many tests
// share the process.
void register_bench_components() {
  static bool done = [] {
    engine::ComponentRegistry& r = app::game_registry();
    r.add<TestCounter>("TestCounter");
    r.add<TestTriggerLog>("TestTriggerLog");
    r.add<TestPickup>("TestPickup");
    r.add<TestFragile>("TestFragile");
    return true;
  }();
  (void)done;
}

// ---- helpers -------------------------------------------------------------------------------

const std::string kSource = FARMCART_SOURCE_DIR;

// What a run returned together with its complete transcript, so that a failed expectation can
// print the transcript as its explanation.
struct Played {
  app::ScenarioResult result;
  std::string out;
  app::ScenarioStatus status() const { return result.status; }
};

// Only the scenes folder is set. The other options keep their defaults, among them preferences
// that live in memory, so runs do not see each other's stored values.
app::ScenarioOptions bench_options() {
  app::ScenarioOptions o;
  o.scenes_dir = kSource + "/tests/scenes";
  return o;
}

// Plays `text` in this process. The bench components must be registered before the run, because
// the bench scenes use them. `file` is no path to open: it is the name that messages start with,
// hence the "t.scn:2:" in the expected lines.
Played play(const std::string& text, app::ScenarioOptions options = bench_options(),
            const std::string& file = "t.scn") {
  register_bench_components();
  std::ostringstream out;
  Played p;
  p.result = app::run_scenario(text, file, options, out);
  p.out = out.str();
  return p;
}

// The newline that ends the text adds no empty last entry, so back() is the last line written, and
// an empty text gives an empty list.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Compares whole lines, so a message with something extra before or after it does not count as
// found.
bool has_line(const std::string& out, const std::string& line) {
  for (const std::string& l : lines_of(out)) {
    if (l == line) return true;
  }
  return false;
}

// The names are fixed rather than unique, so a file from an earlier run may still be there. Tests
// for which that matters remove it first.
std::string temp_path(const std::string& name) {
  return (std::filesystem::path(testing::TempDir()) / name).string();
}

// Binary mode keeps the bytes as given, and truncation makes sure nothing of a longer earlier file
// remains behind the new text.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

// A status of -1 means that the pipe could not be opened or that the program did not end by
// exiting, for instance because a signal killed it.
struct Exec {
  int status = -1;
  std::string out;
};

/// Runs the farmcart-run executable with `args`, capturing stdout.
Exec run_runner(const std::string& args) {
  Exec e;
  std::string cmd = std::string(FARMCART_RUNNER) + " " + args + " 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return e;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) e.out.append(buf, n);
  int raw = pclose(pipe);
  // pclose returns a wait status, not the exit code itself: on Linux a program that exits with 2
  // gives 512, from which WEXITSTATUS takes the 2.
  e.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return e;
}

constexpr auto kPassed = app::ScenarioStatus::Passed;
constexpr auto kFailed = app::ScenarioStatus::Failed;
constexpr auto kMalformed = app::ScenarioStatus::Malformed;

// ---- transcript ----------------------------------------------------------------------------

TEST(ScenarioTranscript, LogLinesCarryTheirFramePrintsAndSummaryFollow) {
  // The first press comes before any frame and is logged under [0]; the second follows two frames
  // and is logged under [2]. Printed values carry no frame number. The comment after the first
  // press is ignored by the parser.
  Played p = play(
      "load \"Bench\"\n"
      "press direct \"OK\"   # at frame 0, before any frame ran\n"
      "frame 2\n"
      "press \"OK\"\n"
      "print label \"Score\"\n"
      "assert label \"Score\" == \"Count: 2\"\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
  EXPECT_EQ(p.out,
            "[0] TestCounter: 1\n"
            "[2] TestCounter: 2\n"
            "label \"Score\" = \"Count: 2\"\n"
            "scenario t.scn: 6 commands, 1 assertion passed\n");
  // The assertion counts twice, once among the six commands and once among the assertions.
  EXPECT_EQ(p.result.commands, 6);
  EXPECT_EQ(p.result.assertions_passed, 1);
}

// Text that is no UTF-8, or that turns the text after it round (U+202E) or hides, is escaped
// in a transcript as control bytes are, so what is printed is what the text holds.
TEST(ScenarioTranscript, BrokenUtf8AndBidiControlsInTextsAreEscaped) {
  // The doubled backslashes pass through the C++ compiler, so the scenario parser receives the
  // escapes and builds the odd bytes itself. The text mixes broken bytes, a direction override, a
  // control byte and an ordinary accented letter, and only the last may come out unescaped.
  Played p = play(
      "load \"Bench\"\n"
      "set field \"Score\" TextLabel.text \"\\xff\\xc3ok\\u202egnp.exe\\x01 \\u200f\\u0085 caf\\u00e9\"\n"
      "print label \"Score\"\n"
      "print field \"Score\" TextLabel.text\n");
  ASSERT_EQ(p.status(), kPassed) << p.out;
  const std::vector<std::string> lines = lines_of(p.out);
  // Two prints and the summary. A raw line break slipping out of the text would change this
  // number.
  ASSERT_EQ(lines.size(), 3u) << p.out;
  EXPECT_EQ(lines[0], "label \"Score\" = \"\\xff\\xc3ok\\u202egnp.exe\\x01 \\u200f\\u0085 caf\u00e9\"");
  EXPECT_EQ(lines[1].substr(lines[1].find(" = ")),
            " = \"\\xff\\xc3ok\\u202egnp.exe\\u0001 \\u200f\\u0085 caf\u00e9\"");
}

TEST(ScenarioTranscript, QuietLeavesOutLogLinesButNotPrints) {
  app::ScenarioOptions o = bench_options();
  o.quiet = true;
  // The press would log "TestCounter: 1". Its absence shows that quiet works, while the label's
  // "Count: 1" shows that the press was still carried out.
  Played p = play("load \"Bench\"\npress direct \"OK\"\nprint label \"Score\"\n", o);
  EXPECT_EQ(p.out, "label \"Score\" = \"Count: 1\"\nscenario t.scn: 3 commands, 0 assertions passed\n");
}

TEST(ScenarioTranscript, WarningsAndErrorsAreTaggedWithTheirLevel) {
  // The engine refuses the load with an error line; the failure repeats it.
  Played p = play("load 7\n");
  EXPECT_EQ(p.status(), kFailed);
  // The same cause appears twice in different dress: first as a log line with frame number and
  // level, then as the failure with file, line and command.
  EXPECT_TRUE(has_line(p.out, "[0] error: scene: no scene 7 in the build list")) << p.out;
  EXPECT_TRUE(has_line(p.out, "t.scn:1: load 7: scene: no scene 7 in the build list")) << p.out;
}

// ---- determinism ---------------------------------------------------------------------------

const char* const kBusyScenario =
    "seed 42\n"
    "load \"Bench\"\n"
    "call \"Dice\" Roll\n"
    "press direct \"OK\"\n"
    "move \"Cart\" (0, 0, 20) 1\n"
    "call \"Dice\" Roll\n"
    "print time\n"
    "print position \"Cart\"\n"
    "print log\n";

TEST(ScenarioDeterminism, SameScenarioTwiceInOneProcessGivesTheSameBytes) {
  Played a = play(kBusyScenario);
  Played b = play(kBusyScenario);
  // Checked before the comparison, since two runs that fail in the same way would also give equal
  // transcripts.
  ASSERT_EQ(a.status(), kPassed) << a.out;
  EXPECT_EQ(a.out, b.out);
}

// A run that ended a level leaves the class-wide flags set; the next run in the same process
// starts as a fresh process would, not with the last run's outcome.
TEST(ScenarioDeterminism, ARunStartsWithoutTheClassWideStateOfTheLastOne) {
  // Sets four class-wide values away from their starting ones. The second run must find the
  // starting ones again, for example 3 and not 0 in TimeHandler.time.
  Played ended = play("set GameController.gameover true\nset game3.i 2\nset TimeHandler.time 0\n"
                      "set stoponcolider.crashed 1\n");
  ASSERT_EQ(ended.status(), kPassed) << ended.out;
  Played next = play("assert state GameController.gameover == false\nassert state game3.i == 0\n"
                     "assert state TimeHandler.time == 3\nassert state stoponcolider.crashed == 0\n");
  EXPECT_EQ(next.status(), kPassed) << next.out;
}

TEST(ScenarioDeterminism, SameScenarioTwiceThroughTheExecutableGivesTheSameBytes) {
  // The bench components exist only in this test binary, so the executable plays the game's
  // own scenes here.
  std::string path = temp_path("determinism.scn");
  write_file(path,
             "seed 7\nload \"Gameplay\"\nwait 0.5\ntimescale 0.25\nframe 10\nprint time\n"
             "print state GameManager.i_CurrentLevel\n");
  Exec a = run_runner("--scenes " + kSource + "/scenes --prefs-memory " + path);
  Exec b = run_runner("--scenes " + kSource + "/scenes --prefs-memory " + path);
  EXPECT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(a.out, b.out);
  // Worked out at 60 frames a second: the wait of 0.5 s takes 30 frames, then 10 frames at a
  // quarter speed add 10 / 60 = 0.166667 s of unscaled time but only 0.041667 s of scaled time.
  // That makes 0.541667 and 0.666667 after 40 frames.
  EXPECT_NE(a.out.find("time = 0.541667 (unscaled 0.666667, timescale 0.25, frame 40)"), std::string::npos)
      << a.out;
}

// The same seed must give the same roll, another seed another one, and a seed given as an option
// must act like the `seed` command: by_option has no seed line in its text, yet has to match the
// run that starts with `seed 2`.
TEST(ScenarioDeterminism, TheSeedReachesTheGamesRandomSource) {
  const std::string roll = "load \"Bench\"\ncall \"Dice\" Roll\n";
  Played one = play("seed 1\n" + roll);
  Played again = play("seed 1\n" + roll);
  Played other = play("seed 2\n" + roll);
  app::ScenarioOptions o = bench_options();
  o.seed = 2;
  Played by_option = play(roll, o);
  // Loading the bench logs nothing, so the roll is the first line. at() throws on an empty
  // transcript instead of reading past its end.
  auto rolled = [](const Played& p) { return lines_of(p.out).at(0); };
  EXPECT_EQ(rolled(one), rolled(again));
  EXPECT_NE(rolled(one), rolled(other));
  EXPECT_EQ(rolled(other), rolled(by_option));
}

// ---- failures and refusals -----------------------------------------------------------------

struct Refusal {
  // Steps that end in the refused line. The test adds a line of its own after them, so the text
  // needs no closing newline.
  const char* scenario;
  app::ScenarioStatus status;
  const char* message;  // the whole line expected in the output
};

// A short readable label for a test name: the scenario's letters and digits.
std::string label_of(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Keeps long scenarios from making unwieldy test names. Texts that differ only after the cut
    // get the same label.
    if (out.size() >= 40) break;
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (word) {
      out += c;
    } else if (!out.empty() && out.back() != '_') {
      // A run of other characters becomes one underscore, and none is put at the start: `"press"
      // OK` turns into press_OK. GoogleTest accepts only letters, digits and underscores in a
      // parameter's name.
      out += '_';
    }
  }
  return out;
}
// GoogleTest finds this through the argument's namespace. Without it a parameter would be shown as
// the raw bytes of the struct, pointers included.
void PrintTo(const Refusal& r, std::ostream* os) { *os << label_of(r.scenario); }
// The index in front keeps names distinct, as GoogleTest requires, even where two labels are
// equal.
std::string refusal_name(const testing::TestParamInfo<Refusal>& row) {
  return std::to_string(row.index) + "_" + label_of(row.param.scenario);
}

// One test body serves three tables: failed assertions, commands refused while running, and lines
// refused before anything runs.
class ScenarioRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(ScenarioRefusal, NamesTheLineAndStops) {
  const Refusal& r = GetParam();
  // A print after the bad line must never show: the run stops at the first failure.
  Played p = play(std::string(r.scenario) + "\nprint frame\n");
  EXPECT_EQ(p.status(), r.status) << p.out;
  EXPECT_TRUE(has_line(p.out, r.message)) << p.out;
  EXPECT_EQ(p.out.find("frame = "), std::string::npos) << p.out;
  // The summary belongs to runs that passed, so it must be absent here. The search does not hit
  // the failure message, which starts with the file name alone.
  EXPECT_EQ(p.out.find("scenario t.scn:"), std::string::npos) << p.out;
}

// These lines are well formed and run, but what they claim is untrue. The message repeats the
// assertion and adds what was found. A missing preference is reported as missing and does not
// count as 0, and text stored under the key does not count as a number either. The position entry
// is only 0.05 off, which shows that the default tolerance is smaller than that.
const Refusal kAssertionFailures[] = {
    {"load \"Bench\"\nframe\nassert label \"Score\" == \"Count: 5\"", kFailed,
     "t.scn:3: assertion failed: label \"Score\" == \"Count: 5\", got \"Count: 0\""},
    {"load \"Bench\"\nassert active \"Panel\" true", kFailed,
     "t.scn:2: assertion failed: active \"Panel\" true, got false"},
    {"load \"Bench\"\nassert visible \"Caption\" true", kFailed,
     "t.scn:2: assertion failed: visible \"Caption\" true, got false"},
    {"load \"Bench\"\nassert position \"Plain\" (1, 2, 3.05)", kFailed,
     "t.scn:2: assertion failed: position \"Plain\" (1, 2, 3.05), got (1, 2, 3)"},
    {"assert state GameManager.i_CurrentLevel > 1", kFailed,
     "t.scn:1: assertion failed: state GameManager.i_CurrentLevel > 1, got 1"},
    {"assert state GameManager.b_IsGameOver true", kFailed,
     "t.scn:1: assertion failed: state GameManager.b_IsGameOver true, got false"},
    {"assert state GameManager.go_Level1 != null", kFailed,
     "t.scn:1: assertion failed: state GameManager.go_Level1 != null, got null"},
    {"assert pref int coins == 0", kFailed, "t.scn:1: assertion failed: pref int coins == 0, got missing"},
    {"pref set string coins many\nassert pref int coins == 0", kFailed,
     "t.scn:2: assertion failed: pref int coins == 0, got (not an int)"},
    {"assert pref has coins", kFailed, "t.scn:1: assertion failed: pref has coins, got missing"},
    {"load \"Bench\"\nmark\npress direct \"OK\"\nassert log lacks \"TestCounter\"", kFailed,
     "t.scn:4: assertion failed: log lacks \"TestCounter\", got [0] TestCounter: 1"},
    {"load \"Bench\"\npress direct \"OK\"\nmark\nassert log contains \"TestCounter\"", kFailed,
     "t.scn:4: assertion failed: log contains \"TestCounter\", got none of the 0 lines since the mark"},
    {"load \"Bench\"\nassert exists \"Panel\"", kFailed, "t.scn:2: assertion failed: exists \"Panel\", got a hidden object"},
    {"load \"Bench\"\nassert missing \"Plain\"", kFailed,
     "t.scn:2: assertion failed: missing \"Plain\", got the active object \"Plain\""},
    {"load \"Bench\"\nassert field \"Score\" TestCounter.count >= 1", kFailed,
     "t.scn:2: assertion failed: field \"Score\" TestCounter.count >= 1, got 0"},
    {"frame 3\nassert frame == 4", kFailed, "t.scn:2: assertion failed: frame == 4, got 3"},
};
INSTANTIATE_TEST_SUITE_P(Assertions, ScenarioRefusal, testing::ValuesIn(kAssertionFailures), refusal_name);

// These commands parse but cannot be carried out, so the message gives a reason in place of
// "assertion failed". Entries that test reach on screen run a frame first, because before it the
// "not on screen yet" refusal applies. The two off-screen entries show pixel ranges beyond the
// right edge at 1280: "Away" spans 2044 to 2116.
const Refusal kCommandFailures[] = {
    {"load \"Bench\"\npress \"Nobody\"", kFailed, "t.scn:2: press \"Nobody\": no object \"Nobody\""},
    {"load \"Bench\"\npress \"Panel\"", kFailed, "t.scn:2: press \"Panel\": \"Panel\" is hidden"},
    {"load \"Bench\"\npress \"Plain\"", kFailed, "t.scn:2: press \"Plain\": \"Plain\" has no Button"},
    {"load \"Bench\"\npress \"Broken\"", kFailed,
     "t.scn:2: press \"Broken\": the Button of \"Broken\" is disabled"},
    {"load \"Bench\"\nrelease \"Pedal\"", kFailed, "t.scn:2: release \"Pedal\": \"Pedal\" is not held"},
    {"load \"Bench\"\nframe\nhold \"Pedal\"\nhold \"Pedal\"", kFailed, "t.scn:4: hold \"Pedal\": \"Pedal\" is already held"},
    {"load \"Bench\"\npress \"OK\"", kFailed,
     "t.scn:2: press \"OK\": \"OK\" is not on screen yet: no frame has been drawn since the load (a frame "
     "first, or press direct)"},
    {"load \"Bench\"\nframe\npress \"Away\"", kFailed,
     "t.scn:3: press \"Away\": \"Away\" is off screen (at x 2044 to 2116, y 180 to 252 on a 1280x720 "
     "screen): no finger can press it (press direct reaches it anyway)"},
    {"load \"Bench\"\nframe\nhold \"Under\"", kFailed,
     "t.scn:3: hold \"Under\": \"Under\" is covered by \"Sheet\": no finger can press it (press direct "
     "reaches it anyway)"},
    {"load \"Bench\"\nframe\nhold \"Pedal\"\nplace \"Pedal\" (30, 0, 0)\nrelease \"Pedal\"", kFailed,
     "t.scn:5: release \"Pedal\": \"Pedal\" is off screen (at x 2764 to 2836, y 324 to 396 on a 1280x720 "
     "screen): lifting the finger there is no click (release \"Pedal\" outside)"},
    {"load \"Bench\"\nframe\nhide \"OK\"\npress direct \"OK\"", kFailed,
     "t.scn:4: press direct \"OK\": \"OK\" is hidden"},
    {"load \"Bench\"\ncall \"Score\" Multiply", kFailed,
     "t.scn:2: call \"Score\" Multiply: no component of \"Score\" has an operation \"Multiply\""},
    {"load \"Bench\"\nprint label \"Plain\"", kFailed, "t.scn:2: print label \"Plain\": \"Plain\" has no TextLabel"},
    {"load \"Bench\"\nprint field \"Score\" Rigidbody.drag", kFailed,
     "t.scn:2: print field \"Score\" Rigidbody.drag: \"Score\" has no Rigidbody component"},
    {"load \"Bench\"\nprint field \"Score\" TextLabel.colour", kFailed,
     "t.scn:2: print field \"Score\" TextLabel.colour: TextLabel has no field colour"},
    {"set GameManager.nothing 1", kFailed, "t.scn:1: set GameManager.nothing 1: no game state named GameManager.nothing"},
    {"set GameManager.b_IsGameOver maybe", kFailed,
     "t.scn:1: set GameManager.b_IsGameOver maybe: GameManager.b_IsGameOver takes true or false, not \"maybe\""},
    {"set GameManager.i_CurrentLevel 2147483647", kFailed,
     "t.scn:1: set GameManager.i_CurrentLevel 2147483647: GameManager.i_CurrentLevel takes a whole number "
     "from 1 to 10, not \"2147483647\""},
    {"set GameManager.i_GameMode 0", kFailed,
     "t.scn:1: set GameManager.i_GameMode 0: GameManager.i_GameMode takes a whole number from 1 to 2, not "
     "\"0\""},
    {"set GameManager.f_Second nan", kFailed,
     "t.scn:1: set GameManager.f_Second nan: GameManager.f_Second takes a number, not \"nan\""},
    {"set GameManager.health inf", kFailed,
     "t.scn:1: set GameManager.health inf: GameManager.health takes a number, not \"inf\""},
    {"set GameManager.go_Level1 Plain", kFailed,
     "t.scn:1: set GameManager.go_Level1 Plain: GameManager.go_Level1 takes nothing (an object slot is read-only), "
     "not \"Plain\""},
    {"load \"Nowhere\"", kFailed, "t.scn:1: load \"Nowhere\": scene: no scene \"Nowhere\" in the build list"},
    {"load \"Bench\"\ntoggle \"Plain\" on", kFailed, "t.scn:2: toggle \"Plain\" on: \"Plain\" has no Toggle"},
    {"load \"Bench\"\nslide \"Panel\" 1", kFailed, "t.scn:2: slide \"Panel\" 1: \"Panel\" is hidden"},
    {"load \"Bench\"\nprint audio \"Plain\"", kFailed,
     "t.scn:2: print audio \"Plain\": \"Plain\" has no AudioSource"},
    {"load \"Bench\"\nprint mixer \"Plain\" Music", kFailed,
     "t.scn:2: print mixer \"Plain\" Music: \"Plain\" has no AudioMixer"},
};
INSTANTIATE_TEST_SUITE_P(Commands, ScenarioRefusal, testing::ValuesIn(kCommandFailures), refusal_name);

const Refusal kMalformedLines[] = {
    {"frame x", kMalformed, "t.scn:1: frame: expected a number of frames (1 or more), got \"x\""},
    {"frame 0", kMalformed, "t.scn:1: frame: expected a number of frames (1 or more), got \"0\""},
    {"pres \"OK\"", kMalformed, "t.scn:1: unknown command \"pres\" (see docs/scenarios.md)"},
    {"press \"OK", kMalformed, "t.scn:1: the quoted string is not closed"},
    {"press", kMalformed, "t.scn:1: press: expected a button's object name, found the end of the line"},
    {"press \"OK\" twice", kMalformed, "t.scn:1: press: unexpected \"twice\" (nothing more is expected here)"},
    {"place \"Cart\" (1, 2)", kMalformed, "t.scn:1: place: expected a position (x, y, z), got (1, 2)"},
    {"place \"Cart\" (1, 2, 3", kMalformed, "t.scn:1: a ( needs its closing ) on the same line"},
    {"place \"Cart\" (1, two, 3)", kMalformed, "t.scn:1: bad number \"two\" in (1, two, 3)"},
    {"load 1\nseed 3", kMalformed, "t.scn:2: seed: must come before the first load or frame"},
    {"frametime 0.5", kMalformed, "t.scn:1: frametime: must be from 1/1000 to 1/3 s"},
    // A frame time that is 0 or a denormal as a float would play no frame for a wait.
    {"frametime 1e-45", kMalformed, "t.scn:1: frametime: must be from 1/1000 to 1/3 s"},
    {"frametime 1/2000", kMalformed, "t.scn:1: frametime: must be from 1/1000 to 1/3 s"},
    {"timescale -1", kMalformed, "t.scn:1: timescale: must be between 0 and 100"},
    {"wait 1e9", kMalformed, "t.scn:1: wait: seconds must be 0 to 1000000"},
    {"move \"Cart\" (0, 0, 1) -1", kMalformed, "t.scn:1: move: seconds must be 0 to 1000000"},
    {"pref set int coins 1.5", kMalformed, "t.scn:1: pref set: expected a 32-bit whole number, got \"1.5\""},
    {"pref set bool coins 1", kMalformed, "t.scn:1: pref set: expected int, float or string, got \"bool\""},
    {"pref wipe", kMalformed, "t.scn:1: pref: expected set, delete or clear, got \"wipe\""},
    {"network maybe", kMalformed, "t.scn:1: network: expected on, off or carrier, got \"maybe\""},
    {"platform windows", kMalformed,
     "t.scn:1: platform: expected android, desktop or iphone, got \"windows\""},
    {"toggle \"T\"", kMalformed, "t.scn:1: toggle: expected on or off, found the end of the line"},
    {"slide \"S\" high", kMalformed, "t.scn:1: slide: expected a value, got \"high\""},
    {"print listener loudness", kMalformed,
     "t.scn:1: print listener: expected paused or volume, got \"loudness\""},
    {"print colour \"OK\"", kMalformed,
     "t.scn:1: print: expected one of state, active, visible, marker, position, rotation, scale, label, shown, clip, pref, "
     "field, log, time, timescale, frame, scene, audio, audible, listener, mixer, vibrations, analytics, "
     "ads, particles, got \"colour\""},
    {"assert position \"Cart\" == 3", kMalformed,
     "t.scn:1: assert position: takes (x, y, z) and an optional tolerance"},
    {"assert active \"Cart\" yes", kMalformed,
     "t.scn:1: assert active: expected true, false, (x, y, z) or a comparison (== != < <= > >=) and a "
     "value, got \"yes\""},
    {"assert label \"Score\" < \"b\"", kMalformed, "t.scn:1: assert label: a text takes == or != and a text"},
    {"assert frame == soon", kMalformed, "t.scn:1: assert frame: expected a number to compare with, got \"soon\""},
    {"assert log \"x\"", kMalformed, "t.scn:1: assert log: use assert log contains or assert log lacks"},
    {"print field \"Score\" count", kMalformed, "t.scn:1: print field: expected Class.field, got \"count\""},
    {"\"press\" OK", kMalformed, "t.scn:1: expected a command, got \"press\""},
};
INSTANTIATE_TEST_SUITE_P(Malformed, ScenarioRefusal, testing::ValuesIn(kMalformedLines), refusal_name);

TEST(ScenarioRefusals, EveryMalformedLineIsReportedBeforeAnythingRuns) {
  Played p = play("load \"Bench\"\npress \"OK\"\nframe x\nprint label \"Score\"\nwait soon\n");
  EXPECT_EQ(p.status(), kMalformed);
  EXPECT_EQ(p.out,
            "t.scn:3: frame: expected a number of frames (1 or more), got \"x\"\n"
            "t.scn:5: wait: expected seconds, got \"soon\"\n");
  EXPECT_EQ(p.result.commands, 0);
}

TEST(ScenarioRefusals, AnUnusableScenesFolderIsReportedAsSetUpFailure) {
  app::ScenarioOptions o = bench_options();
  o.scenes_dir = temp_path("no-such-scenes");
  Played p = play("frame\n", o);
  EXPECT_EQ(p.status(), kMalformed);
  // rfind with start position 0 can match only at the beginning, so this tests a prefix. The rest
  // of the line depends on the path and is left open.
  EXPECT_EQ(p.out.rfind("t.scn: cannot set up the game: ", 0), 0u) << p.out;
}

TEST(ScenarioRefusals, AnUnreadableFileIsReported) {
  std::ostringstream out;
  // The last argument is the name shown in messages. It stands in front of the line in place of
  // the temporary path that was opened.
  auto r = app::run_scenario_file(temp_path("absent.scn"), bench_options(), out, "absent.scn");
  EXPECT_EQ(r.status, kMalformed);
  EXPECT_EQ(out.str().rfind("absent.scn: cannot read the scenario file (opening ", 0), 0u) << out.str();
}

// The runner reads scenarios like every other text file of the game: regular files only,
// opened without waiting, within one size cap.
TEST(ScenarioRefusals, EndlessOrOversizedInputIsRefusedAtOnce) {
  const std::string fifo = temp_path("fifo.scn");
  // mkfifo fails when the name exists, so a pipe left behind by an interrupted run has to go
  // first.
  std::filesystem::remove(fifo);
  // Nobody writes to this pipe. An ordinary open for reading would wait for a writer, and the test
  // would hang instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = temp_path("big.scn");
  std::filesystem::remove(big);
  write_file(big, "frame\n");
  // Grows the file to one byte over the cap without writing its content, so the smallest refused
  // size is the one tested.
  std::filesystem::resize_file(big, engine::kMaxTextFileBytes + 1);
  const struct {
    std::string path;
    std::string cause;
  } cases[] = {
      {"/dev/zero", "reading /dev/zero: not a regular file)"},
      {fifo, "reading " + fifo + ": not a regular file)"},
      {big, big + " is larger than 16777216 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::ostringstream out;
    auto r = app::run_scenario_file(c.path, bench_options(), out, "x.scn");
    EXPECT_EQ(r.status, kMalformed);
    EXPECT_EQ(out.str(), "x.scn: cannot read the scenario file (" + c.cause + "\n");
  }
  std::filesystem::remove(fifo);
  std::filesystem::remove(big);
}

TEST(ScenarioRefusals, AByteOrderMarkIsAcceptedAsInSceneFiles) {
  // The literal is split on purpose. A hex escape takes in as many hex digits as follow, so the f
  // of "frame" would otherwise become part of \xBF.
  Played p = play("\xEF\xBB\xBF" "frame\nassert frame == 1\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
}

// ---- buttons, calls and objects -------------------------------------------------------------

TEST(ScenarioButtons, HoldSendsPressAndReleaseClicksOnlyInside) {
  // The first hold lasts from frame 1 to frame 4 and ends outside, so "up" is sent but no click,
  // and the count stays 0. The second begins and ends in frame 4 on the button, so a click
  // follows.
  Played p = play(
      "load \"Bench\"\n"
      "frame\n"
      "hold \"Pedal\"\n"
      "frame 3\n"
      "release \"Pedal\" outside\n"
      "assert label \"Score\" == \"Count: 0\"\n"
      "hold \"Pedal\"\n"
      "release \"Pedal\"\n"
      "assert label \"Score\" == \"Count: 1\"\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
  // A result of 0 means that the transcript starts with these lines. Their order is part of the
  // check: "up" is sent before the click counts.
  EXPECT_EQ(p.out.find("[1] TestCounter: down\n[4] TestCounter: up\n[4] TestCounter: down\n"
                       "[4] TestCounter: up\n[4] TestCounter: 1\n"),
            0u)
      << p.out;
}

TEST(ScenarioButtons, DirectCommandsReachWhatNoFingerCan) {
  // Three clicks arrive by direct commands: before the first frame, on a button off screen, and on
  // a covered one. The ordinary press makes four. Releasing "Pedal" directly but outside adds
  // none, so the count is still 4 at the end.
  Played p = play(
      "load \"Bench\"\n"
      "press direct \"Pedal\"   # before the first frame\n"
      "frame\n"
      "press direct \"Away\"\n"
      "hold direct \"Under\"\n"
      "release direct \"Under\"\n"
      "assert label \"Score\" == \"Count: 3\"\n"
      "press \"OK\"\n"
      "hold \"Pedal\"\n"
      "release direct \"Pedal\" outside\n"
      "assert label \"Score\" == \"Count: 4\"\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
}

TEST(ScenarioObjects, ShowHideAndLookupsReachHiddenObjects) {
  // "Caption" is switched on itself but sits below a hidden panel. `active` reads its own flag,
  // while `visible` and `exists` take the parents into account; hence it is active, not visible
  // and missing until the panel is shown. Labels can be read even while hidden.
  Played p = play(
      "load \"Bench\"\n"
      "assert missing \"Caption\"\n"
      "assert active \"Caption\" true      # its own flag\n"
      "assert visible \"Caption\" false    # under a hidden panel\n"
      "assert label \"Caption\" == \"Hidden caption\"\n"
      "assert label \"Panel/Caption\" == \"Hidden caption\"\n"
      "show \"Panel\"\n"
      "assert exists \"Caption\"\n"
      "assert visible \"Caption\" true\n"
      "hide \"Plain\"\n"
      "assert active \"Plain\" == false\n"
      "assert position \"Twin\" (2, 0, 0)   # the active one of two\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
  EXPECT_EQ(p.result.assertions_passed, 9);
}

TEST(ScenarioObjects, PathsStartAtAnyObjectAndNameEveryObjectWhenAmbiguous) {
  // A path may begin at any object, but each step must go from a parent to its direct child. Two
  // objects match "Box/Lid"; the one that is active is chosen, which is why the short path works
  // while the "Spare" branch is hidden.
  Played found = play(
      "load \"Bench\"\n"
      "assert position \"Box/Lid\" (3, 1, 0)        # below a root, the hidden twin aside\n"
      "assert position \"Shelf/Box/Lid\" (3, 1, 0)\n"
      "assert exists \"Box/Lid\"\n"
      "assert missing \"Shelf/Lid\"                 # a child's child is no child\n"
      "hide \"Box/Lid\"\n"
      "assert active \"Shelf/Box/Lid\" == false\n");
  EXPECT_EQ(found.status(), kPassed) << found.out;

  struct Case {
    const char* steps;
    const char* message;
  };
  // The choice of the active object stops helping when both matches are hidden or both are active,
  // and the command then lists the full paths instead of picking one. That holds even for
  // `missing`, which could otherwise be answered. The last case uses a full path with a single
  // match, so it ends in an ordinary failed assertion.
  const Case cases[] = {
      {"hide \"Shelf\"\nprint position \"Box/Lid\"",
       "t.scn:3: print position \"Box/Lid\": 2 hidden objects are at \"Box/Lid\": \"Shelf/Box/Lid\" \"Spare/Box/Lid\""},
      {"show \"Spare\"\nassert exists \"Box/Lid\"",
       "t.scn:3: assert exists \"Box/Lid\": 2 active objects are at \"Box/Lid\": \"Shelf/Box/Lid\" \"Spare/Box/Lid\""},
      {"show \"Spare\"\nassert missing \"Box/Lid\"",
       "t.scn:3: assert missing \"Box/Lid\": 2 active objects are at \"Box/Lid\": \"Shelf/Box/Lid\" \"Spare/Box/Lid\""},
      {"hide \"Shelf\"\nassert exists \"Shelf/Box/Lid\"", "t.scn:3: assertion failed: exists \"Shelf/Box/Lid\", got a hidden object"},
  };
  for (const Case& c : cases) {
    Played p = play(std::string("load \"Bench\"\n") + c.steps + "\n");
    EXPECT_EQ(p.status(), kFailed) << c.steps << "\n" << p.out;
    EXPECT_TRUE(has_line(p.out, c.message)) << p.out;
  }
}

TEST(ScenarioObjects, PlaceRotateAndReadTransforms) {
  // 370 degrees reads back as 10. Rotations are compared as rotations and not angle by angle, so
  // (180, 190, 180) equals (0, 10, 0). The second position is 0.05 off and passes only because the
  // line allows 0.1.
  Played p = play(
      "load \"Bench\"\n"
      "place \"Plain\" (-4, 0.5, 7.25)\n"
      "rotate \"Plain\" (0, 370, 0)\n"
      "print position \"Plain\"\n"
      "print rotation \"Plain\"\n"
      "print scale \"Plain\"\n"
      "assert position \"Plain\" (-4, 0.5, 7.25)\n"
      "assert position \"Plain\" (-4, 0.5, 7.3) 0.1\n"
      "assert rotation \"Plain\" (0, 10, 0)\n"
      "assert rotation \"Plain\" (180, 190, 180)   # the same rotation, written otherwise\n"
      "assert scale \"Plain\" (1, 1, 1)\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
  EXPECT_TRUE(has_line(p.out, "position \"Plain\" = (-4, 0.5, 7.25)")) << p.out;
  EXPECT_TRUE(has_line(p.out, "rotation \"Plain\" = (0, 10, 0)")) << p.out;
  EXPECT_TRUE(has_line(p.out, "scale \"Plain\" = (1, 1, 1)")) << p.out;
}

TEST(ScenarioObjects, FieldsPrintAssertAndSetByName) {
  // A field that refers to an object prints that object's name, so the counter's label shows as
  // "Score". Writing TextLabel.text changes what `assert label` reads, and a single word such as
  // Ready may be compared without quotes.
  Played p = play(
      "load \"Bench\"\n"
      "print field \"Score\" TextLabel.text\n"
      "print field \"Score\" TestCounter.label\n"
      "set field \"Cart\" Rigidbody.drag 2.5\n"
      "assert field \"Cart\" Rigidbody.drag == 2.5\n"
      "assert field \"Cart\" Rigidbody.is_kinematic true\n"
      "assert field \"Gate\" BoxCollider.size (2, 2, 2)\n"
      "assert field \"Score\" TextLabel.text == \"Count: 0\"\n"
      "set field \"Score\" TextLabel.text \"Ready\"\n"
      "assert label \"Score\" == Ready\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
  EXPECT_TRUE(has_line(p.out, "field \"Score\" TextLabel.text = \"Count: 0\"")) << p.out;
  EXPECT_TRUE(has_line(p.out, "field \"Score\" TestCounter.label = \"Score\"")) << p.out;
}

TEST(ScenarioObjects, LoadsByIndexAndByName) {
  // Loading replaces the scene: "Marker" exists after `load 1` and is missing once "Bench" is
  // loaded by name.
  Played p = play(
      "load 1\nprint scene\nassert exists \"Marker\"\nload \"Bench\"\nassert scene == Bench\n"
      "assert missing \"Marker\"\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
  EXPECT_TRUE(has_line(p.out, "scene = \"Other\" (build index 1)")) << p.out;
}

// ---- moving through the physics ------------------------------------------------------------

TEST(ScenarioMove, MovingThroughATriggerFiresItsEnterAndExit) {
  // The way is spread over one second, 60 frames, so the cart is inside the trigger during some of
  // them and both events are logged. The final position is reached exactly within the tolerance.
  Played p = play(
      "load \"Bench\"\n"
      "mark\n"
      "move \"Cart\" (0, 0, 20) 1\n"
      "assert log contains \"TestTriggerLog: enter Cart\"\n"
      "assert log contains \"TestTriggerLog: exit Cart\"\n"
      "assert position \"Cart\" (0, 0, 20)\n"
      "assert frame == 60\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
}

TEST(ScenarioMove, PlacingAcrossATriggerSkipsItWhereMovingDoesNot) {
  // Same start and end as the move, but in a single jump, so no frame finds the cart inside the
  // trigger. The five frames afterwards give a late event the chance to show up before the log is
  // checked.
  Played p = play("load \"Bench\"\nmark\nplace \"Cart\" (0, 0, 20)\nframe 5\nassert log lacks \"TestTriggerLog\"\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
}

TEST(ScenarioMove, AnObjectDestroyedOnTheWayEndsTheMoveAndTheRunGoesOn) {
  // The pickup removes its object on contact, so the move has nothing left to carry and ends
  // before its 60 frames are over. The run goes on with a log line instead of failing. The extra
  // backslashes are there because the searched text contains quotes inside a quoted string.
  Played p = play(
      "load \"Bench\"\n"
      "move \"Coin\" (0, 0, 10) 1\n"
      "assert missing \"Coin\"\n"
      "assert log contains \"TestPickup: taken\"\n"
      "assert log contains \"scenario: \\\"Coin\\\" was destroyed while moving\"\n"
      "assert frame < 60\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
}

// ---- time ----------------------------------------------------------------------------------

struct WaitCase {
  // Kept as text because both values are pasted into the scenario as written, which also tests
  // fractions such as 1/60.
  const char* frametime;
  const char* seconds;
  int frames;
};

void PrintTo(const WaitCase& w, std::ostream* os) { *os << w.frametime << " for " << w.seconds; }

class ScenarioWait : public testing::TestWithParam<WaitCase> {};

// A time that is not a whole number of frames is rounded up: 0.11 s at 0.02 s a frame is 5.5 and
// takes 6. A wait of 0 runs no frame at all.
TEST_P(ScenarioWait, RunsWholeFramesForTheTime) {
  const WaitCase& c = GetParam();
  Played p = play(std::string("frametime ") + c.frametime + "\nwait " + c.seconds +
                  "\nassert frame == " + std::to_string(c.frames) + "\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
}

INSTANTIATE_TEST_SUITE_P(Frames, ScenarioWait,
                         testing::Values(WaitCase{"1/60", "1", 60}, WaitCase{"1/60", "0.5", 30},
                                         WaitCase{"0.02", "0.1", 5},  // 0.1 / 0.02f is a hair over 5
                                         WaitCase{"0.02", "0.11", 6}, WaitCase{"1/30", "2", 60},
                                         WaitCase{"1/60", "0", 0}));

TEST(ScenarioTime, TimeScaleHoldsScaledTimeButNotWaits) {
  // Waits count unscaled time. After one second at full speed, two seconds at scale 0 still run
  // 120 frames, which gives frame 180 and unscaled 3 while the scaled time stays at 1. One more
  // second at half speed brings it to 1.5.
  Played p = play(
      "wait 1\n"
      "timescale 0\n"
      "wait 2\n"
      "print time\n"
      "assert time == 1\n"
      "assert timescale == 0\n"
      "timescale 0.5\n"
      "wait 1\n"
      "assert time == 1.5\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
  EXPECT_TRUE(has_line(p.out, "time = 1 (unscaled 3, timescale 0, frame 180)")) << p.out;
}

// ---- game state and preferences ------------------------------------------------------------

TEST(ScenarioState, SetPrintAndCompareTheGameState) {
  // Whole numbers may be compared with fractions, as in < 4.5. The value 0.25 has an exact binary
  // form, so testing it with == is reliable. An object slot can be printed and compared with null,
  // although setting it is refused.
  Played p = play(
      "set GameManager.i_CurrentLevel 4\n"
      "set GameManager.b_IsGameOver true\n"
      "set GameManager.health 0.25\n"
      "print state GameManager.i_CurrentLevel\n"
      "print state GameManager.health\n"
      "print state GameManager.go_Level1\n"
      "assert state GameManager.i_CurrentLevel == 4\n"
      "assert state GameManager.i_CurrentLevel >= 4\n"
      "assert state GameManager.i_CurrentLevel != 3\n"
      "assert state GameManager.i_CurrentLevel < 4.5\n"
      "assert state GameManager.b_IsGameOver true\n"
      "assert state GameManager.b_IsGameOver != false\n"
      "assert state GameManager.health == 0.25\n"
      "assert state GameManager.health > 0.2\n"
      "assert state GameManager.go_Level1 == null\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
  // The printed line has no leading word "state", unlike labels and fields, whose lines begin with
  // their kind.
  EXPECT_TRUE(has_line(p.out, "GameManager.i_CurrentLevel = 4"));
  EXPECT_TRUE(has_line(p.out, "GameManager.health = 0.25"));
  EXPECT_TRUE(has_line(p.out, "GameManager.go_Level1 = null"));
}

TEST(ScenarioState, EachRunStartsFromAFreshGameState) {
  // The first run must pass, or the second would prove nothing: if the 6 had never been set,
  // finding 1 could not show a reset.
  ASSERT_EQ(play("set GameManager.i_CurrentLevel 6\n").status(), kPassed);
  EXPECT_EQ(play("assert state GameManager.i_CurrentLevel == 1\n").status(), kPassed);
}

TEST(ScenarioPrefs, SetReadDeleteAndClear) {
  // Covers three different answers to a read: the value, "(not an int)" when the key holds another
  // type, and "missing" when it is absent. Printing the last two does not fail the run, whereas
  // asserting on them does. After `pref clear` even the untouched volume is gone.
  Played p = play(
      "pref set int coins 12\n"
      "pref set float volume 0.75\n"
      "pref set string \"player name\" \"Ann Lee\"\n"
      "print pref int coins\n"
      "print pref float volume\n"
      "print pref string \"player name\"\n"
      "print pref int volume\n"
      "assert pref int coins == 12\n"
      "assert pref float volume < 1\n"
      "assert pref string \"player name\" == \"Ann Lee\"\n"
      "pref delete coins\n"
      "assert pref missing coins\n"
      "assert pref has volume\n"
      "pref clear\n"
      "assert pref missing volume\n"
      "print pref int coins\n");
  EXPECT_EQ(p.status(), kPassed) << p.out;
  EXPECT_EQ(p.out,
            "pref int coins = 12\n"
            "pref float volume = 0.75\n"
            "pref string \"player name\" = \"Ann Lee\"\n"
            "pref int volume = (not an int)\n"
            "pref int coins = missing\n"
            "scenario t.scn: 16 commands, 6 assertions passed\n");
}

TEST(ScenarioPrefs, AFileStoreKeepsValuesForTheNextRun) {
  std::string path = temp_path("scenario-prefs.dat");
  // A store left by an interrupted run would already hold the value and hide a failing save.
  std::filesystem::remove(path);
  app::ScenarioOptions o = bench_options();
  o.prefs_path = path;
  // No frame runs, so only the save at the end of the run can keep the value.
  ASSERT_EQ(play("pref set int unlocked 3\n", o).status(), kPassed);
  EXPECT_EQ(play("assert pref int unlocked == 3\n", o).status(), kPassed);
  // The third run gets no path. It must not see the value just stored in the file.
  EXPECT_EQ(play("assert pref missing unlocked\n").status(), kPassed);  // memory by default
  std::filesystem::remove(path);
}

// The last save is the run's own result: one that fails (a store made read-only) fails the
// run, and a run that changed nothing writes nothing, so it has nothing to fail.
TEST(ScenarioPrefs, AFailedLastSaveFailsTheRunAndAnUnchangedStoreIsNotWritten) {
  std::string path = temp_path("scenario-readonly.dat");
  std::filesystem::remove(path);
  app::ScenarioOptions o = bench_options();
  o.prefs_path = path;
  ASSERT_EQ(play("pref set int unlocked 3\n", o).status(), kPassed);
  // Done after the first run, which has to create the store. From here on the file can be read but
  // not replaced by a save.
  std::filesystem::permissions(path, std::filesystem::perms(0444));
  Played unchanged = play("assert pref int unlocked == 3\n", o);
  EXPECT_EQ(unchanged.status(), kPassed) << unchanged.out;
  // The summary comes last, so nothing about saving was reported after it. With a count of one it
  // uses the singular for both words.
  EXPECT_EQ(lines_of(unchanged.out).back(), "scenario t.scn: 1 command, 1 assertion passed");
  Played changed = play("pref set int unlocked 4\n", o);
  // The command itself succeeded, so the failure can only come from the save at the end. Its
  // message names the file without a line number because no single line caused it.
  EXPECT_EQ(changed.status(), kFailed) << changed.out;
  EXPECT_TRUE(has_line(changed.out, "t.scn: the last save of the preferences failed (" + path + ")"))
      << changed.out;
  EXPECT_EQ(play("assert pref int unlocked == 3\n", o).status(), kPassed) << "the store is as it was";
  std::filesystem::permissions(path, std::filesystem::perms(0644));
  std::filesystem::remove(path);
}

// ---- the executable ------------------------------------------------------------------------

// The runner keeps a tail of the log: a long run's memory stays flat, the error count covers
// the whole run, and a check on lines no longer kept fails rather than passing on what is left.
TEST(ScenarioLog, TheLogKeepsATailAndSaysWhenTheMarkIsFurtherBack) {
  // Plays the game's own scenes instead of the bench. Quiet drops the log lines from the
  // transcript, but they are still recorded for the log assertions.
  app::ScenarioOptions o;
  o.scenes_dir = kSource + "/scenes";
  o.quiet = true;
  const std::string start = "load \"Gameplay\"\nframe\npress \"MissionOk\"\nmark\n";
  // The first two marks end up far back, but each new mark replaces the one before. The last lies
  // ten frames before the check, well inside the kept tail, and the count of 10 means one matching
  // line per frame.
  Played near = play(start + "frame 100\nmark\nframe 120000\nmark\nframe 10\n"
                             "assert log count \"999\" == 10\nassert log errors == 0\n", o);
  EXPECT_EQ(near.status(), kPassed) << near.out;
  Played far = play(start + "frame 120000\nassert log errors == 0\nassert log count \"999\" > 0\n", o);
  EXPECT_EQ(far.status(), kFailed);
  // How many lines back depends on what the game logs; the rest of the line does not.
  bool said = false;
  for (const std::string& l : lines_of(far.out)) {
    // Collects over the loop: one matching line is enough, wherever it stands in the transcript.
    said |= l.starts_with("t.scn:7: assert log count \"999\" > 0: the mark is ") &&
            l.ends_with(" log lines back, further than the runner keeps (at least the last 50000); "
                        "set a mark nearer");
  }
  EXPECT_TRUE(said) << far.out;
}

// The monkey stops at the first fault, names the seed and the event, and lists the events
// carried out: the same seed and count replay it exactly, a count one shorter holds, and the
// listed lines fail as a plain scenario the same way.
TEST(ScenarioMonkey, AFaultStopsTheRunAndItsShortestPrefixReplaysIt) {
  // Seed 5 with up to 400 events. This has to run into the fault, so changes to the bench scenes
  // or to how events are chosen can call for another seed or a larger count.
  Played first = play("monkey 5 400\n");
  ASSERT_EQ(first.status(), kFailed) << first.out;
  const std::vector<std::string> lines = lines_of(first.out);
  std::size_t at = 0;
  long long event = 0;
  for (; at < lines.size(); ++at) {
    const std::string head = "t.scn:1: monkey 5 400: monkey 5: event ";
    if (lines[at].starts_with(head)) {
      // The number follows the prefix directly, and stoll stops at the colon after it.
      event = std::stoll(lines[at].substr(head.size()));
      // The frame of the error is not known in advance, so the text between the brackets is taken
      // from the line itself; what is checked is the wording around it.
      EXPECT_TRUE(lines[at].ends_with(": an error line: [" + lines[at].substr(lines[at].find('[') + 1,
                                      lines[at].find(']') - lines[at].find('[') - 1) +
                                      "] TestFragile: broken")) << lines[at];
      break;
    }
  }
  // Still 0 when no line had the expected beginning, so the test ends here instead of searching on
  // from a wrong place.
  ASSERT_GT(event, 0) << first.out;
  ASSERT_LT(at + 1, lines.size());
  EXPECT_EQ(lines[at + 1], "the shortest prefix that fails: monkey 5 " + std::to_string(event) + ", that is:");
  std::string replay;
  // The listed events are the lines indented by two spaces. Without the indent they form a
  // scenario that can be played as it is.
  for (std::size_t k = at + 2; k < lines.size() && lines[k].starts_with("  "); ++k) {
    replay += lines[k].substr(2) + "\n";
  }

  Played again = play("monkey 5 " + std::to_string(event) + "\n");
  EXPECT_EQ(again.status(), kFailed);
  // The search goes on behind the inserted text, so a replacement is never searched again.
  auto rename = [](std::string text, const std::string& from, const std::string& to) {
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
      text.replace(p, from.size(), to);
    }
    return text;
  };
  // The two transcripts may differ only in the event count that the command line repeats, so that
  // is evened out before comparing.
  EXPECT_EQ(again.out, rename(first.out, "monkey 5 400:", "monkey 5 " + std::to_string(event) + ":"));
  // One event fewer must pass; this is what makes the reported prefix the shortest for the seed.
  Played shorter = play("monkey 5 " + std::to_string(event - 1) + "\n");
  EXPECT_EQ(shorter.status(), kPassed) << shorter.out;

  // The monkey itself stops at an error line. In the plain scenario the added assertion does that
  // job and turns the logged error into a failure.
  Played plain = play(replay + "assert log errors == 0\n");
  EXPECT_EQ(plain.status(), kFailed);
  EXPECT_TRUE(plain.out.find("TestFragile: broken") != std::string::npos) << plain.out;
}

// A scene the game loads at the end of a frame has not run a frame (its components have not
// started): like after a load command, no finger reaches its buttons until the next frame.
TEST(ScenarioButtons, ASceneLoadedAtTheEndOfAFrameIsNotOnScreenUntilTheNext) {
  app::ScenarioOptions o;
  o.scenes_dir = kSource + "/scenes";
  o.quiet = true;
  const std::string to_levels =
      "load 0\nframe\npress \"ConsentAccept\"\nframe\npress \"PolicyAccept\"\nwait 1.3\n"
      "press \"BtnPlay\"\nframe\nassert scene == \"LevelsSelection\"\n";
  Played early = play(to_levels + "press \"NameBg\"\n", o);
  EXPECT_EQ(early.status(), kFailed);
  EXPECT_TRUE(has_line(early.out, "t.scn:10: press \"NameBg\": \"NameBg\" is not on screen yet: no frame "
                                  "has been drawn since the load (a frame first, or press direct)"))
      << early.out;
  // One more frame is the only difference, and the same press now goes through.
  Played later = play(to_levels + "frame\npress \"NameBg\"\nassert log errors == 0\n", o);
  EXPECT_EQ(later.status(), kPassed) << later.out;
}

TEST(ScenarioExecutable, PlaysTheDemoWithoutAScenario) {
  Exec e = run_runner("--scenes " + kSource + "/scenes --prefs-memory");
  EXPECT_EQ(e.status, 0) << e.out;
  EXPECT_NE(e.out.find("scene = \"Gameplay\" (build index 2)\n"), std::string::npos) << e.out;
  // The leading newline makes sure that the summary starts a line of its own. It names the demo
  // file, although none was given on the command line.
  EXPECT_NE(e.out.find("\nscenario scenarios/demo.scn: "), std::string::npos) << e.out;
}

TEST(ScenarioExecutable, ExitStatusTellsPassedFailedAndMalformed) {
  const std::string scenes = "--scenes " + kSource + "/scenes ";
  std::string failing = temp_path("failing.scn");
  std::string malformed = temp_path("malformed.scn");
  // After one frame the counter is 1, so this file is well formed and fails when run; the second
  // file cannot be parsed. They stand for exit codes 1 and 2.
  write_file(failing, "frame\nassert frame == 2\n");
  write_file(malformed, "frame twice\n");
  EXPECT_EQ(run_runner(scenes + failing).status, 1);
  EXPECT_EQ(run_runner(scenes + malformed).status, 2);
  // Values outside 1/1000 to 1/3: zero, two that are zero or nearly so as a float, one just below
  // the lower bound and one above the upper.
  for (const char* bad : {"0", "1e-300", "1e-45", "1/1001", "1/2"}) {
    EXPECT_EQ(run_runner(scenes + "--frame-time " + bad + " " + failing).status, 2) << bad;
  }
  // Status 1 is the good answer here: the option was accepted and the scenario got as far as its
  // own failing assertion, while a refused option gives 2.
  EXPECT_EQ(run_runner(scenes + "--frame-time 1/1000 " + failing).status, 1) << "the bound itself";
  EXPECT_EQ(run_runner(scenes + "--bogus " + failing).status, 2);
  // The two options contradict each other, so giving both is refused like an unknown option.
  EXPECT_EQ(run_runner(scenes + "--prefs x.dat --prefs-memory " + failing).status, 2);
  Exec fast = run_runner(scenes + "--frame-time 1/30 --quiet " + failing);
  EXPECT_EQ(fast.status, 1);
  // With quiet, a failed run writes nothing but the failure, and the file is named by the path
  // given on the command line.
  EXPECT_EQ(fast.out, failing + ":2: assertion failed: frame == 2, got 1\n");
}

TEST(ScenarioExecutable, StatsSayHowFastTheRunWent) {
  const std::string passing = temp_path("passing.scn");
  write_file(passing, "load \"Gameplay\"\nwait 2\n");
  // The stats go to stderr, so the transcript on stdout stays the same with or without them.
  const std::string cmd = std::string(FARMCART_RUNNER) + " --scenes " + kSource +
                          "/scenes --quiet --stats " + passing + " 2>&1 >/dev/null";
  // The order of the redirections in the command matters: stderr is joined to the pipe first and
  // only then is stdout thrown away. The other way round both would be lost.
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buf[512] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, pipe);
  EXPECT_EQ(pclose(pipe), 0);
  const std::string err(buf, n);
  long long frames = 0;
  double game = 0, wall = 0, ratio = 0;
  // sscanf returns how many values it filled, so 4 means that the line has the expected form up to
  // its last number.
  ASSERT_EQ(std::sscanf(err.c_str(), "stats: %lld frames, %lf s of game, %lf s wall, %lfx real time",
                        &frames, &game, &wall, &ratio), 4) << err;
  EXPECT_EQ(frames, 120);
  // The game time comes close to 2 s for 120 frames; the margin is a little more than one frame.
  // The wall time and the ratio depend on the machine and are only required to be positive.
  EXPECT_NEAR(game, 2.0, 0.02);
  EXPECT_GT(wall, 0);
  EXPECT_GT(ratio, 0);
}

// ---- the documentation ---------------------------------------------------------------------

TEST(ScenarioDocs, TheFirstExamplePrintsWhatTheDocsShow) {
  // A line holding only a comment does not count as a command, so six lines of text give five
  // commands. The example is written out here and not read from the documentation, so a change to
  // either has to be made in both.
  Played p = play(
      "# ok.scn\n"
      "load \"Bench\"               # by name, as in build.txt; `load 0` would do as well\n"
      "frame                      # one frame, so every start() has run\n"
      "press \"OK\"                 # tap the button on the active object \"OK\"\n"
      "assert label \"Score\" == \"Count: 1\"\n"
      "print label \"Score\"\n",
      bench_options(), "ok.scn");
  EXPECT_EQ(p.out,
            "[1] TestCounter: 1\n"
            "label \"Score\" = \"Count: 1\"\n"
            "scenario ok.scn: 5 commands, 1 assertion passed\n");
}

TEST(ScenarioDocs, EveryCommandIsDocumented) {
  std::ifstream in(kSource + "/docs/scenarios.md");
  std::stringstream doc;
  doc << in.rdbuf();
  // Without this check an unreadable file would show up as a long list of undocumented commands.
  ASSERT_FALSE(doc.str().empty()) << "docs/scenarios.md is missing";
  for (const app::ScenarioCommandInfo& c : app::scenario_commands()) {
    // Each command has a heading of its own: "### `print state NAME`".
    std::string heading = "### `" + c.name + (c.usage.empty() ? "" : " " + c.usage) + "`";
    // Does not stop at the first gap, so one run names all the headings that are missing. The
    // heading has to match the command's name and usage text exactly.
    EXPECT_NE(doc.str().find(heading), std::string::npos) << "not documented: " << heading;
  }
}

}  // namespace
