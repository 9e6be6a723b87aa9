// Scene files: refusals and their messages, every field type from text to component and
// back, references, hidden and persistent objects, refused loads, awake order, the build
// list and the game's set-up.

#include "platform/scene_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/game_setup.hpp"
#include "platform/button.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/text_label.hpp"

namespace {

using engine::Binding;
using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

// The names files use for these values come from the kCues table in Gadget::describe, not from the
// enumerators, so a new value needs an entry there before a scene can name it.
enum class Cue { Click, Hover, Ping };

// Target for component references. The id exists so that a test can tell which Part a reference
// resolved to when an object, or a list, holds several.
class Part : public engine::Component {
 public:
  int id = 0;
  static void describe(engine::Fields<Part>& f) { f.field("id", &Part::id); }
};

// Has no describe of its own: the name lookup finds Part::describe, so id can be set on it too. It
// also stands for a derived class wherever a field asks for a Part.
class SpecialPart : public Part {};

// Unlike SpecialPart it adds a field, so its own describe hides Part's and has to bring the base
// fields in.
class ExtraPart : public Part {
 public:
  int extra = 0;
  static void describe(engine::Fields<ExtraPart>& f) {
    // The inherit call comes first, which puts id ahead of extra in the field list. Without it a
    // scene could not set id on an ExtraPart.
    f.inherit(&Part::describe).field("extra", &ExtraPart::extra);
  }
};

// Carries one field of each kind the tests read from text, first as single values and then as
// lists. A new member reaches scene files only once describe lists it too.
class Gadget : public engine::Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vec2 v2{};
  Vec3 v3{};
  Color tint{};
  Quat turn{};
  // References are plain pointers that a scene fills in by object name. Null is a legal value and
  // the default.
  GameObject* target = nullptr;
  Part* part = nullptr;
  Binding action;
  Cue cue = Cue::Click;
  std::vector<bool> flags;
  std::vector<int> counts;
  std::vector<float> speeds;
  std::vector<std::string> labels;
  std::vector<Vec2> v2s;
  std::vector<Vec3> v3s;
  std::vector<Color> tints;
  std::vector<Quat> turns;
  std::vector<GameObject*> targets;
  std::vector<Part*> parts;
  std::vector<Binding> actions;
  std::vector<Cue> cues;
  // Left out of describe, so no scene text can set it. It starts at -1 because a call without an
  // argument passes 0, and the two cases must stay distinct.
  int picked = -1;

  // Takes an int, while poke takes nothing. The pair covers bindings with an argument that fits,
  // with none, and with one the operation refuses.
  void pick(int n) { picked = n; }
  void poke() { ++count; }
  engine::OperationTable operations() const override {
    // Static storage lets the array outlive the call, however the returned table refers to it.
    // Only the operations listed here can be called by name from a binding.
    static constexpr engine::Operation ops[] = {ENGINE_OP(Gadget, pick), ENGINE_OP(Gadget, poke)};
    return ops;
  }

  static void describe(engine::Fields<Gadget>& f) {
    // Static, so the list and the pairs behind it last beyond this call. The order matters as
    // well: the refusal for an unknown name lists the choices as Click, Hover, Ping.
    static const std::initializer_list<std::pair<std::string_view, Cue>> kCues = {
        {"Click", Cue::Click}, {"Hover", Cue::Hover}, {"Ping", Cue::Ping}};
    // These strings are the names scene files and the get and set calls use. The single cue and
    // the list of cues share one name table, so both accept the same words.
    f.field("flag", &Gadget::flag)
        .field("count", &Gadget::count)
        .field("speed", &Gadget::speed)
        .field("label", &Gadget::label)
        .field("v2", &Gadget::v2)
        .field("v3", &Gadget::v3)
        .field("tint", &Gadget::tint)
        .field("turn", &Gadget::turn)
        .field("target", &Gadget::target)
        .field("part", &Gadget::part)
        .field("action", &Gadget::action)
        .enumeration("cue", &Gadget::cue, kCues)
        .field("flags", &Gadget::flags)
        .field("counts", &Gadget::counts)
        .field("speeds", &Gadget::speeds)
        .field("labels", &Gadget::labels)
        .field("v2s", &Gadget::v2s)
        .field("v3s", &Gadget::v3s)
        .field("tints", &Gadget::tints)
        .field("turns", &Gadget::turns)
        .field("targets", &Gadget::targets)
        .field("parts", &Gadget::parts)
        .field("actions", &Gadget::actions)
        .enumeration("cues", &Gadget::cues, kCues);
  }
};

// Records what it sees when it wakes: its note and the name of the object it points at.
std::vector<std::string> g_awake;

// Appends one line to g_awake per awake call, so the list shows which objects woke, in what order,
// and whether their fields were already filled in at that moment.
class Probe : public engine::Component {
 public:
  std::string note;
  GameObject* other = nullptr;
  static void describe(engine::Fields<Probe>& f) {
    f.field("note", &Probe::note).field("other", &Probe::other);
  }
  void awake() override {
    // Gives object:note:other, for example "Shown:shown:Inner", with "null" in the last place when
    // nothing is referenced. Reading other's name here also shows that the reference is set before
    // awake runs.
    g_awake.push_back(game_object().name() + ":" + note + ":" + (other ? other->name() : "null"));
  }
};

