// Keys, mouse and touches to the 2D buttons, and the recorded key-event format.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/screen/draw_list.hpp"
#include "app/player/input.hpp"
#include "platform/button.hpp"
#include "platform/map.hpp"
#include "platform/ui_controls.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/input_field.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"
#include "platform/text_label.hpp"

namespace {

using engine::GameObject;
using player::Input;
using player::Key;
using player::Point;

// Drives player::Input with keys, pointers and typed text against small scenes built in code, and
// checks the text form in which such events are recorded. A fixture builds objects under an
// overlay camera, DrawListBuilder turns them into a DrawList, and Input looks up its buttons and
// controls in that list, so a scene change counts only after the list is built again. The button
// tests work through this shared log: receiver components append a word for each operation they
// get, and calls() hands the log over and empties it. The log outlives a single test, so the
// fixtures that use it clear it first. The KeyEvents tests need no scene; they parse and format
// strings.
std::vector<std::string> g_calls;

// Stands in for the cart and the controller: records the operations the buttons send.
class Receiver : public engine::Component {
 public:
  void movedown() { g_calls.push_back("movedown"); }
  void moveup() { g_calls.push_back("moveup"); }
  void leftdown() { g_calls.push_back("leftdown"); }
  void leftup() { g_calls.push_back("leftup"); }
  void okbtn() { g_calls.push_back("okbtn"); }
  engine::OperationTable operations() const override {
    // Static, so the array outlives the call whose result is made from it. The strings the buttons
    // carry, such as "movedown", must match the method names listed here.
    static constexpr engine::Operation ops[] = {ENGINE_OP(Receiver, movedown), ENGINE_OP(Receiver, moveup),
                                                ENGINE_OP(Receiver, leftdown), ENGINE_OP(Receiver, leftup),
                                                ENGINE_OP(Receiver, okbtn)};
    return ops;
  }
};

// A 1000x500 screen, 50 pixels a unit: "Go" at the right, "Left" at the left, "Ok" in the middle.
class InputTest : public ::testing::Test {
 protected:
  // Go and Left act on press and release, like pedals, while Ok has only a click binding. Holding
  // Ok therefore logs nothing until a release that counts as a click.
  void SetUp() override {
    g_calls.clear();
    GameObject& ui = e.create_object("UI");
    auto& cam = ui.add_component<engine::Camera>();
    cam.overlay = true;
    // Half the visible height in units: 10 units over 500 pixels give the 50 pixels a unit that
    // the points below rely on.
    cam.view_size = 5;
    GameObject& target = e.create_object("Cart");
    target.add_component<Receiver>();
    go = &button("Go", ui, {6, -3, 0}, target);
    go->on_press = "movedown";
    go->on_release = "moveup";
    left = &button("Left", ui, {-6, -3, 0}, target);
    left->on_press = "leftdown";
    left->on_release = "leftup";
    ok = &button("Ok", ui, {0, 0, 0}, target);
    // The binding names no object of its own; the click then goes to the button's target, the
    // cart, which is where okbtn is logged.
    ok->on_click = {{nullptr, "okbtn"}};
    draw();
  }
  // The engine owns the new object and the returned reference points into it, so it is good only
  // while that object lives. The operations are left for the caller to set.
  engine::Button& button(const std::string& name, GameObject& parent, engine::Vec3 at, GameObject& target) {
    GameObject& o = e.create_object(name, &parent);
    o.set_local_position(at);
    o.set_local_scale({2, 2, 1});
    auto& b = o.add_component<engine::Button>();
    b.target = &target;
    return b;
  }
  // Call this after every change to the scene and before the next input. Otherwise key() and the
  // pointer calls still work with the buttons of the previous list.
  const player::DrawList& draw() {
    builder.build(e, 1000, 500, screen);
    return screen;
  }
  void key(Key k, bool down) { input.key(k, down, screen); }
  // Takes the log and leaves it empty, so each expectation sees only what happened since the last
  // calls(). An extra call in the middle of a test would swallow operations that a later check
  // expects.
  std::vector<std::string> calls() { return std::exchange(g_calls, {}); }

  // The screen is wider than 16:9: "Go" and "Left" keep their distance from their edges.
  static constexpr Point kOnGo{856, 400}, kOnLeft{144, 400}, kOnOk{500, 250}, kNowhere{500, 50};

