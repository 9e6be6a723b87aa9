// Menu controls: toggles and sliders run their bindings only when the player's change
// (or set_is_on / set_value) changes them; the *_without_notify forms never do.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/pointer.hpp"
#include "platform/ui_controls.hpp"
#include "platform/vehicle.hpp"

namespace {

using engine::Binding;
using engine::Engine;
using engine::GameObject;
using engine::Slider;
using engine::Toggle;

// Wires controls to Listener operations, changes their values, and compares the calls collected in
// this list with the ones expected. An entry such as "Manager:on" names the object that was called
// and the value the calling control showed at that moment. The list is global because the
// operations take no arguments that could lead back to the test, so the fixture empties it before
// each of its tests. Other tests fill in fields from text through the component registry, and the
// last one drives a joystick with pointer events.
std::vector<std::string> g_calls;

// Records each call with the object it ran on and what the calling control showed.
class Listener : public engine::Component {
 public:
  // Asks the control classes which control is calling. Outside a call both return null and the
  // entry ends at the colon. The cast drops any fraction, so the tests that read slider entries
  // use whole values.
  void changed() {
    std::string seen;
    if (const Toggle* t = Toggle::current()) seen = t->is_on ? "on" : "off";
    if (const Slider* s = Slider::current()) seen = std::to_string(static_cast<int>(s->value));
    g_calls.push_back(game_object().name() + ":" + seen);
  }
  void also() { g_calls.push_back(game_object().name() + ":also"); }
  engine::OperationTable operations() const override {
    static constexpr engine::Operation ops[] = {ENGINE_OP(Listener, changed),
                                                ENGINE_OP(Listener, also)};
    return ops;
  }
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  GameObject& receiver(const char* name) {
    GameObject& o = e.create_object(name);
    o.add_component<Listener>();
    return o;
  }
  // Counts only lines at Warning level logged after `mark`, so the same text logged as an error
  // would not satisfy it.
  bool warned(std::size_t mark, const std::string& part) {
    for (const auto& line : e.log().lines_since(mark))
      if (line.level == engine::LogLevel::Warning && line.text.find(part) != std::string::npos)
        return true;
    return false;
  }
  Engine e;
};

TEST_F(ControlsTest, ToggleNotifiesOnlyOnChange) {
  GameObject& manager = receiver("Manager");
  Toggle& t = e.create_object("MusicToggle").add_component<Toggle>();
  t.target = &manager;
  t.on_value_changed = {Binding{nullptr, "changed"}};

  t.set_is_on(true);
  t.set_is_on(true);  // no change, no call
  t.toggle();
  t.set_is_on_without_notify(true);
  // Five actions, two calls: the repeated `set_is_on(true)` changes nothing, and the silent form
  // changes the state without a call, which is why the toggle ends up on although the last entry
  // says off.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Manager:on", "Manager:off"}));
  EXPECT_TRUE(t.is_on);
  // The current control is set only while bindings run, so it must be null again afterwards.
  EXPECT_EQ(Toggle::current(), nullptr);
}

TEST_F(ControlsTest, BindingsRunInOrderOnTheirReceivers) {
  GameObject& manager = receiver("Manager");
  GameObject& other = receiver("Other");
  GameObject& own = e.create_object("Self");
  own.add_component<Listener>();
  Toggle& t = own.add_component<Toggle>();
  // A binding's own object first, else the control's target, else the control's object.
  t.on_value_changed = {Binding{&other, "changed"}, Binding{nullptr, "also"}, Binding{nullptr, ""}};
  // No target is set yet, so the binding without an object falls back to the toggle's own object
  // and gives "Self:also".
  t.toggle();
  t.target = &manager;
  // With a target set, the same binding now goes to Manager, while the first one keeps going to
  // its own object, Other.
  t.toggle();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Other:on", "Self:also", "Other:off",
                                               "Manager:also"}));
}

TEST_F(ControlsTest, UnknownOperationIsOneErrorLine) {
  Toggle& t = e.create_object("T").add_component<Toggle>();
  t.on_value_changed = {Binding{nullptr, "nothing_here"}};
  const std::size_t mark = e.log().mark();
  t.toggle();
  // The change stands although its binding found no operation; the failure costs a log line, not
  // the new state.
  EXPECT_TRUE(t.is_on);
  EXPECT_EQ(e.log().lines_since(mark).size(), 1u);
}

TEST_F(ControlsTest, SliderKeepsItsValueInRange) {
  struct Case {
    float min, max;
    bool whole;
    float in, out;
  };
  // Covers values inside, below and above the range, then whole numbers: 9.6 becomes 10, so they
  // are rounded and not cut off, and 11 is still held to 10.
  const Case cases[] = {
      {0, 1, false, 0.25f, 0.25f},  {0, 1, false, -3, 0},     {0, 1, false, 7, 1},
      {-80, 0, false, -20.5f, -20.5f}, {-80, 0, true, -20.4f, -20}, {0, 10, true, 9.6f, 10},
      {0, 10, true, 11, 10},
  };
  for (const Case& c : cases) {
    Slider& s = e.create_object("S").add_component<Slider>();
    // The limits go in before the value, because `set_value` clamps against whatever limits the
    // slider has at that moment.
    s.min_value = c.min;
    s.max_value = c.max;
    s.whole_numbers = c.whole;
    s.set_value(c.in);
    EXPECT_FLOAT_EQ(s.value, c.out) << c.min << ".." << c.max << " <- " << c.in;
  }
}