// A folder of its own for each instance, removed with everything in it when the instance goes.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the trailing X characters in place, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/farmcart-scenes-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
  }
  ~TempDir() {
    // With an error_code, remove_all reports a failed removal there instead of throwing out of the
    // destructor. The result is ignored, as a leftover folder should not fail a test.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would hold the same path, and the first of the two to be destroyed would delete the
  // folder under the other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string write(const std::string& name, const std::string& text) const {
    std::string p = path_ + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned. Truncation lets a test write the same name
    // again to change a scene.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class SceneFileTest : public ::testing::Test {
 protected:
  // The platform's components, such as Button, go in first, then the test classes under the names
  // the scene texts use. g_awake is a global, so it is emptied here to keep one test's lines out
  // of the next.
  SceneFileTest() {
    engine::register_platform_components(registry);
    registry.add<Part>("Part");
    registry.add<SpecialPart>("SpecialPart");
    registry.add<ExtraPart>("ExtraPart");
    registry.add<Gadget>("Gadget");
    registry.add<Probe>("Probe");
    g_awake.clear();
  }

  std::optional<engine::ParsedScene> parse(std::string_view text) {
    // Clears the last message first, so a refusal that set none cannot pass on an old one. The
    // name "test.scene" is what the expected messages start with.
    error.clear();
    return engine::parse_scene(text, "test.scene", registry, error);
  }
  /// Parses and builds `text` into the engine's active scene, as a load would.
  void build(std::string_view text) {
    auto scene = parse(text);
    // An ASSERT leaves only this function, not the test that called it. After a failed parse the
    // caller carries on with nothing built.
    ASSERT_TRUE(scene) << error;
    scene->build(game);
  }
  // Returns the component on the first object of that name, hidden ones included. It throws rather
  // than asserts because ASSERT macros need a function returning void, and there is no reference
  // to hand back when the object or component is missing.
  template <class T>
  T& component_on(std::string_view object) {
    GameObject* o = game.objects_named(object).empty() ? nullptr : game.objects_named(object)[0];
    if (!o) throw std::runtime_error("no object " + std::string(object));
    T* c = o->get_component<T>();
    if (!c) throw std::runtime_error("no component on " + std::string(object));
    return *c;
  }
  /// A build list of scene files written into a temp folder, loaded with the file preparer.
  void use_files(const std::vector<std::pair<std::string, std::string>>& scenes) {
    std::vector<engine::SceneBuildEntry> list;
    // Each file is named after its scene, and the order given becomes the build index: with A and
    // B passed in, B has index 1. The name in the list is separate from the one inside the file,
    // which lets a test make them disagree.
    for (const auto& [name, text] : scenes) list.push_back({name, files.write(name + ".scene", text)});
    game.set_build_list(std::move(list));
    game.set_scene_preparer(engine::make_scene_preparer(registry));
  }

  engine::ComponentRegistry registry;  // before the engine: it owns the components' class names
  Engine game{engine::EngineConfig{}, std::make_unique<engine::Prefs>(engine::Prefs::MemoryOnly{})};
  TempDir files;
  std::string error;
};

// ---- refusals ------------------------------------------------------------------------------

struct Refusal {
  const char* what;
  const char* text;
  int line;
  std::vector<std::string> fragments;  // each must appear in the message
};

// The object B has no components, which the cases rely on: it can be a valid parent, and it is an
// existing object that a Part reference must still refuse. Changing the number of lines here
// shifts every expected line below.
constexpr const char* kHeader = "scene \"T\"\nobject \"B\"\n";  // lines 1-2