  // Declared before the list and the input, so it is destroyed after them and the buttons they
  // refer to outlive them.
  engine::Engine e;
  player::DrawListBuilder builder;
  player::DrawList screen;
  Input input;
  // Borrowed pointers into objects the engine owns, set in SetUp. A test that destroys a button
  // must not use its pointer afterwards.
  engine::Button* go = nullptr;
  engine::Button* left = nullptr;
  engine::Button* ok = nullptr;
};

using Calls = std::vector<std::string>;

// The button goes down with the first key of its action and up with the last. With Up and W both
// down, releasing Up changes nothing and releasing W sends moveup. A repeated down or a stray up
// must not disturb that count.
TEST_F(InputTest, AKeyHoldsTheButtonBoundToItsAction) {
  key(Key::Up, true);
  EXPECT_EQ(calls(), Calls{"movedown"});
  EXPECT_TRUE(go->held());
  key(Key::Up, true);  // auto-repeat
  key(Key::W, true);   // the other key of the same action
  EXPECT_EQ(calls(), Calls{});
  key(Key::Up, false);
  EXPECT_EQ(calls(), Calls{}) << "W still holds it";
  key(Key::W, false);
  EXPECT_EQ(calls(), Calls{"moveup"});
  EXPECT_FALSE(go->held());
  key(Key::W, false);  // an up without a down
  EXPECT_EQ(calls(), Calls{});

  // Two actions held at once are independent: each release goes to its own button, whatever the
  // order of the presses.
  key(Key::A, true);
  key(Key::Up, true);
  key(Key::A, false);
  key(Key::Up, false);
  EXPECT_EQ(calls(), (Calls{"leftdown", "movedown", "leftup", "moveup"}));
}

// Return has no button of its own name here; it finds Ok through its click operation. The click
// belongs to the release, so the down alone must log nothing.
TEST_F(InputTest, EnterClicksTheOkButtonWhenItComesUp) {
  key(Key::Return, true);
  EXPECT_EQ(calls(), Calls{});
  key(Key::Return, false);
  EXPECT_EQ(calls(), Calls{"okbtn"});
}

// A button can be missing from the list in two ways: its object is inactive, or the camera that
// shows it is disabled. In both cases the key finds nothing to hold, so its release sends nothing
// either.
TEST_F(InputTest, KeysReachOnlyButtonsOnScreen) {
  go->game_object().set_active(false);
  draw();
  key(Key::Up, true);
  key(Key::Up, false);
  EXPECT_EQ(calls(), Calls{});
  go->game_object().set_active(true);
  e.find("UI")->require<engine::Camera>().set_enabled(false);
  draw();
  key(Key::Return, true);
  key(Key::Return, false);
  EXPECT_EQ(calls(), Calls{});
  EXPECT_EQ(input.held(), 0u);
}

// The release goes to the button that was remembered at the press, not to one looked up in the new
// list, where Left no longer appears.
TEST_F(InputTest, AHeldButtonIsReleasedEvenIfItLeftTheScreen) {
  key(Key::Left, true);
  left->game_object().set_active(false);
  draw();
  key(Key::Left, false);
  // The drive must hear the release, or the cart would turn for ever.
  EXPECT_EQ(calls(), (Calls{"leftdown", "leftup"}));
}

// A click needs both ends on the same button. Down and up on Ok clicks; down on Ok and up
// elsewhere only lets go; down elsewhere and up on Ok does nothing, because the press never took
// the button.
TEST_F(InputTest, APointerPressesWhereItLandsAndClicksOnlyWhereItLeaves) {
  input.pointer_down(1, kOnOk, screen, true);
  EXPECT_TRUE(ok->held());
  input.pointer_up(1, kOnOk, screen);
  EXPECT_EQ(calls(), Calls{"okbtn"});

  input.pointer_down(1, kOnOk, screen, true);
  input.pointer_up(1, kNowhere, screen);
  EXPECT_EQ(calls(), Calls{}) << "dragged off: released without a click";
  EXPECT_FALSE(ok->held());

  input.pointer_down(1, kNowhere, screen, true);
  input.pointer_up(1, kOnOk, screen);
  EXPECT_EQ(calls(), Calls{});
}

// Takes the pointer hooks, as a drag handle would.
class Handle : public engine::Component {
 public:
  void on_pointer_down(const engine::PointerEvent& p) override { seen("down", p); }
  void on_pointer_drag(const engine::PointerEvent& p) override { seen("drag", p); }
  void on_pointer_up(const engine::PointerEvent& p) override { seen("up", p); }

