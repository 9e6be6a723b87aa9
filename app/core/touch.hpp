#pragma once
// Where a finger could press a button: the one answer the scenario runner's presses, the
// windowed player's keys and its pointer all use. A button can be pressed only where a
// player could tap it: it is shown (drawn on an enabled layer, its object active and the
// Button enabled), part of it is inside the screen, and at that point nothing is painted
// over it but its own object and children (another panel, or another button, covers it).

#include <string>

#include "app/screen/draw_list.hpp"

namespace engine {
class Button;
class Engine;
class StateTable;
}  // namespace engine

namespace app {

/// The screen the headless runner presses on: the windowed player's default size.
inline constexpr int kTouchScreenWidth = 1280;
inline constexpr int kTouchScreenHeight = 720;

struct Tap {
  /// The button's region on `screen`; null when no finger can press it.
  const screen::ButtonRegion* region = nullptr;
  /// Where a finger lands: the first uncovered point of the visible part, its centre first.
  screen::Point at{};
  /// Why it cannot be pressed, naming the object ("\"Next\" is off screen..."); empty when it can.
  std::string refusal;

  explicit operator bool() const { return region != nullptr; }
};

/// The runner's screen now (kTouchScreenWidth x kTouchScreenHeight), worked out only as far
/// as a finger needs: the 2D layers and the HUD, with what the game state `state` shows or
/// holds back, as the window does. Valid until the next call.
const screen::DrawList& touch_screen(engine::Engine& engine, const engine::StateTable& state);

/// Where a finger could press `button` on `screen` (a draw list of the current frame).
/// Without `explain`, a refusal is left empty (nothing is allocated: the keys ask every frame).
Tap finger_tap(const screen::DrawList& screen, const engine::Button& button, bool explain = true);

/// True when `at` on `screen` lands on `button` and nothing is painted over it there.
bool finger_reaches(const screen::DrawList& screen, const engine::Button& button, screen::Point at);

}  // namespace app
