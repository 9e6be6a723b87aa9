#pragma once
// Which key stands for which on-screen button. No window system's types: the window (and a
// later browser) translates its own key codes into `Key` at its edge.
//
// A key acts as a finger on the button it stands for, found by what the button is bound to
// in the scene (docs/player.md has the table): the arrows drive while the driving buttons are
// on screen and otherwise move the focus ring, Enter presses the focused button or the
// default button of the panel on top, Escape the way back, digits pick a numbered button.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/screen/draw_list.hpp"

namespace engine {
class Button;
}

namespace player {

// The window paints the screen model; its types read here as the window's own.
using namespace screen;

/// The keys the player maps, by the names SDL gives them.
enum class Key : std::uint8_t {
  Up, Down, Left, Right, W, A, S, D, P, Return, Escape, C,
  R, M, Y, N, F, V, Tab,
  Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Count
};

/// "Up", "Return", "3"...; the names SDL gives the keys.
std::string_view key_name(Key key);
std::optional<Key> key_from_name(std::string_view name);
/// True for the keys that type a character (letters and digits): in a text field they type.
bool types_character(Key key);

/// What a key does.
enum class Action : std::uint8_t {
  Accelerate, Brake, Left, Right, Pause, Ok, Back, Camera,
  Replay, Menu, Yes, No, FreeDrive, Video, NextFocus,
  Pick1, Pick2, Pick3, Pick4, Pick5, Pick6, Pick7, Pick8, Pick9,
  Count
};

Action action_of(Key key);
/// The number a Pick action picks (1 to 9), or 0 for the other actions.
int pick_number(Action action);
/// The arrows' direction as (dx, dy) in screen pixels' axes, or (0, 0) for other actions.
Point arrow_direction(Action action);

/// How the scene's buttons are found for an action: by the operation they are bound to, or
/// (with `sprite` set) by the picture they show.
struct ActionBinding {
  Action action;
  std::string_view operation;
  bool on_press = false;  ///< Bound as the button's on_press (else one of its on_click bindings).
  std::string_view sprite = {};
};

/// The binding of every action but the Pick actions (a numbered button: see button_number).
const std::vector<ActionBinding>& action_bindings();

/// True when `button` is bound to `binding`'s operation the way it says.
bool button_matches(const engine::Button& button, const ActionBinding& binding);
/// The number a button stands for: the argument of its click binding, else its label when
/// that reads as a whole number ("3"); 0 when it has none.
int button_number(const engine::Button& button);

/// The button `action`'s key presses on `screen` when nothing is focused: of the action's
/// rows in order, the first whose button a finger could press now (among several buttons of
/// one row, the lowest number); null when there is none.
engine::Button* key_target(Action action, const DrawList& screen);

/// The keys shown in a tag for `action` ("Enter", "Esc", "\u2191 W"); empty for none.
std::string_view action_tag(Action action);

}  // namespace player