 private:
  // Logs the hook and the screen position cut to whole pixels, for example "drag 520,60", so one
  // string checks both the order and the place.
  static void seen(const char* what, const engine::PointerEvent& p) {
    g_calls.push_back(std::string(what) + " " + std::to_string(static_cast<int>(p.screen.x)) + "," +
                      std::to_string(static_cast<int>(p.screen.y)));
  }
};

// The handle sits 4 units above the centre, which is 200 pixels up from 250, so the press at (500,
// 50) lands on it. The drag stays with pointer 1 from its press to its release, and moves of
// another pointer or after the release are ignored.
TEST_F(InputTest, APointerOffTheButtonsDragsTheObjectWithAColliderUnderIt) {
  GameObject& handle = e.create_object("Handle", e.find("UI"));
  handle.set_local_position({0, 4, 0});
  handle.add_component<engine::Sprite>();
  handle.add_component<engine::BoxCollider2D>();
  handle.add_component<Handle>();
  e.create_object("Plain", e.find("UI")).add_component<engine::Sprite>();  // no collider
  // The button tests do without this. Drags need it because the object under the pointer is found
  // in the attached engine's scene.
  input.attach(e);
  draw();
  input.pointer_down(1, {500, 50}, screen, true);
  input.pointer_move(1, {520, 60});
  input.pointer_move(2, {0, 0});  // another finger moves nothing
  input.pointer_up(1, {540, 70}, screen);
  input.pointer_move(1, {560, 80});  // after the release nothing follows
  EXPECT_EQ(calls(), (Calls{"down 500,50", "drag 520,60", "up 540,70"}));

  input.pointer_down(1, kOnOk, screen, true);
  input.pointer_up(1, kOnOk, screen);
  EXPECT_EQ(calls(), Calls{"okbtn"}) << "a button takes its press itself";
}

// hold_drags stands for the end of a frame: it repeats the drag at the last position unless a move
// already sent one in that frame. The first call gives "drag 500,50", the one straight after the
// move gives nothing, and the next gives "drag 520,60" again.
TEST_F(InputTest, AHeldPointerThatStandsStillStillDragsOnceAFrame) {
  GameObject& handle = e.create_object("Handle", e.find("UI"));
  handle.set_local_position({0, 4, 0});
  handle.add_component<engine::Sprite>();
  handle.add_component<engine::BoxCollider2D>();
  handle.add_component<Handle>();
  input.attach(e);
  draw();
  input.pointer_down(1, {500, 50}, screen, true);
  input.hold_drags();  // still: a drag step where it is
  input.pointer_move(1, {520, 60});
  input.hold_drags();  // it moved this frame: nothing more
  input.hold_drags();
  input.pointer_up(1, {520, 60}, screen);
  input.hold_drags();  // released: nothing follows
  EXPECT_EQ(calls(), (Calls{"down 500,50", "drag 500,50", "drag 520,60", "drag 520,60", "up 520,60"}));
}

// The last argument of pointer_down says whether several pointers may press at once. When it is
// false and pointer 1 holds Go, pointer 2 is ignored altogether: neither its down nor its up
// reaches Left.
TEST_F(InputTest, TwoFingersHoldTwoButtonsUnlessMultiTouchIsOff) {
  input.pointer_down(1, kOnGo, screen, true);
  input.pointer_down(2, kOnLeft, screen, true);
  EXPECT_EQ(calls(), (Calls{"movedown", "leftdown"}));
  input.pointer_up(1, kOnGo, screen);
  input.pointer_up(2, kOnLeft, screen);
  EXPECT_EQ(calls(), (Calls{"moveup", "leftup"}));

  input.pointer_down(1, kOnGo, screen, false);
  input.pointer_down(2, kOnLeft, screen, false);
  input.pointer_up(2, kOnLeft, screen);
  input.pointer_up(1, kOnGo, screen);
  EXPECT_EQ(calls(), (Calls{"movedown", "moveup"}));
}

// Keys and pointers count as holders of the same button. The key lets go first, yet moveup waits
// for the pointer, so the cart gets one press and one release.
TEST_F(InputTest, AButtonHeldByAKeyAndAPointerGoesDownAndUpOnce) {
  key(Key::Up, true);
  input.pointer_down(7, kOnGo, screen, true);
  key(Key::Up, false);
  EXPECT_EQ(calls(), Calls{"movedown"});
  input.pointer_up(7, kOnGo, screen);
  EXPECT_EQ(calls(), Calls{"moveup"});
}

// Held buttons still get their release operation, here the latest press first: leftup before
// moveup. Return was holding Ok, and the missing okbtn shows that this kind of release is not a
// click.
TEST_F(InputTest, LosingFocusReleasesEverythingWithoutClicks) {
  key(Key::Return, true);
  key(Key::Up, true);
  input.pointer_down(3, kOnLeft, screen, true);
  input.release_all();
  EXPECT_EQ(calls(), (Calls{"movedown", "leftdown", "leftup", "moveup"}));
  EXPECT_EQ(input.held(), 0u);
  // The keys count as up again.
  key(Key::Up, true);
  // Had Up still been recorded as down, this press would pass for auto-repeat and log nothing.
  EXPECT_EQ(calls(), Calls{"movedown"});
}

// scene_unloaded comes after the destruction and drops the hold on the dead button. The later key
// up must not touch that button, so no moveup is expected.
TEST_F(InputTest, DestroyedButtonsAreForgotten) {
  key(Key::Up, true);
  calls();
  e.destroy_immediate(go->game_object());
  input.scene_unloaded();
  EXPECT_EQ(input.held(), 0u);
  key(Key::Up, false);
  EXPECT_EQ(calls(), Calls{});
}

// With no button to take it, Escape feeds two signals: back_held follows the key, while take_back
// reports a press once and clears it, so the second call returns false.
TEST_F(InputTest, EscapeIsTheBackKey) {
  EXPECT_FALSE(input.take_back());
  EXPECT_FALSE(input.back_held());
  key(Key::Escape, true);
  EXPECT_TRUE(input.back_held()) << "held until it comes up";
  key(Key::Escape, false);
  EXPECT_FALSE(input.back_held());
  EXPECT_TRUE(input.take_back());
  EXPECT_FALSE(input.take_back());
  EXPECT_EQ(calls(), Calls{});
}

TEST_F(InputTest, TypedTextGoesToTheFieldInView) {
  input.attach(e);
  EXPECT_EQ(input.text("lost"), 0u) << "no field: nothing taken";
  GameObject& hidden = e.create_object("Old");
  auto& old_field = hidden.add_component<engine::InputField>();
  hidden.set_active(false);
  GameObject& name = e.create_object("Name");
  auto& field = name.add_component<engine::InputField>();
  // The result counts characters taken, not bytes: Z, o, the two-byte letter and the exclamation
  // mark make 4, and the tab is dropped. The text goes to the active field, not to the older one
  // on an inactive object.
  EXPECT_EQ(input.text("Zo\xc3\xab\t!"), 4u);
  EXPECT_EQ(field.text, "Zo\xc3\xab!");
  EXPECT_TRUE(old_field.text.empty());
  // Characters the font cannot show are dropped too.
  auto no_bang = [](char32_t c, void*) { return c != U'!'; };
  // The filter decides for each character: of the three, only a and b pass, so 2 are taken. The
  // two erases below then remove exactly those.
  EXPECT_EQ(input.text("a!b", no_bang), 2u);
  EXPECT_EQ(field.text, "Zo\xc3\xab!ab");
  input.erase();
  input.erase();
  EXPECT_EQ(field.text, "Zo\xc3\xab!");
}

// Walks the enums by number, so a new key or action is checked as soon as it stands before Count.
// Names are matched exactly: "up" in lower case and the empty name give no key.
TEST(KeyNames, RoundTripAndMapToActions) {
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
    const auto k = static_cast<Key>(i);
    EXPECT_EQ(player::key_from_name(player::key_name(k)), k);
  }
  EXPECT_FALSE(player::key_from_name("up"));
  EXPECT_FALSE(player::key_from_name(""));
  EXPECT_EQ(player::action_of(Key::S), player::Action::Brake);
  EXPECT_EQ(player::action_of(Key::D), player::Action::Right);
  EXPECT_EQ(player::action_of(Key::P), player::Action::Pause);
  EXPECT_EQ(player::action_of(Key::Digit7), player::Action::Pick7);
  EXPECT_EQ(player::pick_number(player::Action::Pick7), 7);
  // Every action has a key, and every one but the focus's Tab shows a tag.
  for (int a = 0; a < static_cast<int>(player::Action::Count); ++a) {
    const auto action = static_cast<player::Action>(a);
    bool keyed = false;
    // Looks for at least one key that maps to the action; several may, as Up and W do.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) keyed = keyed || player::action_of(static_cast<Key>(k)) == action;
    EXPECT_TRUE(keyed) << "action " << a;
    EXPECT_EQ(player::action_tag(action).empty(), action == player::Action::NextFocus) << "action " << a;
  }
}

