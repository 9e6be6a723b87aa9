/*
 * Turns key presses, pointer events and typed text into presses of on-screen buttons, changes to
 * toggles and sliders, pointer events for scene objects, and edits of a text field. A key is
 * mapped to an action, and the action to a button found in the current draw list; what is down
 * stays in member lists until the matching up, a scene unload or a release of everything. Buttons
 * are matched by the operation they are bound to, so the caller must pass a draw list that shows
 * what the player sees now. Keys that found no button are retried once a frame. The second half
 * replays recorded events through the same entry points and converts them to and from a line-based
 * text form.
 */
#include "app/player/input.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/core/touch.hpp"
#include "app/player/ad_standins.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"
#include "platform/ui_controls.hpp"
#include "platform/file_io.hpp"
#include "platform/game_object.hpp"
#include "platform/input_field.hpp"

namespace player {

using engine::GameObject;

namespace {

// Indexed by the value of Key, so the order must follow the enum: Return is 9 and sits in the
// tenth place. A new key needs an entry at the same position here and in kKeyActions.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "Up", "Down", "Left", "Right", "W", "A", "S", "D", "P", "Return", "Escape", "C"};

// Also in Key order, which puts A (5) before S (6), hence Left before Brake in the second row. A
// forgotten last entry would still compile and turn into Accelerate, the action with value 0.
constexpr std::array<Action, static_cast<std::size_t>(Key::Count)> kKeyActions = {
    Action::Accelerate, Action::Brake, Action::Left,  Action::Right, Action::Accelerate, Action::Left,
    Action::Brake,      Action::Right, Action::Pause, Action::Ok,    Action::Back, Action::Camera};

// Neither overload checks the range; callers rule out Count before they index a table with the
// result.
std::size_t index(Key k) { return static_cast<std::size_t>(k); }
std::size_t index(Action a) { return static_cast<std::size_t>(a); }

}  // namespace

// The "?" for an out-of-range key is not a name key_from_name knows, so an event recorded with it
// would be refused on reading back.
std::string_view key_name(Key key) { return key < Key::Count ? kKeyNames[index(key)] : "?"; }

// The match is exact, case included: "up" finds nothing, "Up" does.
std::optional<Key> key_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

Action action_of(Key key) { return key < Key::Count ? kKeyActions[index(key)] : Action::Count; }

const std::vector<ActionBinding>& action_bindings() {
  // An action with several rows presses the first of them a finger could press now: Enter
  // is the default button of the panel on top, P pauses or resumes.
  static const std::vector<ActionBinding> bindings = {
      {Action::Accelerate, "movedown", true},   {Action::Brake, "stop", true},
      {Action::Left, "leftdown", true},         {Action::Right, "rightdown", true},
      {Action::Pause, "PauseBtnUp", false},     {Action::Pause, "ResumeBtnUp", false},
      {Action::Ok, "okbtn", false},             {Action::Ok, "ResumeBtnUp", false},
      {Action::Ok, "NextLevelBtnUp", false},    {Action::Ok, "SettingsPanelOk", false},
      {Action::Ok, "Accept", false},            {Action::Ok, "PrivacyOkay", false},
      {Action::Ok, "accept", false},            {Action::Ok, "next", false},
      {Action::Ok, "PlayBtnUp", false},         {Action::Ok, "LoadNextlevel", false},
      {Action::Ok, "ReplayBtnUp", false},       {Action::Camera, "NextView", false},
  };
  return bindings;
}

// on_press holds one operation while on_click is a list, so a click button matches when any of its
// bindings carries the operation, whatever else it calls.
bool button_matches(const engine::Button& button, const ActionBinding& binding) {
  if (binding.on_press) return button.on_press == binding.operation;
  return std::any_of(button.on_click.begin(), button.on_click.end(),
                     [&](const engine::Binding& b) { return b.operation == binding.operation; });
}

// Entries are dropped without a release, since their buttons are gone. The counts in action_keys_
// stay, so a key still held across the load is picked up by refresh() and presses the new scene's
// button.
void Input::scene_unloaded() {
  std::erase_if(slides_, [](const Slide& s) { return s.slider->destroyed() || s.slider->game_object().destroyed(); });
  std::erase_if(held_, [](const Held& h) { return h.button->destroyed() || h.button->game_object().destroyed(); });
  std::erase_if(grabs_, [](const Grab& g) { return g.object->destroyed(); });
}

// `already` is worked out before the new entry goes in, or it would find itself. The entry is
// stored before the button's own press runs, so anything that press sets off already sees the
// button as held.
void Input::press(Source source, std::int64_t id, engine::Button* button) {
  const bool already = std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.button == button; });
  held_.push_back({source, id, button});
  // A button held by a key and the mouse at once goes down once and up once.
  if (!already) button->press();
}

