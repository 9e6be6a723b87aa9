/*
 * Maps keys to actions and actions to the on-screen buttons they press. Names and actions sit in
 * tables indexed by the enum values, so the order of the enums in keys.hpp is part of the data
 * here. `key_target` takes an action, walks the screen's button regions and picks one: by number
 * for the Pick actions, otherwise by the rows of `action_bindings`, tried in order. Nothing here
 * presses a button or keeps state between calls; the constant tables are all that is shared.
 */
#include "app/player/keys.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "app/core/touch.hpp"
#include "platform/button.hpp"
#include "platform/game_object.hpp"
#include "platform/render.hpp"
#include "platform/text_label.hpp"

namespace player {

namespace {

constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);

// Indexed by `Key`, so the order must be the enum's. The length of a name matters too:
// `types_character` takes a one-character name to mean a typing key.
constexpr std::array<std::string_view, kKeys> kKeyNames = {
    "Up", "Down", "Left", "Right", "W", "A", "S", "D", "P", "Return", "Escape", "C",
    "R",  "M",    "Y",    "N",     "F", "V", "Tab", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// Also in `Key` order. A key added to the enum without an entry here still compiles: the missing
// tail is zero-filled, and zero is `Action::Accelerate`.
constexpr std::array<Action, kKeys> kKeyActions = {
    Action::Accelerate, Action::Brake,  Action::Left,      Action::Right,     Action::Accelerate, Action::Left,
    Action::Brake,      Action::Right,  Action::Pause,     Action::Ok,        Action::Back,       Action::Camera,
    Action::Replay,     Action::Menu,   Action::Yes,       Action::No,        Action::FreeDrive,  Action::Video,
    Action::NextFocus,
    Action::Pick1,      Action::Pick2,  Action::Pick3,     Action::Pick4,     Action::Pick5,      Action::Pick6,
    Action::Pick7,      Action::Pick8,  Action::Pick9};

std::size_t index(Key k) { return static_cast<std::size_t>(k); }

// One visible part is enough, but touching an edge is not: with x = -50 and w = 50 the right side
// lands on 0 and the button counts as off screen.
bool on_screen(const DrawList& screen, const Rect& r) {
  return r.x < static_cast<float>(screen.width()) && r.y < static_cast<float>(screen.height()) && r.x + r.w > 0 &&
         r.y + r.h > 0;
}

}  // namespace

std::string_view key_name(Key key) { return key < Key::Count ? kKeyNames[index(key)] : "?"; }

// The match is exact, case included: "up" gives nullopt, and so does the "?" that `key_name`
// returns for a value out of range.
std::optional<Key> key_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

bool types_character(Key key) {
  return key < Key::Count && kKeyNames[index(key)].size() == 1;
}

Action action_of(Key key) { return key < Key::Count ? kKeyActions[index(key)] : Action::Count; }

// Relies on Pick1 to Pick9 being consecutive in the enum: Pick3 lies 2 after Pick1, which gives 3.
// The 0 for other actions lets callers use the result as a condition.
int pick_number(Action action) {
  if (action < Action::Pick1 || action > Action::Pick9) return 0;
  return static_cast<int>(action) - static_cast<int>(Action::Pick1) + 1;
}

// Screen y grows downwards, so Accelerate (the up arrow) is -1.
Point arrow_direction(Action action) {
  switch (action) {
    case Action::Accelerate: return {0, -1};
    case Action::Brake: return {0, 1};
    case Action::Left: return {-1, 0};
    case Action::Right: return {1, 0};
    default: return {0, 0};
  }
}

// Row order is priority, since `key_target` stops at the first row that yields a button. Moving a
// row changes what a key does when several panels' buttons can be pressed at once.
const std::vector<ActionBinding>& action_bindings() {
  // An action with several rows presses the first of them a finger could press now: Enter
  // is the default button of the panel on top, Escape the way back from it.
  static const std::vector<ActionBinding> bindings = {
      {Action::Accelerate, "movedown", true},
      {Action::Brake, "stop", true},
      {Action::Left, "leftdown", true},
      {Action::Right, "rightdown", true},
      {Action::Pause, "PauseBtnUp"},
      {Action::Pause, "ResumeBtnUp"},
      // Enter: what moves the player on from the panel in front.
      {Action::Ok, "okbtn"},
      {Action::Ok, "ResumeBtnUp"},
      {Action::Ok, "ok_RewardedPannel"},
      {Action::Ok, "Ok_CheckInternet"},
      {Action::Ok, "WatchVideo_yes"},
      {Action::Ok, "NextLevelBtnUp"},
      {Action::Ok, "SettingsPanelOk"},
      {Action::Ok, "Accept"},
      {Action::Ok, "PrivacyOkay"},
      {Action::Ok, "accept"},
      {Action::Ok, "next"},
      {Action::Ok, "quit_Yes"},
      {Action::Ok, "quitYes"},
      {Action::Ok, "PlayBtnUp"},
      {Action::Ok, "palyMethod"},
      {Action::Ok, "LoadNextlevel"},
      {Action::Ok, "levelMethod"},
      {Action::Ok, "ReplayBtnUp"},
      // Escape: the way back out of the panel in front (the quit panel's No, the pause
      // panel's Resume, a dialog's Menu, a screen's Back), else the game's own back key.
      {Action::Back, "quit_No"},
      {Action::Back, "quitNo"},
      {Action::Back, "SettingsPanelOk"},
      {Action::Back, "ok_RewardedPannel"},
      {Action::Back, "Ok_CheckInternet"},
      {Action::Back, "WatchVideo_No"},
      {Action::Back, "NotNow"},
      {Action::Back, "ResumeBtnUp"},
      {Action::Back, "BackBtnUp"},
      {Action::Back, "menu"},
      {Action::Back, "backButton2"},
      {Action::Back, {}, false, "back"},
      {Action::Back, "MenuBtnUp"},
      {Action::Back, "PauseBtnUp"},
      {Action::Camera, "NextView"},
      {Action::Replay, "ReplayBtnUp"},
      {Action::Menu, "MenuBtnUp"},
      {Action::Yes, "WatchVideo_yes"},
      {Action::Yes, "quit_Yes"},
      {Action::Yes, "quitYes"},
      {Action::No, "WatchVideo_No"},
      {Action::No, "quit_No"},
      {Action::No, "quitNo"},
      {Action::No, "NotNow"},
      {Action::FreeDrive, "FreeLevelUp"},
      {Action::Video, "WatchVideo"},
  };
  return bindings;
}

bool button_matches(const engine::Button& button, const ActionBinding& binding) {
  // A row with a sprite is decided by the picture alone; its operation and `on_press` are not
  // looked at.
  if (!binding.sprite.empty()) {
    const auto* sprite = button.game_object().get_component<engine::Sprite>();
    return sprite && sprite->sprite == binding.sprite;
  }
  if (binding.on_press) return button.on_press == binding.operation;
  return std::any_of(button.on_click.begin(), button.on_click.end(),
                     [&](const engine::Binding& b) { return b.operation == binding.operation; });
}

int button_number(const engine::Button& button) {
  // The first click binding with an argument settles the number, whatever its value, and the label
  // is then not read.
  for (const engine::Binding& b : button.on_click) {
    if (b.argument) return *b.argument;
  }
  const auto* label = button.game_object().get_component<engine::TextLabel>();
  if (!label || label->text.empty()) return 0;
  int n = 0;
  const char* end = label->text.data() + label->text.size();
  auto [p, ec] = std::from_chars(label->text.data(), end, n);
  // The whole label must parse: "3" gives 3, while "3x" stops before the end and gives 0. So do
  // "0", "-2" and a number too big for an int.
  return ec == std::errc{} && p == end && n > 0 ? n : 0;
}

engine::Button* key_target(Action action, const DrawList& screen) {
  // Keys press only what a finger could: shown, on screen and not covered. (Buttons wholly
  // off screen, like dialogs waiting to slide in, are passed over before asking.)
  auto pressable = [&](const ButtonRegion& region) {
    return on_screen(screen, region.rect) && static_cast<bool>(app::finger_tap(screen, *region.button, false));
  };
  // Digits never fall through to the binding rows: without a pressable button of that number the
  // key has no target. The cheap number test runs before the finger test.
  if (const int wanted = pick_number(action)) {
    for (const ButtonRegion& region : screen.buttons()) {
      if (button_number(*region.button) == wanted && pressable(region)) return region.button;
    }
    return nullptr;
  }
  for (const ActionBinding& binding : action_bindings()) {
    if (binding.action != action) continue;
    engine::Button* best = nullptr;
    int best_number = 0;
    for (const ButtonRegion& region : screen.buttons()) {
      if (!button_matches(*region.button, binding) || !pressable(region)) continue;
      // Among buttons of one operation (the level buttons), the lowest number comes first.
      const int number = button_number(*region.button);
      // With numbers 4, 2, 7 the 2 wins. A button without a number counts as 0 and so goes ahead
      // of numbered ones; on a tie the earlier region stays.
      if (!best || number < best_number) {
        best = region.button;
        best_number = number;
      }
    }
    if (best) return best;
  }
  return nullptr;
}

// In `Action` order. The empty entry is NextFocus, which presses no button, and `add_key_hints`
// skips empty tags. It also hides one-byte tags such as "P" while a text field is in view, so a
// tag's length has an effect.
std::string_view action_tag(Action action) {
  static constexpr std::array<std::string_view, static_cast<std::size_t>(Action::Count)> kTags = {
      "\u2191 W", "\u2193 S", "\u2190 A", "\u2192 D", "P", "Enter", "Esc", "C", "R", "M", "Y", "N", "F", "V", "",
      "1",        "2",        "3",        "4",        "5", "6",     "7",   "8", "9"};
  return action < Action::Count ? kTags[static_cast<std::size_t>(action)] : std::string_view{};
}

}  // namespace player