// Unquoted text is read as words: the comment is cut off and the double space shrinks to one.
// Times are written back with three decimals, so 0.5 becomes 0.500.
TEST(KeyEvents, TextLinesAreTyped) {
  std::string error;
  auto events = player::parse_key_events("0.5 text Anna  Lee # the name\n1 down Return\n", error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 2u);
  EXPECT_EQ((*events)[0].text, "Anna Lee");
  EXPECT_EQ((*events)[0].seconds, 0.5);
  EXPECT_TRUE((*events)[1].text.empty());
  EXPECT_EQ(player::format_key_event((*events)[0]), "0.500 text Anna Lee");
}

// What a player typed comes back byte for byte from a recording: spaces words would lose, a
// '#' that would start a comment, quotes, control bytes, broken UTF-8; and a Backspace.
TEST(KeyEvents, TypedTextAndErasesRoundTrip) {
  // Each entry breaks a simple word-by-word reading in its own way, except the plain first one.
  // The formatter has to quote and escape them so that one event stays on one line, even when the
  // text holds a newline.
  const std::string texts[] = {
      "Jo", " ", " Jo", "Jo ", "a  b", "#1", "Jo # not a comment", "\"quoted\"", "back\\slash",
      "tab\there\nnew\x01\x1f\x7f", "bad \xff\xfe \xc3 utf8 \xe2\x82",
      "\u202e\u0627\u0644\u0645\u0632\u0627\u0631\u0639"};
  std::string recorded;
  double at = 0;
  for (const std::string& t : texts) {
    player::KeyEvent e;
    e.seconds = at += 0.5;
    e.text = t;
    recorded += player::format_key_event(e) + "\n";
  }
  player::KeyEvent erased;
  // The twelve texts are spaced 0.5 apart and end at 6, so the erase falls at 7 and formats as
  // "7.000 erase". Times must not go backwards, or the parser refuses the recording.
  erased.seconds = at + 1;
  erased.erase = true;
  recorded += player::format_key_event(erased) + "\n";
  EXPECT_EQ(player::format_key_event(erased), "7.000 erase");
  std::string error;
  auto events = player::parse_key_events(recorded, error);
  ASSERT_TRUE(events) << error << "\n" << recorded;
  ASSERT_EQ(events->size(), std::size(texts) + 1);
  for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ((*events)[i].text, texts[i]) << i;
  EXPECT_TRUE(events->back().erase);
  EXPECT_TRUE(events->back().text.empty());
  // In turn: a quote never closed, an unknown escape, a hex escape with one digit instead of two,
  // and a word after the closing quote.
  for (const char* bad : {"1 text \"open", "1 text \"a\\q\"", "1 text \"\\x4\"", "1 text \"a\" b"}) {
    EXPECT_FALSE(player::parse_key_events(bad, error)) << bad;
  }
}