// Takes out one hold and lets the button up only when no other hold on it remains. With Enter and
// a finger on the same button, the first to come up just removes its entry, and the last one
// decides by its `inside` whether it is a click.
void Input::release(Source source, std::int64_t id, bool inside) {
  auto it = std::find_if(held_.begin(), held_.end(),
                         [&](const Held& h) { return h.source == source && h.id == id; });
  if (it == held_.end()) return;
  // Copied out because the erase below invalidates the iterator.
  engine::Button* button = it->button;
  held_.erase(it);
  if (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.button == button; })) return;
  if (!button->destroyed() && !button->game_object().destroyed()) button->release(inside);
}

void Input::key(Key key, bool down, const DrawList& screen) {
  if (key >= Key::Count) return;
  // A full-screen ad takes the key presses (the back key closes it); releases still reach
  // the game so that nothing stays held. Here, so that replayed keys meet it too.
  if (down && engine_ && ad_key(engine_->services().ads, key == Key::Escape, down)) return;
  // A down that an ad took never set the flag, so its later up ends here too and cannot push the
  // count below zero.
  if (keys_down_[index(key)] == down) return;  // auto-repeat, or an up without a down
  keys_down_[index(key)] = down;
  const Action action = action_of(key);
  // Counts the keys down for one action, as two keys may share it. Up down gives 1 and presses; W
  // down gives 2 and returns; Up released gives 1 and returns; W released gives 0 and lets the
  // button go.
  int& count = action_keys_[index(action)];
  count += down ? 1 : -1;
  if (down && count != 1) return;  // W while Up is held: the button is already down
  if (!down && count != 0) return;
  // The back key has no button: the press is only noted here until take_back() collects it.
  if (action == Action::Back) {
    if (down) back_ = true;
    return;
  }
  // The hold is filed under the action rather than the key, so whichever of its keys comes up last
  // finds it.
  const auto id = static_cast<std::int64_t>(action);
  if (!down) {
    // A key has no position to slide off the button, so its release counts as inside.
    release(Source::Key, id, true);
    return;
  }
  if (engine::Button* button = key_target(action, screen)) {
    press(Source::Key, id, button);
    return;
  }
  // Reached only when no button answers the action, so a driving button on screen wins over the
  // toggles and sliders.
  control_key(action, screen);
}

bool Input::control_key(Action action, const DrawList& screen) {
  const auto& controls = screen.controls();
  // An empty list must leave here, as the steps below take a remainder by its size.
  if (controls.empty()) return false;
  const std::size_t n = controls.size();
  switch (action) {
    // Adding n - 1 instead of subtracting 1 keeps the unsigned value from wrapping: with three
    // controls, focus 0 becomes (0 + 2) % 3 = 2. The remainder also brings back into range a focus
    // left over from a longer list.
    case Action::Accelerate: focus_ = (focus_ + n - 1) % n; return true;
    case Action::Brake: focus_ = (focus_ + 1) % n; return true;
    case Action::Left:
    case Action::Right: {
      // focus_ may date from a screen with more controls, hence the remainder before indexing.
      const ControlRegion& c = controls[focus_ % n];
      if (c.toggle) {
        c.toggle->toggle();
      } else if (c.slider) {
        // Ten presses cross the whole range: a slider from -10 to 10 moves by 2.
        const float step = (c.slider->max_value - c.slider->min_value) / 10;
        c.slider->set_value(c.slider->value + (action == Action::Right ? step : -step));
      }
      return true;
    }
    default: return false;
  }
}