const Refusal kRefusals[] = {
    {"unknown class", "object \"A\"\n  component Gadgett\n", 4,
     {"object \"A\"", "unknown component class \"Gadgett\"", "did you mean Gadget?"}},
    {"unknown field", "object \"A\"\n  component Gadget\n    counnt = 1\n", 5,
     {"object \"A\", component Gadget, field \"counnt\"", "unknown field", "did you mean count?"}},
    {"bool from number", "object \"A\"\n  component Gadget\n    flag = 1\n", 5,
     {"field \"flag\"", "expected true or false, got 1"}},
    {"enabled from word", "object \"A\"\n  component Gadget\n    enabled = yes\n", 5,
     {"field \"enabled\"", "expected true or false, got yes"}},
    {"int with a fraction", "object \"A\"\n  component Gadget\n    count = 1.5\n", 5,
     {"field \"count\"", "expected a whole number, got 1.5"}},
    {"int out of range", "object \"A\"\n  component Gadget\n    count = 3000000000\n", 5,
     {"field \"count\"", "3000000000 is out of range for an int"}},
    {"float out of range", "object \"A\"\n  component Gadget\n    speed = 1e39\n", 5,
     {"field \"speed\"", "1e39 is out of range for a float"}},
    {"text from tuple", "object \"A\"\n  component Gadget\n    label = (1, 2)\n", 5,
     {"field \"label\"", "expected text in quotes, got a tuple of 2 values"}},
    {"vec3 arity", "object \"A\"\n  component Gadget\n    v3 = (1, 2)\n", 5,
     {"field \"v3\"", "expected (x, y, z), got 2 values"}},
    {"colour arity", "object \"A\"\n  component Gadget\n    tint = (1, 0, 0, 1, 1)\n", 5,
     {"field \"tint\"", "expected (r, g, b) or (r, g, b, a), got 5 values"}},
    {"colour above 1", "object \"A\"\n  component Gadget\n    tint = (1, 2, 0)\n", 5,
     {"field \"tint\"", "value 2: 2 is outside 0 to 1"}},
    {"negative alpha", "object \"A\"\n  component Gadget\n    tints = [(1, 1, 1, -0.5)]\n", 5,
     {"field \"tints\"", "item 1: in (r, g, b) or (r, g, b, a), value 4: -0.5 is outside 0 to 1"}},
    {"text inside a vec2", "object \"A\"\n  component Gadget\n    v2 = (1, \"a\")\n", 5,
     {"field \"v2\"", "value 2: expected a number, got \"a\""}},
    {"dangling object", "object \"A\"\n  component Gadget\n    target = \"Nobody\"\n", 5,
     {"field \"target\"", "no object \"Nobody\" in this scene file"}},
    {"object without the component", "object \"A\"\n  component Gadget\n    part = \"B\"\n", 5,
     {"field \"part\"", "object \"B\" has no Part"}},
    {"dangling binding object", "object \"A\"\n  component Button\n    on_click = [\"ok\", (\"Nobody\", \"go\")]\n",
     5, {"component Button, field \"on_click\"", "item 2: binding object: no object \"Nobody\""}},
    {"binding argument not a whole number",
     "object \"A\"\n  component Button\n    on_click = [(null, \"go\", 1.5)]\n", 5,
     {"field \"on_click\"", "item 1: binding argument: expected a whole number, got 1.5"}},
    {"unknown enum name", "object \"A\"\n  component Gadget\n    cue = Clack\n", 5,
     {"field \"cue\"", "expected one of Click, Hover, Ping, got Clack"}},
    {"bad list item", "object \"A\"\n  component Gadget\n    counts = [1, x]\n", 5,
     {"field \"counts\"", "item 2: expected a whole number, got x"}},
    {"duplicate field", "object \"A\"\n  component Gadget\n    count = 1\n    count = 2\n", 6,
     {"field \"count\"", "set twice (first on line 5)"}},
    {"object property after a component", "object \"A\"\n  component Gadget\n  tag = \"X\"\n", 5,
     {"object \"A\", component Gadget, field \"tag\"", "object property after a component"}},
    {"duplicate object property", "object \"A\"\n  tag = \"X\"\n  tag = \"Y\"\n", 5,
     {"object \"A\", property \"tag\"", "set twice (first on line 4)"}},
    {"unknown object property", "object \"A\"\n  postion = (0, 0, 0)\n", 4,
     {"property \"postion\"", "unknown object property", "did you mean position?"}},
    {"parent declared later", "object \"A\"\n  parent = \"C\"\nobject \"C\"\n", 4,
     {"object \"A\", property \"parent\"", "\"C\" is declared after this object"}},
    {"parent missing", "object \"A\"\n  parent = \"B/Ghost\"\n", 4,
     {"property \"parent\"", "no object \"B/Ghost\" declared before this one"}},
    {"persistent child", "object \"A\"\n  parent = \"B\"\n  persistent = true\n", 5,
     {"property \"persistent\"", "only root objects can be persistent"}},
    {"missing equals", "object \"A\"\n  component Gadget\n    count 5\n", 5,
     {"component Gadget", "expected '=' after \"count\", got 5"}},
    {"trailing value", "object \"A\"\n  component Gadget\n    count = 1 2\n", 5,
     {"field \"count\"", "expected the end of the line, got 2"}},
    {"bad number", "object \"A\"\n  component Gadget\n    count = 12abc\n", 5,
     {"field \"count\"", "bad number 12abc"}},
    {"unterminated text", "object \"A\"\n  component Gadget\n    label = \"open\n", 5,
     {"field \"label\"", "missing its closing quote"}},
    {"unknown escape", "object \"A\"\n  component Gadget\n    label = \"a\\qb\"\n", 5,
     {"field \"label\"", "unknown escape \\q"}},
    {"surrogate escape", "object \"A\"\n  component Gadget\n    label = \"\\uD800\"\n", 5,
     {"field \"label\"", "half of a surrogate pair"}},
    {"unclosed bracket", "object \"A\"\n  component Gadget\n    counts = [1, 2,\n", 6,
     {"field \"counts\"", "a bracket is not closed before the end of the file"}},
    {"missing comma", "object \"A\"\n  component Gadget\n    v3 = (1 2 3)\n", 5,
     {"field \"v3\"", "expected ',' or ')', got 2"}},
    {"stray character", "object \"A\"\n  component Gadget\n    label = %x\n", 5,
     {"field \"label\"", "unexpected character '%'"}},
    {"object without a name", "object \"\"\n", 3, {"an object needs a name"}},
    // Transforms past the bounds overflow a drawing's or a shape's numbers.
    {"huge scale", "object \"A\"\n  scale = (1e30, 1, 1e30)\n", 4,
     {"object \"A\", property \"scale\"", "each value must be from -10000 to 10000"}},
    {"far position", "object \"A\"\n  position = (0, -200000, 0)\n", 4,
     {"property \"position\"", "each value must be from -100000 to 100000"}},
    {"wild rotation", "object \"A\"\n  rotation = (0, 1e20, 0)\n", 4,
     {"property \"rotation\"", "each value must be from -100000 to 100000"}},
    {"scales that multiply past the bound",
     "object \"A\"\n  scale = (1000, 1, 1)\nobject \"C\"\n  parent = \"A\"\n  scale = (1, 1, 20)\n", 7,
     {"object \"C\", property \"scale\"", "the scale times its parents' scales is over 10000"}},
};

TEST_F(SceneFileTest, RefusalsNameTheFileLineObjectFieldAndProblem) {
  for (const Refusal& r : kRefusals) {
    // Names the case in any failure inside the loop, since all of them share the same few checks.
    SCOPED_TRACE(r.what);
    std::string text = std::string(kHeader) + r.text;
    EXPECT_FALSE(parse(text));
    std::string at = "test.scene:" + std::to_string(r.line) + ": ";
    // Searching backwards from position 0 can match only at position 0, so this is a test for a
    // prefix. The other tests use the same form.
    EXPECT_EQ(error.rfind(at, 0), 0u) << error;
    // The fragments may stand anywhere in the message, so wording between them can change without
    // touching the table.
    for (const std::string& f : r.fragments) EXPECT_NE(error.find(f), std::string::npos) << error;
  }
}

TEST_F(SceneFileTest, RefusalsOutsideObjects) {
  const std::pair<const char*, const char*> cases[] = {
      {"object \"A\"\n", "test.scene:1: the file must start with scene \"Name\""},
      {"", "test.scene:1: the file must start with scene \"Name\""},
      {"scene \"T\"\nscene \"U\"\n", "test.scene:2: a second scene line"},
      {"scene \"T\"\ntag = \"X\"\n", "test.scene:2: a property outside an object"},
      {"scene \"T\"\ncomponent Gadget\n", "test.scene:2: a component must follow an object line"},
      {"scene \"T\"\n= 3\n", "test.scene:2: expected scene, object, component or NAME = VALUE, got '='"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse(text));
    EXPECT_EQ(error.rfind(message, 0), 0u) << error;
  }
}