// Comment lines, trailing comments and blank lines yield no event, and leading spaces, tabs and a
// carriage return do not matter, so three events come out of five lines.
TEST(KeyEvents, ParseTheRecordedForm) {
  std::string error;
  auto events = player::parse_key_events("# a drive\n0 down Return\n0.25 up Return  # OK\n\n 1.5\tdown Left\r\n", error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 3u);
  EXPECT_EQ((*events)[1].seconds, 0.25);
  EXPECT_FALSE((*events)[1].down);
  EXPECT_EQ((*events)[2].key, Key::Left);
  for (const player::KeyEvent& ev : *events) {
    std::string one_error;
    auto again = player::parse_key_events(player::format_key_event(ev), one_error);
    ASSERT_TRUE(again && again->size() == 1) << one_error;
    EXPECT_EQ((*again)[0].key, ev.key);
    EXPECT_EQ((*again)[0].down, ev.down);
    // Formatting keeps three decimals, so times are compared to a thousandth and not exactly.
    EXPECT_NEAR((*again)[0].seconds, ev.seconds, 1e-3);
  }
}

// The messages are matched as parts of the whole error, so the list of known keys may grow after
// its first names. Line numbers start at 1, and one bad line refuses the whole input, good lines
// included.
TEST(KeyEvents, RefuseBadLinesNamingThem) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"1 down Up\nfast down Up\n", "line 2: \"fast\" is not a time"},
      {"-1 down Up\n", "line 1: \"-1\" is not a time"},
      {"2 down Up\n1 up Up\n", "line 2: events must be in time order"},
      {"1 press Up\n", "line 1: expected down or up, got \"press\""},
      {"1 down Space\n", "line 1: unknown key \"Space\" (known: Up, Down"},
      {"1 down\n", "line 1: expected SECONDS down|up KEY"},
      {"1 text\n", "line 1: expected SECONDS down|up KEY"},
      {"1 down Up now\n", "line 1: expected SECONDS down|up KEY"},
      {"inf down Up\n", "line 1: \"inf\" is not a time"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(player::parse_key_events(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
  }
  // A file that cannot be read is reported in the same way as a bad line, through an empty result
  // and an error that names the path.
  std::string error;
  EXPECT_FALSE(player::read_key_events("/nonexistent/keys.txt", error));
  EXPECT_NE(error.find("/nonexistent/keys.txt"), std::string::npos) << error;
}

}  // namespace

namespace {

// Buttons that record the operation of their first click binding.
class Recorder : public engine::Component {
 public:
  // Logs the name of the object, not the operation. Several buttons can then share one method, and
  // the log still tells which of them was pressed.
  void record() { g_calls.push_back(game_object().name()); }
  // Level buttons carry an int argument, so their operation needs a method that accepts one. The
  // value is not logged.
  void record_level(int) { record(); }
  engine::OperationTable operations() const override {
    // The names decide which key finds a button, and they all lead to the two recording methods. A
    // test that uses another operation name has to add it here.
    static constexpr engine::Operation ops[] = {
        engine::op<&Recorder::record>("ResumeBtnUp"), engine::op<&Recorder::record>("ReplayBtnUp"),
        engine::op<&Recorder::record_level>("LoadNextlevel"), engine::op<&Recorder::record>("PauseBtnUp"),
        engine::op<&Recorder::record>("NextLevelBtnUp"), engine::op<&Recorder::record>("quit_No"),
        engine::op<&Recorder::record>("levelMethod"), engine::op<&Recorder::record>("MenuBtnUp")};
    return ops;
  }
};

class KeyPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    ui = &e.create_object("UI");
    auto& cam = ui->add_component<engine::Camera>();
    cam.overlay = true;
    cam.view_size = 5;
  }
  // Each button is its own target and has its own Recorder, so a press logs that button's name.
  // The argument is the number a level button offers, and is empty for the others.
  GameObject& button(const std::string& name, GameObject& parent, engine::Vec3 at, const char* op,
                     std::optional<int> argument = std::nullopt) {
    GameObject& o = e.create_object(name, &parent);
    o.set_local_position(at);
    o.set_local_scale({2, 1, 1});
    o.add_component<Recorder>();
    auto& b = o.add_component<engine::Button>();
    b.target = &o;
    b.on_click = {{nullptr, op, argument}};
    return o;
  }
  // Builds the list first, so changes made with set_active since the last tap are seen. Down and
  // up then use the same list, which makes a complete click.
  void tap(Key k) {
    builder.build(e, 1000, 500, screen);
    input.key(k, true, screen);
    input.key(k, false, screen);
  }
  std::vector<std::string> calls() { return std::exchange(g_calls, {}); }

  engine::Engine e;
  GameObject* ui = nullptr;
  player::DrawListBuilder builder;
  player::DrawList screen;
  Input input;
};