// Walks the binding rows in table order and, within a row, the buttons on screen. The first row
// with a pressable button ends the search, so the order of rows for one action is its priority:
// with both "okbtn" and "PlayBtnUp" pressable, Enter takes "okbtn".
engine::Button* key_target(Action action, const DrawList& screen) {
  for (const ActionBinding& binding : action_bindings()) {
    if (binding.action != action) continue;
    engine::Button* best = nullptr;
    int best_argument = 0;
    for (const ButtonRegion& region : screen.buttons()) {
      // Keys press only what a finger could: shown, on screen and not covered. (Buttons wholly
      // off screen, like dialogs waiting to slide in, are passed over before asking.)
      const Rect& r = region.rect;
      const bool on_screen = r.x < static_cast<float>(screen.width()) && r.y < static_cast<float>(screen.height()) &&
                             r.x + r.w > 0 && r.y + r.h > 0;
      if (!on_screen || !button_matches(*region.button, binding) || !app::finger_tap(screen, *region.button)) continue;
      // Among buttons of one operation (the level buttons), the lowest argument comes first.
      int argument = 0;
      // A button without an argument counts as 0 and so goes ahead of those with positive ones.
      for (const engine::Binding& b : region.button->on_click) {
        if (b.operation == binding.operation && b.argument) argument = *b.argument;
      }
      // Arguments 3, 1, 2 select the button with 1. The comparison is strict, so on a tie the
      // button listed first stays.
      if (!best || argument < best_argument) {
        best = region.button;
        best_argument = argument;
      }
    }
    if (best) return best;
  }
  return nullptr;
}

// Compares the key counts with the holds: an action with a key down but no key-sourced entry in
// held_ is still waiting. This covers a key pressed too early as well as one whose button a scene
// load removed.
bool Input::waiting() const {
  for (std::size_t a = 0; a < static_cast<std::size_t>(Action::Count); ++a) {
    if (static_cast<Action>(a) == Action::Back || action_keys_[a] <= 0) continue;
    const auto id = static_cast<std::int64_t>(a);
    if (std::none_of(held_.begin(), held_.end(),
                     [&](const Held& h) { return h.source == Source::Key && h.id == id; })) {
      return true;
    }
  }
  return false;
}

