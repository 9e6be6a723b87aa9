// References never outlive their scene: a surviving component's reference fields that point
// into a scene that unloads are cleared by the engine, for every kind of reference field,
// and then read as missing (a button does not fall back to its own object).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene_file.hpp"
#include "platform/ui_controls.hpp"

namespace {

using engine::Binding;
using engine::Engine;
using engine::GameObject;

// Carries one field for each form of reference the tests follow: an object, a component, a list of
// objects, a binding and a list of bindings. It also publishes an operation, so a binding call
// that wrongly lands on the keeper's own object would show up in pings.
class Holder : public engine::Component {
 public:
  GameObject* object = nullptr;
  engine::Button* button = nullptr;
  std::vector<GameObject*> objects;
  Binding action;
  std::vector<Binding> actions;
  int pings = 0;
  void ping() { ++pings; }
  static void describe(engine::Fields<Holder>& f) {
    f.field("object", &Holder::object)
        .field("button", &Holder::button)
        .field("objects", &Holder::objects)
        .field("action", &Holder::action)
        .field("actions", &Holder::actions);
  }
  engine::OperationTable operations() const override {
    static constexpr engine::Operation ops[] = {ENGINE_OP(Holder, ping)};
    return ops;
  }
};

// The persistent holder points into the scene it came with, and at a persistent object.
constexpr const char* kFirst = R"(scene "First"
object "Keeper"
  persistent = true
  component Holder
    object = "Local"
    button = "Local"
    objects = ["Local", "Keeper/Kept", null]
    action = ("Local", "ping")
    actions = [("Local", "ping"), ("Keeper/Kept", "ping")]
  component Button
    target = "Local"
    on_click = ["ping"]
  component Toggle
    target = "Local"
    on_value_changed = ["ping"]
object "Kept"
  parent = "Keeper"
  component Holder
object "Local"
  component Button
  component Holder
)";

// Loading this scene unloads the local objects of First and leaves the persistent ones. Its one
// object, "Other", later serves as a target set from text.
constexpr const char* kSecond = R"(scene "Second"
object "Other"
  component Holder
)";

// The registry is declared before the engine and so is destroyed after it. The raw pointers stay
// usable across loads because the keeper they lead to is persistent.
class References : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::register_platform_components(registry);
    registry.add<Holder>("Holder");
    e.set_build_list({{"First", ""}, {"Second", ""}});
    // Works in two stages: parsing may refuse, and then an empty function is returned with the
    // reason in error; otherwise the parsed scene is stored and the returned function builds it
    // later. That function finds the scene by name in the map, so the entry must still be there
    // when it runs.
    e.set_scene_preparer([this](const engine::SceneBuildEntry& entry, std::string& error) {
      auto parsed = engine::parse_scene(texts.at(entry.name), entry.name, registry, error);
      if (!parsed) return std::function<void(Engine&)>();
      scenes[entry.name] = std::move(*parsed);
      return std::function<void(Engine&)>(
          [this, name = entry.name](Engine& target) { scenes.at(name).build(target); });
    });
    ASSERT_TRUE(e.load_scene_now("First"));
    keeper = e.find("Keeper");
    ASSERT_NE(keeper, nullptr);
    holder = keeper->get_component<Holder>();
    button = keeper->get_component<engine::Button>();
    toggle = keeper->get_component<engine::Toggle>();
    ASSERT_TRUE(holder && button && toggle);
  }
  // A field that can't be read gives "?", which none of the expected texts equals, so a wrong
  // field name fails the check.
  std::string field(const engine::Component& c, const char* name) {
    return registry.get_field_text(c, name).value_or("?");
  }
  // Compares the whole text and the level, and returns a count, so a message logged twice fails as
  // surely as one never logged.
  int errors_with(const std::string& text) {
    int n = 0;
    for (const auto& l : e.log().lines()) {
      if (l.level == engine::LogLevel::Error && l.text == text) ++n;
    }
    return n;
  }

  engine::ComponentRegistry registry;
  Engine e;
  std::map<std::string, std::string> texts{{"First", kFirst}, {"Second", kSecond}};
  std::map<std::string, engine::ParsedScene> scenes;
  GameObject* keeper = nullptr;
  Holder* holder = nullptr;
  engine::Button* button = nullptr;
  engine::Toggle* toggle = nullptr;
};