// Replay is created first and still loses to Resume, so the choice follows the operation and not
// the order of creation. Once Resume is inactive, Replay is next in line.
TEST_F(KeyPathTest, EnterPressesThePanelsDefaultButton) {
  button("Replay", *ui, {-3, -2, 0}, "ReplayBtnUp");
  GameObject& resume = button("Resume", *ui, {0, 0, 0}, "ResumeBtnUp");
  tap(Key::Return);
  EXPECT_EQ(calls(), Calls{"Resume"}) << "Resume before Replay";
  resume.set_active(false);
  tap(Key::Return);
  EXPECT_EQ(calls(), Calls{"Replay"});
}

// The levels are created and laid out as 3, 2, 1, so neither order explains the choice; the lowest
// argument wins. A disabled button is not on offer, so Enter moves on to level 2.
TEST_F(KeyPathTest, EnterOnTheLevelSelectionStartsTheFirstLevelOnOffer) {
  button("Level3", *ui, {-4, 0, 0}, "LoadNextlevel", 3);
  button("Level2", *ui, {0, 0, 0}, "LoadNextlevel", 2);
  GameObject& level1 = button("Level1", *ui, {4, 0, 0}, "LoadNextlevel", 1);
  tap(Key::Return);
  EXPECT_EQ(calls(), Calls{"Level1"});
  level1.require<engine::Button>().set_enabled(false);
  tap(Key::Return);
  EXPECT_EQ(calls(), Calls{"Level2"});
}

TEST_F(KeyPathTest, PDoesNothingUnderACompletionDialogAndKeysSkipCoveredButtons) {
  button("Pause", *ui, {8, 4, 0}, "PauseBtnUp");
  GameObject& dialog = e.create_object("Dialog", ui);
  dialog.set_local_scale({11, 8, 1});
  dialog.add_component<engine::Sprite>().color = {0, 0, 0, 1};
  // The dialog reaches 5.5 units to each side and the pause button sits 8 units out, so it is not
  // covered by area. Being listed as a screen panel is what makes the active dialog hide it.
  e.create_object("Panels").add_component<engine::ScreenPanels>().panels = {&dialog};
  tap(Key::P);
  EXPECT_EQ(calls(), Calls{}) << "the pause button is hidden under the dialog";
  // A button under another, opaque one is not pressed by its key either.
  dialog.set_active(false);
  button("Next", *ui, {0, 0, 0}, "NextLevelBtnUp");
  GameObject& cover = e.create_object("Cover", ui);
  cover.set_local_position({0, 0, -1});
  // At 4 by 3 units the cover reaches past the whole 2 by 1 button, and its z of -1 puts it in
  // front. The pause button lies outside it and still answers to P.
  cover.set_local_scale({4, 3, 1});
  cover.add_component<engine::Sprite>().color = {1, 1, 1, 1};
  tap(Key::Return);
  EXPECT_EQ(calls(), Calls{});
  tap(Key::P);
  EXPECT_EQ(calls(), Calls{"Pause"});
}

// Escape first looks for a button that leads back, and only without one does it become the back
// key. One press never does both, so take_back stays false after No was clicked.
TEST_F(KeyPathTest, EscapeTakesTheWayBackElseItIsTheBackKey) {
  GameObject& no = button("No", *ui, {-3, 0, 0}, "quit_No");
  button("Resume", *ui, {3, 0, 0}, "ResumeBtnUp");
  builder.build(e, 1000, 500, screen);
  input.key(Key::Escape, true, screen);
  EXPECT_FALSE(input.back_held()) << "a button took the key";
  input.key(Key::Escape, false, screen);
  EXPECT_EQ(calls(), Calls{"No"}) << "the quit panel's No before Resume";
  EXPECT_FALSE(input.take_back());
  no.set_active(false);
  tap(Key::Escape);
  EXPECT_EQ(calls(), Calls{"Resume"});
  e.find("Resume")->set_active(false);
  builder.build(e, 1000, 500, screen);
  input.key(Key::Escape, true, screen);
  EXPECT_TRUE(input.back_held()) << "nothing to press: the game's back key";
  input.key(Key::Escape, false, screen);
  EXPECT_TRUE(input.take_back());
  EXPECT_EQ(calls(), Calls{});
}