void add_key_hints(DrawList& screen, std::size_t focus) {
  if (!screen.controls().empty()) {
    // The remainder allows a focus kept from a screen with more controls.
    const Rect r = screen.controls()[focus % screen.controls().size()].rect;
    DrawCommand& ring = screen.add(DrawKind::Polygon, Layer::Overlay, nullptr);
    ring.points = {Point{r.x, r.y}, Point{r.x + r.w, r.y}, Point{r.x + r.w, r.y + r.h}, Point{r.x, r.y + r.h}};
    ring.count = 4;
    ring.fill = {1, 1, 1, 0.08f};
    ring.outline = {1, 0.85f, 0.2f, 1};
    DrawCommand& how = screen.add(DrawKind::Text, Layer::Overlay, nullptr);
    how.text = "\u2191\u2193 choose  \u2190\u2192 change";
    how.centre = {r.x + r.w / 2, r.y + r.h + 10};
    how.text_height = 14;
    how.fill = {1, 0.85f, 0.2f, 1};
  }
  // Listed in Action order, since the loop below casts the position back to an Action.
  static constexpr std::array<std::string_view, static_cast<std::size_t>(Action::Count)> kHints = {
      "\u2191 W", "\u2193 S", "\u2190 A", "\u2192 D", "P", "Enter", "", "C"};
  for (std::size_t a = 0; a < kHints.size(); ++a) {
    if (kHints[a].empty()) continue;
    // Asks the same function that key() uses, so a tag appears only where the key would really act
    // at this moment.
    const engine::Button* button = key_target(static_cast<Action>(a), screen);
    const ButtonRegion* region = button ? screen.region_of(button) : nullptr;
    if (!region) continue;
    // A button whose picture is hidden (its mesh off) still takes presses, but shows no tag.
    const bool pictured = std::any_of(screen.commands().begin(), screen.commands().end(), [&](const DrawCommand& c) {
      return c.object == &button->game_object();
    });
    if (!pictured) continue;
    const Rect r = region->rect;
    // Tag height follows the button within limits: 60 pixels give 18, while 30 would give 9 and is
    // raised to 14, and 100 would give 30 and is cut to 22.
    const float h = std::clamp(r.h * 0.3f, 14.0f, 22.0f);
    const float w = h * (0.7f + 0.55f * static_cast<float>(kHints[a].size() > 3 ? 4 : kHints[a].size()));
    // Puts the tag in the button's top right corner, two pixels in from both edges.
    const Point c{r.x + r.w - w / 2 - 2, r.y + h / 2 + 2};
    DrawCommand& tag = screen.add(DrawKind::Polygon, Layer::Overlay, &button->game_object());
    tag.points = {Point{c.x - w / 2, c.y - h / 2}, Point{c.x + w / 2, c.y - h / 2}, Point{c.x + w / 2, c.y + h / 2},
                  Point{c.x - w / 2, c.y + h / 2}};
    tag.count = 4;
    tag.fill = {0.12f, 0.12f, 0.16f, 0.85f};
    tag.outline = {1, 1, 1, 0.8f};
    DrawCommand& text = screen.add(DrawKind::Text, Layer::Overlay, &button->game_object());
    text.text = kHints[a];
    text.centre = c;
    text.text_height = h * 0.8f;
    text.fill = {1, 1, 1, 1};
  }
}

// Relies on the counts kept by key() and skips actions that already hold a button, so calling it
// each frame presses nothing twice. Toggles and sliders are not tried here: a held arrow changes
// them by one step per press.
void Input::refresh(const DrawList& screen) {
  // A key held before its button appeared acts once the button is there.
  for (std::size_t a = 0; a < static_cast<std::size_t>(Action::Count); ++a) {
    const auto action = static_cast<Action>(a);
    if (action == Action::Back || action_keys_[a] <= 0) continue;
    const auto id = static_cast<std::int64_t>(a);
    const bool held = std::any_of(held_.begin(), held_.end(),
                                  [&](const Held& h) { return h.source == Source::Key && h.id == id; });
    if (held) continue;
    if (engine::Button* button = key_target(action, screen)) press(Source::Key, id, button);
  }
}

// Offers the press in a fixed order and stops at the first taker: an ad, a button, a toggle or
// slider, then an object of the scene. Without multi-touch, a further pointer is ignored while
// another holds a button.
void Input::pointer_down(std::int64_t id, Point at, const DrawList& screen, bool multi_touch) {
  if (engine_ && ad_press(engine_->services().ads, at, screen.width(), screen.height())) return;
  const bool pointer_held = std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.source == Source::Pointer; });
  if (pointer_held && !multi_touch) return;
  const ButtonRegion* region = screen.button_at(at);
  if (region) {
    press(Source::Pointer, id, region->button);
    return;
  }
  if (const ControlRegion* control = screen.control_at(at)) {
    // The returned pointer points into controls(), so the distance from its start is the index.
    // Moving the focus here lets the arrow keys carry on from the control last touched.
    focus_ = static_cast<std::size_t>(control - screen.controls().data());
    if (control->toggle) {
      control->toggle->toggle();
    } else if (control->slider) {
      slides_.push_back({id, control->slider, control->track});
      // Sets the slider to the touched place at once instead of waiting for the first movement;
      // the slide must be in the list before this call.
      pointer_move(id, at);
    }
    return;
  }
  const GameObject* hit = screen.pointer_target_at(at);
  if (!hit || !engine_) return;
  auto* object = const_cast<GameObject*>(hit);  // the draw list only reads the scene
  // Stored before the Down event goes out, so that if the object's hook ends in a scene load,
  // scene_unloaded() finds the grab and can drop it.
  grabs_.push_back({id, object, at, false});
  send(*object, engine::PointerPhase::Down, id, at);
}