TEST_F(ControlsTest, SliderNotifiesWithItsNewValue) {
  GameObject& manager = receiver("Manager");
  Slider& s = e.create_object("Level").add_component<Slider>();
  s.min_value = -80;
  s.max_value = 0;
  s.target = &manager;
  s.on_value_changed = {Binding{nullptr, "changed"}};
  s.set_value(-20);
  s.set_value(-20);   // unchanged
  s.set_value(5);     // clamped to 0, a change
  s.set_value(0.5f);  // clamped to 0 again: unchanged
  s.set_value_without_notify(-40);
  // The listener sees the value after clamping: setting 5 is reported as 0. The silent change to
  // -40 leaves no entry.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Manager:-20", "Manager:0"}));
  EXPECT_FLOAT_EQ(s.value, -40);
  EXPECT_EQ(Slider::current(), nullptr);
}

// NaN needs a check of its own: it compares false with both limits, so plain clamping lets it
// through, and it differs from every value, so it would always look like a change. The single call
// counted at the end comes from the 0.5 set first.
TEST_F(ControlsTest, SliderRefusesNotANumber) {
  GameObject& manager = receiver("Manager");
  Slider& s = e.create_object("Level").add_component<Slider>();
  s.target = &manager;
  s.on_value_changed = {Binding{nullptr, "changed"}};
  s.set_value(0.5f);
  const std::size_t mark = e.log().mark();
  s.set_value(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(s.value, 0.5f);
  EXPECT_TRUE(warned(mark, "not a number"));
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(ControlsTest, AuthoredSliderIsBroughtIntoRangeWhenItWakes) {
  engine::ComponentRegistry registry;
  engine::register_platform_components(registry);
  GameObject& o = e.create_object("Level");
  // Switched off before the slider is added, so that it wakes only once its fields have been
  // filled in, as the test's name says.
  o.set_active(false);
  Slider& s = o.add_component<Slider>();
  std::string error;
  ASSERT_TRUE(registry.set_field_text(s, "min_value", "0", error)) << error;
  ASSERT_TRUE(registry.set_field_text(s, "max_value", "-80", error)) << error;
  ASSERT_TRUE(registry.set_field_text(s, "value", "12", error)) << error;
  const std::size_t mark = e.log().mark();
  o.set_active(true);
  EXPECT_TRUE(warned(mark, "min_value is above max_value"));
  // The limits 0 and -80 are swapped to give -80..0, and the value 12 is then clamped to the new
  // upper limit, 0.
  EXPECT_FLOAT_EQ(s.min_value, -80);
  EXPECT_FLOAT_EQ(s.max_value, 0);
  EXPECT_FLOAT_EQ(s.value, 0);
}

TEST_F(ControlsTest, ToggleFieldsInSceneForm) {
  engine::ComponentRegistry registry;
  engine::register_platform_components(registry);
  // Created before the field is set, so that the name "Manager" in the text has an object to
  // resolve to.
  GameObject& manager = e.create_object("Manager");
  Toggle& t = e.create_object("T").add_component<Toggle>();
  std::string error;
  ASSERT_TRUE(registry.set_field_text(t, "target", "Manager", error)) << error;
  ASSERT_TRUE(registry.set_field_text(t, "on_value_changed", "[\"MusicController\"]", error))
      << error;
  ASSERT_TRUE(registry.set_field_text(t, "is_on", "true", error)) << error;
  EXPECT_EQ(t.target, &manager);
  // The bare string in the list becomes one whole binding with that string as its operation. An
  // ASSERT, because element 0 is read next.
  ASSERT_EQ(t.on_value_changed.size(), 1u);
  EXPECT_EQ(t.on_value_changed[0].operation, "MusicController");
  EXPECT_TRUE(t.is_on);
}

}  // namespace

namespace {

// The on-screen joystick: a drag from where the finger went down tilts it by the drag over
// its radius, up and right positive, kept within the unit square; letting go centres it.
TEST(JoystickTest, DragTiltsAndLettingGoCentres) {
  Engine e;
  GameObject& stick = e.create_object("Stick");
  auto& joystick = stick.add_component<engine::Joystick>();
  joystick.radius = 50;
  auto at = [](float x, float y) { return engine::PointerEvent{-1, {x, y}}; };
  engine::send_pointer(e, stick, engine::PointerPhase::Down, at(200, 300));
  EXPECT_EQ(joystick.position, (engine::Vec2{0, 0}));
  engine::send_pointer(e, stick, engine::PointerPhase::Drag, at(210, 270));
  // 10 to the right over a radius of 50 gives 0.2. Screen y grows downwards, so going from 300 to
  // 270 is 30 up, which gives +0.6.
  EXPECT_FLOAT_EQ(joystick.position.x, 0.2f);
  EXPECT_FLOAT_EQ(joystick.position.y, 0.6f);
  // 100 left and 100 down would be -2 on both axes; each is clamped on its own. The corner (-1,
  // -1) is therefore reachable, which it would not be within a unit circle.
  engine::send_pointer(e, stick, engine::PointerPhase::Drag, at(100, 400));
  EXPECT_EQ(joystick.position, (engine::Vec2{-1, -1})) << "kept within the unit square";
  engine::send_pointer(e, stick, engine::PointerPhase::Up, at(100, 400));
  EXPECT_EQ(joystick.position, (engine::Vec2{0, 0}));
}

}  // namespace