// A digit matches either the argument of the click, as with Level3, or the label on the button, as
// with Five. Digit 4 matches neither and does nothing.
TEST_F(KeyPathTest, DigitsPickNumberedButtonsByArgumentOrLabel) {
  button("Level3", *ui, {-4, 0, 0}, "LoadNextlevel", 3);
  GameObject& five = button("Five", *ui, {4, 0, 0}, "levelMethod");
  five.add_component<engine::TextLabel>().text = "5";
  button("Menu", *ui, {0, 3, 0}, "MenuBtnUp");
  struct Case {
    Key key;
    Calls expected;
  };
  const Case cases[] = {
      {Key::Digit3, {"Level3"}}, {Key::Digit5, {"Five"}}, {Key::Digit4, {}}, {Key::M, {"Menu"}},
  };
  for (const Case& c : cases) {
    tap(c.key);
    EXPECT_EQ(calls(), c.expected) << player::key_name(c.key);
  }
  // With a text field in view, letters and digits are typed, not pressed.
  e.create_object("Name", ui).add_component<engine::InputField>();
  // Without the attached engine the input could not find the text field, and the two taps below
  // would press Level3 and Menu.
  input.attach(e);
  tap(Key::Digit3);
  tap(Key::M);
  EXPECT_EQ(calls(), Calls{});
  EXPECT_TRUE(input.typing());
}

// Arrows go to the nearest button in their direction: from Right, Down finds Below although it
// lies 3.5 units to the left, and Up from there finds Middle, only half a unit aside. Tab follows
// reading order and wraps round, from Right to Below and then to Left.
TEST_F(KeyPathTest, ArrowsMoveTheFocusToTheNearestButtonAheadAndEnterPressesIt) {
  // A row of three over a wide button: Replay is the default.
  button("Left", *ui, {-4, 1, 0}, "MenuBtnUp");
  button("Middle", *ui, {0, 1, 0}, "NextLevelBtnUp");
  button("Right", *ui, {4, 1, 0}, "quit_No");
  GameObject& below = button("Below", *ui, {0.5f, -2, 0}, "ReplayBtnUp");
  // Reads the focus against the list that tap has just built, and gives an empty string when no
  // button is in focus.
  auto focused = [&]() -> std::string {
    const auto f = input.focus().current(screen);
    return f && f->button ? f->button->game_object().name() : "";
  };
  struct Step {
    Key key;
    const char* focus;
  };
  const Step steps[] = {
      {Key::Up, "Middle"},     // the first arrow shows the ring on the default button (Next)
      {Key::Left, "Left"},     {Key::Left, "Left"},  // nothing further left: it stays
      {Key::Right, "Middle"},  {Key::Right, "Right"}, {Key::Down, "Below"},
      {Key::Up, "Middle"},     {Key::Tab, "Right"},  {Key::Tab, "Below"}, {Key::Tab, "Left"},
  };
  for (const Step& step : steps) {
    tap(step.key);
    EXPECT_EQ(focused(), step.focus) << "after " << player::key_name(step.key);
  }
  EXPECT_EQ(calls(), Calls{}) << "moving the focus presses nothing";
  tap(Key::Return);
  EXPECT_EQ(calls(), Calls{"Left"});
  // The focused button gone (a panel closed), Enter is the default again.
  e.find("Left")->set_active(false);
  tap(Key::Return);
  EXPECT_EQ(calls(), Calls{"Middle"});
  (void)below;
}

// A press that finds no button is kept as waiting instead of being lost. refresh tries it again on
// the new list, and from then on the button is held normally, so the release clicks it.
TEST_F(KeyPathTest, AKeyHeldBeforeItsButtonAppearsActsOnceItAppears) {
  GameObject& next = button("Next", *ui, {0, 0, 0}, "NextLevelBtnUp");
  next.set_active(false);
  builder.build(e, 1000, 500, screen);
  input.key(Key::Return, true, screen);
  EXPECT_TRUE(input.waiting());
  next.set_active(true);
  builder.build(e, 1000, 500, screen);
  input.refresh(screen);
  EXPECT_FALSE(input.waiting());
  EXPECT_TRUE(next.require<engine::Button>().held());
  input.key(Key::Return, false, screen);
  EXPECT_EQ(calls(), Calls{"Next"});
}

}  // namespace