void Input::pointer_move(std::int64_t id, Point at) {
  // A track without width is passed over, as the position is divided by it. With the track at x =
  // 100 and 200 wide, a pointer at 150 gives t = 0.25, which is 2.5 on a slider from 0 to 10;
  // beyond the ends, t stays at 0 or 1.
  for (const Slide& s : slides_) {
    if (s.id != id || s.track.w <= 0) continue;
    const float t = std::clamp((at.x - s.track.x) / s.track.w, 0.0f, 1.0f);
    s.slider->set_value(s.slider->min_value + t * (s.slider->max_value - s.slider->min_value));
  }
  // By index: a drag hook may end in a scene load that drops grabs.
  for (std::size_t i = 0; i < grabs_.size(); ++i) {
    if (grabs_[i].id != id) continue;
    // Place and flag are written before the send, because afterwards this index may be gone or
    // belong to another grab.
    grabs_[i].at = at;
    grabs_[i].moved = true;
    send(*grabs_[i].object, engine::PointerPhase::Drag, id, at);
  }
}

// Works with pointer_move(), which sets `moved`: a frame with movement has had its drag step, so
// only the flag is cleared; a frame without one sends a Drag at the last place. A fresh grab
// starts with the flag off and so gets a step even if the pointer never moves.
void Input::hold_drags() {
  for (std::size_t i = 0; i < grabs_.size(); ++i) {
    Grab& g = grabs_[i];
    const bool moved = g.moved;
    // Cleared before the send, since `g` may dangle once a drag hook has shortened the list.
    g.moved = false;
    if (!moved && !g.object->destroyed()) send(*g.object, engine::PointerPhase::Drag, g.id, g.at);
  }
}

// Dereferences engine_ unchecked: grabs are made only in pointer_down(), which returns first when
// no engine is attached.
void Input::send(GameObject& object, engine::PointerPhase phase, std::int64_t id, Point at) {
  engine::send_pointer(*engine_, object, phase, engine::PointerEvent{id, engine::Vec2{at.x, at.y}});
}

void Input::pointer_up(std::int64_t id, Point at, const DrawList& screen) {
  std::erase_if(slides_, [&](const Slide& s) { return s.id == id; });
  for (std::size_t i = 0; i < grabs_.size(); ++i) {
    if (grabs_[i].id != id) continue;
    GameObject* object = grabs_[i].object;
    // Removed before the Up event, so a hook that loads a scene meets a list without this grab;
    // the object pointer was copied out for that reason.
    grabs_.erase(grabs_.begin() + static_cast<std::ptrdiff_t>(i));
    send(*object, engine::PointerPhase::Up, id, at);
    return;
  }
  auto it = std::find_if(held_.begin(), held_.end(),
                         [&](const Held& h) { return h.source == Source::Pointer && h.id == id; });
  if (it == held_.end()) return;
  // Looks the button up where it is now, not where it was pressed. If it has left the screen there
  // is no region, and the release is not a click.
  const ButtonRegion* region = screen.region_of(it->button);
  release(Source::Pointer, id, region && region->rect.contains(at));
}