// ---- every field type ----------------------------------------------------------------------

constexpr const char* kEveryField = R"(# every field type, with comments and odd spacing
scene "Round Trip"

object "Holder"
  component Part
    id = 1
object "Special"
  component SpecialPart
    id = 2
object "Rig"
  tag = "Player"
  position = (1, 2, 3)
  rotation = (0, 90, 0)
  scale = (2, 2, 2)
  component Gadget
    enabled = false
    flag = true
    count = -42
    speed = 0.25
    label = "say \"hi\"\\\n\tand \u00e9"
    v2 = (1.5, -2)
    v3 = (1, 2, 3)
    tint = (1, 0.5, 0)
    turn = (0, 90, 0)
    target = "Holder"
    part = "Special"
    action = ("Holder", "go")
    cue = Hover
    flags = [true, false, true]
    counts = [1, 2, 3]
    speeds = [0.5, 1e2]
    labels = [plain, "with space", ""]
    v2s = [(1, 2), (3, 4)]
    v3s = [(1, 2, 3)]
    tints = [(0, 0, 0, 0.5), (1, 1, 1)]
    turns = [(0, 0, 0), (90, 0, 0)]
    targets = ["Holder", null, "Rig"]
    parts = [
      "Holder",      # a multi-line list
      "Special",
    ]
    actions = ["okbtn", ("Special", "NextLevelBtnUp"), (null, "x"), ("Holder", "pick", 7)]
    cues = [Ping, Click]
)";