namespace {

// The settings panel's controls on a small screen: 50 pixels a unit, the origin at (500, 250).
class ControlsTest : public ::testing::Test {
 protected:
  // The slider is 6 units wide around x 500, which is 300 pixels from 350 to 650. With a range
  // from -80 to 0, each pixel is worth about 0.27.
  void SetUp() override {
    GameObject& ui = e.create_object("UI");
    auto& cam = ui.add_component<engine::Camera>();
    cam.overlay = true;
    cam.view_size = 5;
    GameObject& t = e.create_object("Music", &ui);
    t.set_local_position({-3, 2, 0});
    toggle = &t.add_component<engine::Toggle>();
    GameObject& s = e.create_object("Level", &ui);
    s.set_local_position({0, -1, 0});
    s.set_local_scale({6, 0.4f, 1});
    slider = &s.add_component<engine::Slider>();
    slider->min_value = -80;
    slider->max_value = 0;
    builder.build(e, 1000, 500, screen);
  }
  engine::Engine e;
  engine::Toggle* toggle = nullptr;
  engine::Slider* slider = nullptr;
  player::DrawListBuilder builder;
  player::DrawList screen;
  Input input;
};

TEST_F(ControlsTest, ATapFlipsAToggleAndADragMovesASlider) {
  ASSERT_EQ(screen.controls().size(), 2u);
  // The toggle's centre is at (350, 150), 3 units left of the origin and 2 above it; the tap lands
  // 10 pixels lower.
  input.pointer_down(-1, {350, 160}, screen, true);  // the toggle's switch, under its label
  input.pointer_up(-1, {350, 160}, screen);
  EXPECT_TRUE(toggle->is_on);
  // The slider's track runs 6 units from x 350 to 650: the middle is -40.
  input.pointer_down(-1, {500, 300}, screen, true);
  EXPECT_NEAR(slider->value, -40, 0.5f);
  // A y of 320 is below the track, which is only 20 pixels high around 300. The drag keeps the
  // slider anyway and follows x alone, and x 100, left of the track, is held at the minimum.
  input.pointer_move(-1, {650, 320});
  EXPECT_NEAR(slider->value, 0, 0.01f);
  input.pointer_move(-1, {100, 320});
  EXPECT_NEAR(slider->value, -80, 0.01f);
  input.pointer_up(-1, {100, 320}, screen);
  input.pointer_move(-1, {500, 300});
  EXPECT_NEAR(slider->value, -80, 0.01f) << "the drag ended with the pointer";
}

// Up and Down choose a control, Left and Right change the chosen one. The first arrow is used up
// by showing the ring, so the toggle stays off until the second Right.
TEST_F(ControlsTest, ArrowsChooseAControlLeftAndRightChangeItEnterFlipsAToggle) {
  auto tap = [&](Key k) {
    input.key(k, true, screen);
    input.key(k, false, screen);
  };
  auto focused = [&] { return input.focus().current(screen); };
  tap(Key::Right);  // the first arrow only shows the ring, on the first control in reading order
  ASSERT_TRUE(focused());
  EXPECT_EQ(focused()->toggle, toggle);
  EXPECT_FALSE(toggle->is_on);
  tap(Key::Right);
  EXPECT_TRUE(toggle->is_on);
  tap(Key::Return);
  EXPECT_FALSE(toggle->is_on) << "Enter flips the toggle in focus";
  tap(Key::Down);
  ASSERT_TRUE(focused());
  EXPECT_EQ(focused()->slider, slider);
  tap(Key::Left);
  // One step is a tenth of the range: 80 / 10 = 8 below the maximum of 0.
  EXPECT_FLOAT_EQ(slider->value, -8);
  tap(Key::Up);
  EXPECT_EQ(focused()->toggle, toggle);
  tap(Key::Up);
  EXPECT_EQ(focused()->toggle, toggle) << "nothing above: the focus stays";
}

// A pointer event carries a position in place of a key, and move marks a drag between down and up.
// Only a pointer can move, so "1 move Up" is refused.
TEST(KeyEvents, PointerEventsRoundTrip) {
  std::string error;
  auto events = player::parse_key_events("1 down pointer 640 447\n1.5 move pointer 650 450\n2 up pointer 650 450\n",
                                         error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 3u);
  EXPECT_TRUE((*events)[0].pointer && (*events)[0].down && !(*events)[0].move);
  EXPECT_TRUE((*events)[1].move);
  EXPECT_FLOAT_EQ((*events)[2].at.x, 650);
  EXPECT_EQ(player::format_key_event((*events)[1]), "1.500 move pointer 650 450");
  EXPECT_FALSE(player::parse_key_events("1 down pointer 640\n", error));
  EXPECT_EQ(error, "line 1: expected SECONDS down|up|move pointer X Y");
  EXPECT_FALSE(player::parse_key_events("1 move Up\n", error));
  EXPECT_FALSE(player::parse_key_events("1 down pointer x 3\n", error));
  EXPECT_EQ(error, "line 1: \"x\" is not a pixel position");
}

}  // namespace