void Input::release_all() {
  slides_.clear();
  while (!held_.empty()) {
    // A copy, because release() erases the entry. Each pass removes one hold, which ends the loop,
    // and a button held twice still goes up once.
    const Held h = held_.back();
    release(h.source, h.id, false);
  }
  // With flags and counts at zero, a key-up that arrives later is ignored by key(), and the next
  // key-down starts from a clean count.
  std::fill(std::begin(keys_down_), std::end(keys_down_), false);
  std::fill(std::begin(action_keys_), std::end(action_keys_), 0);
}

bool Input::take_back() {
  const bool b = back_;
  back_ = false;
  return b;
}

// "First" means the order of the scene's object list, not the place on screen; inactive objects
// and disabled fields are passed over.
engine::InputField* Input::field_in_view() const {
  if (!engine_) return nullptr;
  for (const auto& o : engine_->active_scene_object().objects()) {
    if (o->destroyed() || !o->active_in_hierarchy()) continue;
    if (auto* f = o->get_component<engine::InputField>(); f && f->enabled()) return f;
  }
  return nullptr;
}

// Filters by whole characters, so the text is decoded, checked with `can_show` and encoded again
// before the field sees it. A null `can_show` lets everything through, and with no field in view
// the result is 0.
std::size_t Input::text(std::string_view utf8, bool (*can_show)(char32_t, void*), void* context) {
  engine::InputField* field = field_in_view();
  if (!field) return 0;
  std::u32string chars;
  engine::decode_utf8(utf8, chars);
  std::string shown;
  for (char32_t c : chars) {
    if (!can_show || can_show(c, context)) engine::append_utf8(shown, c);
  }
  return field->type(shown);
}

void Input::erase() {
  if (engine::InputField* field = field_in_view()) field->backspace();
}

// Events due together are delivered in order against the same `screen`, so a button that the first
// one brings up is not yet there for the second. A key that misses this way is left to refresh().
void KeyReplay::deliver(double now, Input& input, const DrawList& screen) {
  for (; due(now); ++next_) {
    const KeyEvent& e = events_[next_];
    if (!e.text.empty()) {
      input.text(e.text);
    } else if (e.erase) {
      input.erase();
    } else if (!e.pointer) {
      // The kind is told by which fields are set, so the order of tests matters: text, erase, then
      // pointer. `move` must come before `down`, which is true by default and stays so in a parsed
      // move.
      input.key(e.key, e.down, screen);
    } else if (e.move) {
      input.pointer_move(-1, e.at);
    } else if (e.down) {
      input.pointer_down(-1, e.at, screen, true);
    } else {
      input.pointer_up(-1, e.at, screen);
    }
  }
}