TEST_F(SceneFileTest, EveryFieldTypeReachesTheComponentAndReadsBack) {
  build(kEveryField);
  GameObject& rig = *game.objects_named("Rig")[0];
  EXPECT_EQ(rig.tag(), "Player");
  EXPECT_EQ(rig.local_position(), (Vec3{1, 2, 3}));
  // The rotation is compared with a tolerance because converting degrees to a rotation and back
  // rounds. Position and scale are expected to match exactly.
  EXPECT_NEAR(rig.local_euler_angles().y, 90.0f, 1e-3f);
  EXPECT_EQ(rig.local_scale(), (Vec3{2, 2, 2}));

  Gadget& g = component_on<Gadget>("Rig");
  GameObject* holder = game.objects_named("Holder")[0];
  GameObject* special = game.objects_named("Special")[0];
  EXPECT_FALSE(g.enabled());
  EXPECT_TRUE(g.flag);
  EXPECT_EQ(g.count, -42);
  EXPECT_EQ(g.speed, 0.25f);
  EXPECT_EQ(g.label, "say \"hi\"\\\n\tand \xC3\xA9");
  EXPECT_EQ(g.v2, (Vec2{1.5f, -2}));
  EXPECT_EQ(g.v3, (Vec3{1, 2, 3}));
  // The file gives three numbers, so alpha is filled in as 1. The tints list further down mixes
  // both forms.
  EXPECT_EQ(g.tint, (Color{1, 0.5f, 0, 1}));
  // Turns are written as degrees around x, y and z but kept as a quaternion, so the expected value
  // goes through the same conversion.
  Quat turn = Quat::euler({0, 90, 0});
  EXPECT_NEAR(g.turn.y, turn.y, 1e-6f);
  EXPECT_NEAR(g.turn.w, turn.w, 1e-6f);
  EXPECT_EQ(g.target, holder);
  // The field is a Part pointer, and the object holds only a SpecialPart: a derived class
  // satisfies the reference.
  EXPECT_EQ(g.part, special->get_component<SpecialPart>());
  EXPECT_EQ(g.action.target, holder);
  // Holder has no operation called "go", and the scene still builds: a binding's operation name is
  // not checked at load.
  EXPECT_EQ(g.action.operation, "go");
  EXPECT_EQ(g.cue, Cue::Hover);
  EXPECT_EQ(g.flags, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(g.counts, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(g.speeds, (std::vector<float>{0.5f, 100.0f}));
  EXPECT_EQ(g.labels, (std::vector<std::string>{"plain", "with space", ""}));
  EXPECT_EQ(g.v2s, (std::vector<Vec2>{{1, 2}, {3, 4}}));
  EXPECT_EQ(g.v3s, (std::vector<Vec3>{{1, 2, 3}}));
  EXPECT_EQ(g.tints, (std::vector<Color>{{0, 0, 0, 0.5f}, {1, 1, 1, 1}}));
  // The sizes are asserted before any indexing, since a short list would otherwise be read past
  // its end.
  ASSERT_EQ(g.turns.size(), 2u);
  EXPECT_EQ(g.targets, (std::vector<GameObject*>{holder, nullptr, &rig}));
  // The list in the file spans several lines, holds a comment and ends in a comma. Two items shows
  // that the trailing comma adds no empty third one.
  ASSERT_EQ(g.parts.size(), 2u);
  EXPECT_EQ(g.parts[0]->id, 1);
  EXPECT_EQ(g.parts[1]->id, 2);
  ASSERT_EQ(g.actions.size(), 4u);
  // A bare string in an action list is an operation name with no object, so the target stays null.
  EXPECT_EQ(g.actions[0].target, nullptr);
  EXPECT_EQ(g.actions[0].operation, "okbtn");
  EXPECT_EQ(g.actions[1].target, special);
  EXPECT_EQ(g.actions[1].operation, "NextLevelBtnUp");
  EXPECT_EQ(g.actions[2].target, nullptr);
  // A binding without a third value has no argument at all, which is different from an argument of
  // 0. The next binding gives 7.
  EXPECT_FALSE(g.actions[2].argument);
  EXPECT_EQ(g.actions[3].argument, 7);
  EXPECT_EQ(g.cues, (std::vector<Cue>{Cue::Ping, Cue::Click}));
  EXPECT_EQ(g.class_name(), "Gadget");

  // Every field reads back as text that sets the same value on another gadget.
  Gadget& copy = rig.add_component<Gadget>();
  // Walks the registry's own field list rather than a written one, so a field added to
  // Gadget::describe is covered here without further work. The enabled flag is part of that list.
  for (const auto& f : registry.find("Gadget")->fields()) {
    SCOPED_TRACE(f->name());
    std::optional<std::string> text = registry.get_field_text(g, f->name());
    ASSERT_TRUE(text);
    std::string e;
    // Text and references arrive here in quotes, as the getter writes them, while
    // SettingFieldsFromText passes them plain. The setter has to accept both.
    ASSERT_TRUE(registry.set_field_text(copy, f->name(), *text, e)) << *text << ": " << e;
    EXPECT_EQ(registry.get_field_text(copy, f->name()), text);
  }
  // Equal texts alone would also come from a getter and setter that lose the same detail, so a few
  // values are compared directly.
  EXPECT_EQ(copy.label, g.label);
  EXPECT_EQ(copy.part, g.part);
  EXPECT_EQ(copy.actions[1].target, special);
  EXPECT_EQ(copy.actions[3].argument, 7);
}

TEST_F(SceneFileTest, ButtonBindingsCarryAnIntArgument) {
  build("scene \"T\"\n"
        "object \"Rig\"\n  component Gadget\n"
        "object \"Seven\"\n  component Button\n    target = \"Rig\"\n"
        "    on_click = [(null, \"pick\", 7)]\n"
        "object \"Bare\"\n  component Button\n    on_click = [(\"Rig\", \"pick\")]\n"
        "object \"Extra\"\n  component Button\n    on_click = [(\"Rig\", \"poke\", 3)]\n");
  Gadget& g = component_on<Gadget>("Rig");
  // This binding names no object, so the call goes to the button's own target, Rig. The other two
  // buttons have no target and name Rig in the binding.
  component_on<engine::Button>("Seven").click();
  EXPECT_EQ(g.picked, 7);
  component_on<engine::Button>("Bare").click();
  EXPECT_EQ(g.picked, 0) << "called by name alone, an int operation gets 0";
  // Marks the present end of the log, so the check below cannot be met by an earlier line.
  std::size_t mark = game.log().mark();
  component_on<engine::Button>("Extra").click();
  // poke would have raised count to 1. Still 0 means the call with an unwanted argument was
  // refused outright, not made with the argument dropped.
  EXPECT_EQ(g.count, 0);
  EXPECT_TRUE(game.log().contains_since(mark, "operation \"poke\" of Gadget takes no argument"));
}

TEST_F(SceneFileTest, FieldsAsText) {
  build(kEveryField);
  Gadget& g = component_on<Gadget>("Rig");
  const std::pair<const char*, const char*> expected[] = {
      {"enabled", "false"},
      {"count", "-42"},
      {"speed", "0.25"},
      {"label", R"("say \"hi\"\\\n\tand )" "\xC3\xA9\""},
      {"tint", "(1, 0.5, 0, 1)"},
      {"turn", "(0, 90, 0)"},
      {"target", "\"Holder\""},
      {"part", "\"Special\""},
      {"action", "(\"Holder\", \"go\")"},
      {"cue", "Hover"},
      {"labels", "[\"plain\", \"with space\", \"\"]"},
      {"targets", "[\"Holder\", null, \"Rig\"]"},
      {"cues", "[Ping, Click]"},
  };
  for (const auto& [field, text] : expected) EXPECT_EQ(registry.get_field_text(g, field), text);
  // An unknown field gives an empty optional, which is distinct from a field whose text is empty.
  EXPECT_FALSE(registry.get_field_text(g, "nope"));
}

TEST_F(SceneFileTest, SettingFieldsFromText) {
  build(kEveryField);
  Gadget& g = component_on<Gadget>("Rig");
  std::string e;
  // Text and references take plain text; other fields take scene-file values.
  EXPECT_TRUE(registry.set_field_text(g, "label", "two words", e)) << e;
  EXPECT_EQ(g.label, "two words");
  EXPECT_TRUE(registry.set_field_text(g, "target", "Special", e)) << e;
  EXPECT_EQ(g.target, game.objects_named("Special")[0]);
  EXPECT_TRUE(registry.set_field_text(g, "target", "null", e)) << e;
  EXPECT_EQ(g.target, nullptr);
  // Inside brackets a value may run over a line break, as it may in a file.
  EXPECT_TRUE(registry.set_field_text(g, "v3s", "[(1, 1, 1),\n (2, 2, 2)]", e)) << e;
  EXPECT_EQ(g.v3s.size(), 2u);
  // enabled belongs to the component and not to Gadget::describe, yet it is set by name like the
  // rest.
  EXPECT_TRUE(registry.set_field_text(g, "enabled", "true", e)) << e;
  EXPECT_TRUE(g.enabled());

  struct Refused {
    const char* field;
    const char* text;
    const char* message;
  };
  const Refused refused[] = {
      {"count", "many", "Gadget.count: expected a whole number, got many"},
      {"counts", "[1, 2, x]", "Gadget.counts: item 3: expected a whole number, got x"},
      {"part", "Rig", "Gadget.part: object \"Rig\" has no Part"},
      {"target", "Nobody", "Gadget.target: no object \"Nobody\""},
      {"v3", "(1, 2", "Gadget.v3: a bracket is not closed"},
      {"v3", "(1, 2, 3) x", "Gadget.v3: unexpected x after the value"},
      {"nope", "1", "Gadget has no field \"nope\""},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.text);
    // Unknown fields have no text, so "" stands in for them and the comparison after the refusal
    // still works for "nope".
    std::string before = registry.get_field_text(g, r.field).value_or("");
    EXPECT_FALSE(registry.set_field_text(g, r.field, r.text, e));
    EXPECT_EQ(e.rfind(r.message, 0), 0u) << e;
    // A refusal must leave the field untouched. For "[1, 2, x]" the first two items are good and
    // the third is not, so this catches a setter that fills the list as it reads.
    EXPECT_EQ(registry.get_field_text(g, r.field).value_or(""), before);
  }
}

// ---- references and hidden objects ---------------------------------------------------------

TEST_F(SceneFileTest, ReferencesByNameTakeTheFirstInFileOrderAndPathsDisambiguate) {
  build(R"(scene "Refs"
object "Item"
  active = false
object "Root"
object "Box"
  parent = "Root"
object "Item"
  parent = "Root/Box"
object "Item"
  parent = Root
object "Holder"
  component Part
    id = 1
  component Part
    id = 2
object "User"
  component Gadget
    target = "Item"
    targets = ["Root/Box/Item", "Root/Item", "Root/Box", "Root"]
    part = "Holder"
)");
  // Objects sharing a name are listed in file order: the hidden root Item, then Root/Box/Item,
  // then Root/Item.
  const auto& items = game.objects_named("Item");
  ASSERT_EQ(items.size(), 3u);
  Gadget& g = component_on<Gadget>("User");
  EXPECT_EQ(g.target, items[0]);  // hidden, but first in the file
  EXPECT_FALSE(g.target->active_self());
  ASSERT_EQ(g.targets.size(), 4u);
  // The bare name "Item" could reach only the first of the three. A full path from the root picks
  // one of the others, and this entry and the one after next differ only in that path.
  EXPECT_EQ(g.targets[0], items[1]);
  EXPECT_EQ(g.targets[0]->path(), "Root/Box/Item");
  EXPECT_EQ(g.targets[1], items[2]);
  EXPECT_EQ(g.targets[2]->name(), "Box");
  EXPECT_EQ(g.targets[3]->name(), "Root");
  ASSERT_NE(g.part, nullptr);
  EXPECT_EQ(g.part->id, 1);  // the first Part on the object
}

// Parsing alone settles this, with nothing built, so a reference to the wrong kind of component is
// refused before any object exists.
TEST_F(SceneFileTest, ComponentReferencesAcceptDerivedClassesOnly) {
  EXPECT_TRUE(parse(R"(scene "T"
object "S"
  component SpecialPart
object "U"
  component Gadget
    part = "S"
)")) << error;
  EXPECT_FALSE(parse(R"(scene "T"
object "S"
  component Gadget
object "U"
  component Gadget
    parts = [null, "S"]
)"));
  // The null in item 1 is accepted, and the count of items starts at 1, so the fault is reported
  // at item 2.
  EXPECT_NE(error.find("field \"parts\": item 2: object \"S\" has no Part"), std::string::npos) << error;
}

TEST_F(SceneFileTest, DerivedClassesHaveTheirBasesFields) {
  build(R"(scene "T"
object "S"
  component SpecialPart
    id = 3
  component ExtraPart
    id = 4
    extra = 5
)");
  EXPECT_EQ(component_on<SpecialPart>("S").id, 3);
  EXPECT_EQ(component_on<ExtraPart>("S").id, 4);
  EXPECT_EQ(component_on<ExtraPart>("S").extra, 5);
  std::vector<std::string> names;
  for (const auto& f : registry.find("ExtraPart")->fields()) names.push_back(f->name());
  // The registry puts enabled ahead of the described fields, then come the base's and last the
  // class's own.
  EXPECT_EQ(names, (std::vector<std::string>{"enabled", "id", "extra"}));
}

TEST_F(SceneFileTest, HiddenObjectsWaitForTheirFirstShowing) {
  build(R"(scene "Hidden"
object "Panel"
  active = false
  component Probe
    note = "panel"
object "Inner"
  parent = "Panel"
  component Probe
    note = "inner"
object "Shown"
  component Probe
    note = "shown"
    other = "Inner"
)");
  // find passes over hidden objects, and Inner counts as hidden through its parent although its
  // own flag is on. objects_named returns them all the same, which is how the test gets at Panel
  // below.
  EXPECT_EQ(game.find("Panel"), nullptr);
  EXPECT_EQ(game.find("Inner"), nullptr);
  // Shown can already read Inner's name although Inner has not woken: a reference is to the
  // object, whatever its state.
  EXPECT_EQ(g_awake, (std::vector<std::string>{"Shown:shown:Inner"}));
  GameObject* panel = game.objects_named("Panel")[0];
  // Showing the parent wakes the whole branch before the call returns, parent first and then
  // child.
  panel->set_active(true);
  EXPECT_EQ(game.find("Inner"), game.objects_named("Inner")[0]);
  EXPECT_EQ(g_awake, (std::vector<std::string>{"Shown:shown:Inner", "Panel:panel:null",
                                               "Inner:inner:null"}));
}

TEST_F(SceneFileTest, AwakeRunsInFileOrderOnceEveryFieldIsSet) {
  build(R"(scene "Order"
object "First"
  component Probe
    note = "a"
    other = "Third"
object "Second"
  component Probe
    note = "b"
    other = "First"
  component Probe
    note = "c"
object "Third"
  component Probe
    note = "d"
    other = "Second"
)");
  // First already sees Third, which stands later in the file, so references are filled in for all
  // objects before the first awake. The two probes on Second wake in the order they are written.
  EXPECT_EQ(g_awake, (std::vector<std::string>{"First:a:Third", "Second:b:First", "Second:c:null",
                                               "Third:d:Second"}));
}

// ---- loads through the engine ---------------------------------------------------------------

TEST_F(SceneFileTest, PersistentObjectsSurviveALoad) {
  use_files({{"A", "scene \"A\"\nobject \"Keeper\"\n  persistent = true\nobject \"Child\"\n"
                   "  parent = \"Keeper\"\nobject \"Local\"\n"},
             {"B", "scene \"B\"\nobject \"Other\"\n"}});
  ASSERT_TRUE(game.load_scene_now("A"));
  ASSERT_TRUE(game.load_scene_now("B"));
  EXPECT_EQ(game.active_scene().name, "B");
  // The index is the position in the list passed to use_files, counted from 0.
  EXPECT_EQ(game.active_scene().build_index, 1);
  ASSERT_NE(game.find("Keeper"), nullptr);
  // A persistent object lives in a scene of its own, so replacing the active scene does not take
  // it along. Its child goes with it although only the root is marked.
  EXPECT_EQ(game.find("Keeper")->scene(), &game.persistent_scene());
  EXPECT_EQ(game.find_path("Keeper/Child"), game.find("Child"));
  EXPECT_EQ(game.find("Local"), nullptr);
  EXPECT_NE(game.find("Other"), nullptr);
}

TEST_F(SceneFileTest, ARefusedSceneLeavesTheRunningSceneAsItWas) {
  // Two ways to fail: B refers to an object that does not exist, while Misnamed parses but holds
  // another scene name than the list gives it.
  use_files({{"A", "scene \"A\"\nobject \"Board\"\n  component Probe\n    note = \"a\"\n"},
             {"B", "scene \"B\"\nobject \"New\"\n  component Probe\n    other = \"Ghost\"\n"},
             {"Misnamed", "scene \"Something Else\"\nobject \"X\"\n"}});
  ASSERT_TRUE(game.load_scene_now("A"));
  for (const char* broken : {"B", "Misnamed"}) {
    SCOPED_TRACE(broken);
    std::size_t mark = game.log().mark();
    EXPECT_FALSE(game.load_scene_now(broken));
    EXPECT_EQ(game.active_scene().name, "A");
    EXPECT_NE(game.find("Board"), nullptr);
    EXPECT_EQ(game.find("New"), nullptr);
    EXPECT_EQ(game.find("X"), nullptr);
    EXPECT_TRUE(game.log().contains_since(mark, std::string("refused \"") + broken + "\""));
  }
  EXPECT_TRUE(game.log().contains_since(0, "B.scene:4: object \"New\", component Probe, field "
                                           "\"other\": no object \"Ghost\" in this scene file"));
  EXPECT_TRUE(game.log().contains_since(0, "is scene \"Something Else\" but the build list calls it \"Misnamed\""));
  // A request at the end of a frame is refused the same way.
  game.load_scene("B");
  // load_scene only files a request, and the step carries it out, so the refusal happens here and
  // not in the call above.
  game.step(0.02f);
  EXPECT_NE(game.find("Board"), nullptr);
  // A single entry shows two things: no object of a refused scene ever woke, and Board was not
  // rebuilt and woken again.
  EXPECT_EQ(g_awake, (std::vector<std::string>{"Board:a:null"}));
}

TEST_F(SceneFileTest, AChangedFileIsReadAgain) {
  use_files({{"A", "scene \"A\"\nobject \"One\"\n"}});
  ASSERT_TRUE(game.load_scene_now("A"));
  // Rewritten under the same path between two loads, so the second load must not reuse what the
  // first one read.
  files.write("A.scene", "scene \"A\"\nobject \"One\"\nobject \"Two\"\n");
  ASSERT_TRUE(game.load_scene_now("A"));
  EXPECT_NE(game.find("Two"), nullptr);
  files.write("A.scene", "scene \"A\"\nobject \"One\"\n  component Nope\n");
  // The new text is refused for its unknown component, and Two from the load before stays in
  // place.
  EXPECT_FALSE(game.load_scene_now("A"));
  EXPECT_NE(game.find("Two"), nullptr);
}

TEST_F(SceneFileTest, ARewriteOfTheSameSizeAndTimeIsReadAgain) {
  use_files({{"A", "scene \"A\"\nobject \"One\"\n"}});
  ASSERT_TRUE(game.load_scene_now("A"));
  const std::string path = files.path() + "/A.scene";
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // "One" and "Two" are equally long, so the file keeps its size.
  files.write("A.scene", "scene \"A\"\nobject \"Two\"\n");
  // utimensat takes the access time first and the modification time second. Restoring both leaves
  // size and modification time as they were, so a reader that judged by those two alone would miss
  // the change.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  ASSERT_TRUE(game.load_scene_now("A"));
  EXPECT_NE(game.find("Two"), nullptr);
  EXPECT_EQ(game.find("One"), nullptr);
}

// ---- build list and set-up ------------------------------------------------------------------

TEST_F(SceneFileTest, BuildList) {
  files.write("a.scene", "scene \"A\"\n");
  files.write("b b.scene", "scene \"B\"\n");
  // Covers comment lines, blank lines, quoted names and files with spaces, and a comment after an
  // entry.
  files.write("build.txt", "# comment\n\"A\" a.scene\n\n\"Big B\" \"b b.scene\"  # trailing\n");
  auto list = engine::read_build_list(files.path(), error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].name, "A");
  EXPECT_EQ((*list)[0].path, files.path() + "/a.scene");
  // The name comes from the list, though the file itself says "B". Reading the list does not
  // compare the two; a load does.
  EXPECT_EQ((*list)[1].name, "Big B");

  // What is there is said as it is: a device or a FIFO is no missing file.
  std::filesystem::create_symlink("/dev/zero", files.path() + "/nasty.scene");
  // The FIFO has no writer, so a reader that simply opened it would block instead of refusing.
  ASSERT_EQ(::mkfifo((files.path() + "/fifo.scene").c_str(), 0600), 0);
  std::filesystem::create_directory(files.path() + "/dir.scene");
  std::filesystem::create_symlink(files.path() + "/gone.scene", files.path() + "/dangling.scene");
  // The device case appears twice because the temp folder's path, which differs from run to run,
  // stands between the two parts of its message. The link to a file that is not there counts as
  // missing, and "sub/../../a.scene" as outside because it climbs one level more than it descends.
  const std::pair<const char*, const char*> refused[] = {
      {"A a.scene\nA a.scene\n", "build.txt:2: scene \"A\" is listed twice (first on line 1)"},
      {"A missing.scene\n", "build.txt:1: no scene file \"missing.scene\""},
      {"A dangling.scene\n", "build.txt:1: no scene file \"dangling.scene\""},
      {"A nasty.scene\n", "build.txt:1: scene file \"nasty.scene\" in "},
      {"A nasty.scene\n", " is a character device, not a regular file"},
      {"A fifo.scene\n", " is a FIFO, not a regular file"},
      {"A dir.scene\n", " is a folder, not a regular file"},
      {"A ../a.scene\n", "build.txt:1: scene file \"../a.scene\" is outside the scenes folder"},
      {"A sub/../../a.scene\n", "build.txt:1: scene file \"sub/../../a.scene\" is outside the scenes folder"},
      {"A /etc/hostname\n", "build.txt:1: scene file \"/etc/hostname\" is outside the scenes folder"},
      {"A\n", "build.txt:1: expected NAME FILE"},
      {"A a.scene extra\n", "build.txt:1: expected NAME FILE"},
      {"\"A a.scene\n", "build.txt:1: text is missing its closing quote"},
      {"# nothing\n", "build.txt: lists no scenes"},
  };
  for (const auto& [text, message] : refused) {
    SCOPED_TRACE(text);
    files.write("build.txt", text);
    EXPECT_FALSE(engine::read_build_list(files.path(), error));
    // Looks anywhere in the message, since the folder's path may come before "build.txt".
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

TEST(GameSetup, LoadsEverySceneOfTheBuildList) {
  std::string error;
  app::GameOptions options;
  options.prefs_in_memory = true;
  auto game = app::make_game(options, error);
  ASSERT_TRUE(game) << error;
  // With an empty list the loop below would check nothing and pass.
  ASSERT_FALSE(game->build_list().empty());
  for (std::size_t i = 0; i < game->build_list().size(); ++i) {
    SCOPED_TRACE(game->build_list()[i].name);
    EXPECT_TRUE(game->load_scene_now(static_cast<int>(i)));
    EXPECT_EQ(game->active_scene().name, game->build_list()[i].name);
  }
  EXPECT_NE(app::game_registry().find("Button"), nullptr);

  // The same options are used again with only the folder changed, so the refusal can come only
  // from the missing build list there.
  options.scenes_dir = "/nonexistent-farmcart";
  EXPECT_FALSE(app::make_game(options, error));
  EXPECT_NE(error.find("/nonexistent-farmcart/build.txt"), std::string::npos) << error;
}

}  // namespace

namespace {

// The store's lines name themselves: the game's log carries them as they are, once prefixed.
TEST(GameSetup, PreferencesWarningsReachTheLogOncePrefixed) {
  const std::string dir = testing::TempDir() + "farmcart-setup-prefs";
  // Clears what an interrupted earlier run may have left, as this folder has a fixed name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/prefs.dat";
  std::ofstream(path, std::ios::binary) << "not a store";
  std::string error;
  app::GameOptions options;
  options.prefs_path = path;
  auto game = app::make_game(options, error);
  ASSERT_TRUE(game) << error;
  // Exactly one line, so the warning is neither lost nor logged a second time. The next check pins
  // "prefs: " followed directly by the path, which a doubled prefix would break.
  ASSERT_EQ(game->log().lines().size(), 1u);
  const std::string line(game->log().lines()[0].text);
  EXPECT_EQ(line.rfind("prefs: " + path + " is unreadable (", 0), 0u) << line;
  // The game is destroyed before the folder that its preferences path points into.
  game.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The one reader of the game's text files refuses what is not a regular file at once (a FIFO
// would otherwise hang the game) and what is over the size cap; the build list and the
// scene files go through it.
TEST(TextFiles, OnlyRegularFilesWithinTheCapAreRead) {
  const std::string dir = testing::TempDir() + "farmcart-text-files";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Named build.txt so that read_build_list, which is given only the folder, runs into the FIFO.
  const std::string fifo = dir + "/build.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir + "/big.scene";
  std::ofstream(big) << "scene \"Big\"\n";
  // One byte over the cap, the smallest size that must be refused. resize_file fills the added
  // length with zeros, so no large text has to be written.
  std::filesystem::resize_file(big, engine::kMaxTextFileBytes + 1);
  std::string text;
  EXPECT_EQ(engine::read_text_file("/dev/zero", text).message, "reading /dev/zero: not a regular file");
  EXPECT_EQ(engine::read_text_file(fifo, text).message, "reading " + fifo + ": not a regular file");
  EXPECT_EQ(engine::read_text_file(big, text).message, big + " is larger than 16777216 bytes");
  // A folder is refused with the system's own wording for that error, not the message used for
  // devices and FIFOs.
  EXPECT_EQ(engine::read_text_file(dir, text).message, "reading " + dir + ": Is a directory");

  std::string error;
  EXPECT_FALSE(engine::read_build_list(dir, error));
  EXPECT_EQ(error, "reading " + fifo + ": not a regular file");  // the path once
  // The caller passes the reader's message on as it is, without putting the path in front again.
  EXPECT_FALSE(engine::check_scene_file(big, app::game_registry(), error));
  EXPECT_EQ(error, big + " is larger than 16777216 bytes");
  std::filesystem::remove_all(dir);
}

// A scene name holding a newline keeps each refusal on one line.
TEST(GameSetup, ARefusedSceneWithANewlineInItsNameIsOneLine) {
  Engine e;
  // The listed file does not exist, so the first load fails on reading. "Other\nName" is not in
  // the list at all, so the second fails on the lookup, and both messages have to deal with the
  // newline.
  e.set_build_list({{"Bad\nName", "/nonexistent/bad.scene"}});
  e.set_scene_preparer(engine::make_scene_preparer(app::game_registry()));
  EXPECT_FALSE(e.load_scene_now("Bad\nName"));
  EXPECT_FALSE(e.load_scene_now("Other\nName"));
  ASSERT_EQ(e.log().lines().size(), 2u);
  for (const auto& l : e.log().lines()) EXPECT_EQ(l.text.find('\n'), std::string::npos) << l.text;
  // The newline is written out as a backslash and an n, so the name stays readable in the log.
  EXPECT_EQ(e.log().lines()[0].text.rfind("scene: refused \"Bad\\nName\": ", 0), 0u);
}

}  // namespace