TEST_F(References, EveryKindOfReferenceFieldIsClearedWhenItsSceneUnloads) {
  GameObject* kept = e.find_path("Keeper/Kept");
  // Shows that the reference was set to begin with; without this, the nulls below would prove
  // nothing.
  ASSERT_EQ(holder->object, e.find("Local"));
  ASSERT_TRUE(e.load_scene_now("Second"));

  EXPECT_EQ(holder->object, nullptr);
  EXPECT_EQ(holder->button, nullptr);
  // Clearing keeps the length and order of a list: ["Local", "Keeper/Kept", null] becomes [null,
  // kept, null].
  EXPECT_EQ(holder->objects, (std::vector<GameObject*>{nullptr, kept, nullptr}));
  EXPECT_EQ(holder->action.target, nullptr);
  // The null target alone can't tell a cleared binding from one written with null, so the flag
  // records the loss.
  EXPECT_TRUE(holder->action.target_lost);
  EXPECT_TRUE(holder->actions[0].target_lost);
  EXPECT_EQ(holder->actions[1].target, kept);  // the persistent scene stays
  EXPECT_FALSE(holder->actions[1].target_lost);
  // As text, a lost reference reads like one that was never set, while a binding keeps its
  // operation name.
  EXPECT_EQ(field(*holder, "object"), "null");
  EXPECT_EQ(field(*holder, "objects"), "[null, \"Keeper/Kept\", null]");
  EXPECT_EQ(field(*holder, "action"), "(null, \"ping\")");
  EXPECT_EQ(field(*button, "target"), "null");
}

TEST_F(References, AClearedButtonTargetReadsAsMissingNotAsItsOwnObject) {
  ASSERT_TRUE(e.load_scene_now("Second"));
  button->click();
  toggle->toggle();
  EXPECT_EQ(holder->pings, 0);  // the keeper's own Holder publishes "ping" too
  EXPECT_EQ(errors_with("button \"Keeper\": the receiver of \"ping\" is missing (its scene was "
                        "unloaded)"),
            1);
  EXPECT_EQ(errors_with("toggle \"Keeper\": the receiver of \"ping\" is missing (its scene was "
                        "unloaded)"),
            1);
}

// The loss does not stick to the button: a new target takes over at the next click, and the
// keeper's Holder gets the call.
TEST_F(References, ATargetSetAgainAfterTheUnloadIsUsed) {
  ASSERT_TRUE(e.load_scene_now("Second"));
  button->target = keeper;
  button->click();
  EXPECT_EQ(holder->pings, 1);
}

TEST_F(References, DestroyedPersistentObjectsAreClearedBeforeTheirMemoryGoes) {
  GameObject* kept = e.find_path("Keeper/Kept");
  e.destroy(*kept);
  e.step(0.02f);
  ASSERT_TRUE(e.load_scene_now("Second"));  // frees the destroyed persistent object
  // The three nulls have different causes: "Local" was unloaded, "Kept" was destroyed, and the
  // third was null in the file.
  EXPECT_EQ(holder->objects, (std::vector<GameObject*>(3, nullptr)));
  EXPECT_TRUE(holder->actions[1].target_lost);
}

// Here the reference is set at run time and not by building a scene. The last check reads the
// holder kept from SetUp and does not look it up again, since the text of First declares a Keeper
// whose object is "Local".
TEST_F(References, FieldsSetFromTextIntoTheSceneAreClearedToo) {
  ASSERT_TRUE(e.load_scene_now("Second"));
  std::string error;
  ASSERT_TRUE(registry.set_field_text(*holder, "object", "Other", error)) << error;
  ASSERT_TRUE(e.load_scene_now("First"));
  EXPECT_EQ(field(*holder, "object"), "null");
}

}  // namespace