namespace {

// A typed text in quotes: \" \\ \n \t \r and \xHH for the other control bytes (and DEL);
// every other byte as it is, so UTF-8 and broken UTF-8 alike come back byte for byte.
std::string escape_text(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // As a signed char, a byte of 0x80 or more would be negative, pass the test for control bytes
    // and be escaped, breaking up UTF-8 text.
    const auto ch = static_cast<unsigned char>(c);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (ch < 0x20 || ch == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", ch);
          out += hex;
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  return out + "\"";
}

// The quoted text at the start of `in` (its opening quote included) into `out`; `end` is the
// length read, the closing quote included.
bool unescape_text(std::string_view in, std::string& out, std::size_t& end, std::string& why) {
  // Gives the value of a hex digit in either case, or -1 for another character.
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  // Starts at 1 to step over the opening quote. `out` is appended to as it goes, so after a
  // failure it may hold part of the text.
  for (std::size_t i = 1; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '"') {
      end = i + 1;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last byte has nothing to escape, so the line is reported as lacking its
    // closing quote.
    if (++i == in.size()) break;
    switch (in[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'x': {
        // Both digits must lie inside the line before they are read. "\x1f" gives 1 * 16 + 15 =
        // 31, and the skip by two leaves i on the last digit for the loop to step past.
        const int h = i + 2 < in.size() ? hex(in[i + 1]) : -1, l = i + 2 < in.size() ? hex(in[i + 2]) : -1;
        if (h < 0 || l < 0) {
          why = "\\x needs two hex digits";
          return false;
        }
        out += static_cast<char>(h * 16 + l);
        i += 2;
        break;
      }
      default:
        why = "unknown escape " + escape_text(in.substr(i - 1, 2)) + " in the text";
        return false;
    }
  }
  why = "the text has no closing quote";
  return false;
}

// Where the opening quote of "SECONDS text "..."" sits in `line`, or npos for another line.
std::size_t quoted_text_at(std::string_view line) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::size_t i = 0;
  while (i < line.size() && blank(line[i])) ++i;
  while (i < line.size() && !blank(line[i])) ++i;  // the time
  const std::size_t gap = i;
  while (i < line.size() && blank(line[i])) ++i;
  if (i == gap || line.substr(i, 4) != "text") return std::string_view::npos;
  i += 4;
  const std::size_t gap2 = i;
  while (i < line.size() && blank(line[i])) ++i;
  return i > gap2 && i < line.size() && line[i] == '"' ? i : std::string_view::npos;
}

}  // namespace

// All or nothing: the first bad line sets `error` with its number, counted from 1 with blank and
// comment lines included, and no events are returned.
std::optional<std::vector<KeyEvent>> parse_key_events(std::string_view text, std::string& error) {
  std::vector<KeyEvent> events;
  int line_number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++line_number;
    // "SECONDS text "..."": every byte as typed (spaces, '#'), escaped where it must be.
    std::string quoted_text;
    bool has_quoted = false;
    // A '#' before the quote makes the line a comment: in `# text "x"` the quote is at 7 but the
    // '#' at 0. With no '#' at all, find gives npos, which is greater than any position, so the
    // test holds.
    if (std::size_t q = quoted_text_at(line); q != std::string_view::npos && line.find('#') > q) {
      std::string why;
      std::size_t end = 0;
      if (!unescape_text(line.substr(q), quoted_text, end, why)) {
        error = "line " + std::to_string(line_number) + ": " + why;
        return std::nullopt;
      }
      std::string_view rest = line.substr(q + end);
      if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
      if (rest.find_first_not_of(" \t\r") != std::string_view::npos) {
        error = "line " + std::to_string(line_number) + ": unexpected " + escape_text(rest) + " after the text";
        return std::nullopt;
      }
      line = line.substr(0, q);  // "SECONDS text", read as words below
      has_quoted = true;
    }
    // Unquoted text loses what follows a '#' here, which is why format_key_event() quotes such
    // text.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      if (i > start) words.push_back(line.substr(start, i - start));
    }
    if (words.empty()) continue;
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(line_number) + ": " + what;
      return std::nullopt;
    };
    KeyEvent e;
    auto [end, ec] = std::from_chars(words[0].data(), words[0].data() + words[0].size(), e.seconds);
    // The whole word must be a number, so "1.5s" fails, and "inf" or "nan", which from_chars
    // accepts, are refused separately.
    if (ec != std::errc{} || end != words[0].data() + words[0].size() || !std::isfinite(e.seconds) ||
        e.seconds < 0) {
      return fail("\"" + std::string(words[0]) + "\" is not a time in seconds (0 or more)");
    }
    // KeyReplay looks only at the next event, so an earlier one behind it would be held up. Equal
    // times are fine and keep their order.
    if (!events.empty() && e.seconds < events.back().seconds) return fail("events must be in time order");
    if (has_quoted) {
      if (words.size() != 2 || words[1] != "text") return fail("expected SECONDS text \"TEXT\"");
      if (quoted_text.empty()) return fail("the text is empty");
      e.text = std::move(quoted_text);
      events.push_back(e);
      continue;
    }
    if (words.size() == 2 && words[1] == "erase") {
      e.erase = true;
      events.push_back(e);
      continue;
    }
    // Tested before the pointer form, so `3 text pointer 1 2` types "pointer 1 2". Words are
    // joined with one space, so a longer gap survives only in the quoted form.
    if (words.size() >= 3 && words[1] == "text") {
      for (std::size_t w = 2; w < words.size(); ++w) {
        if (w > 2) e.text += ' ';
        e.text += words[w];
      }
      events.push_back(e);
      continue;
    }
    const bool pointer = words.size() >= 3 && words[2] == "pointer";
    if (!pointer && words.size() != 3) return fail("expected SECONDS down|up KEY or SECONDS text WORDS");
    if (pointer && words.size() != 5) return fail("expected SECONDS down|up|move pointer X Y");
    if (words[1] == "down") {
      e.down = true;
    } else if (words[1] == "up") {
      e.down = false;
    } else if (pointer && words[1] == "move") {
      e.move = true;
    } else {
      return fail(std::string(pointer ? "expected down, up or move" : "expected down or up") + ", got \"" +
                  std::string(words[1]) + "\"");
    }
    if (pointer) {
      float xy[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        const std::string_view w = words[static_cast<std::size_t>(3 + k)];
        auto [p, err] = std::from_chars(w.data(), w.data() + w.size(), xy[k]);
        // Fractions and negative positions pass; trailing characters and non-finite values do not.
        if (err != std::errc{} || p != w.data() + w.size() || !std::isfinite(xy[k])) {
          return fail("\"" + std::string(w) + "\" is not a pixel position");
        }
      }
      e.pointer = true;
      e.at = {xy[0], xy[1]};
      events.push_back(e);
      continue;
    }
    auto key = key_from_name(words[2]);
    if (!key) {
      std::string known;
      for (std::string_view n : kKeyNames) known += (known.empty() ? "" : ", ") + std::string(n);
      return fail("unknown key \"" + std::string(words[2]) + "\" (known: " + known + ")");
    }
    e.key = *key;
    events.push_back(e);
  }
  return events;
}

std::optional<std::vector<KeyEvent>> read_key_events(const std::string& path, std::string& error) {
  std::string text;
  engine::IoStatus status = engine::read_text_file(path, text);
  if (!status.ok()) {
    error = status.message;
    return std::nullopt;
  }
  auto events = parse_key_events(text, error);
  if (!events) error = path + ": " + error;
  return events;
}

std::string format_key_event(const KeyEvent& event) {
  // Room for any finite double, so a far-off time still reads back whole.
  auto fixed = [](double v, int decimals) {
    // The largest double has 309 digits before the point; with a sign, the point, three decimals
    // and the closing zero it stays well under 400.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return std::string(buf);
  };
  // Rounded to milliseconds, 1.23456 becoming 1.235. Rounding never swaps two times, so a
  // recording in order stays in order.
  const std::string time = fixed(event.seconds, 3);
  if (!event.text.empty()) {
    // Plain words read back as they stand; anything else (spaces that words would lose, a
    // '#', a quote, control bytes) goes quoted.
    bool plain = event.text.front() != ' ' && event.text.back() != ' ' && event.text.front() != '"' &&
                 event.text.find("  ") == std::string::npos;
    // Tabs and line breaks fall below 0x20 and force quotes. A quote inside the text does not,
    // since only one right after "text" starts the quoted form.
    for (const char c : event.text) {
      const auto ch = static_cast<unsigned char>(c);
      plain = plain && ch >= 0x20 && ch != 0x7f && ch != '#';
    }
    return time + " text " + (plain ? event.text : escape_text(event.text));
  }
  if (event.erase) return time + " erase";
  if (event.pointer) {
    // Positions are rounded to whole pixels, and `move` is asked first because `down` may be true
    // in a move.
    return time + (event.move ? " move" : event.down ? " down" : " up") + " pointer " +
           fixed(static_cast<double>(event.at.x), 0) + " " + fixed(static_cast<double>(event.at.y), 0);
  }
  return time + (event.down ? " down " : " up ") + std::string(key_name(event.key));
}

}  // namespace player
