#pragma once
// The focus ring: what the arrow keys move over when they do not drive. Every button a
// finger could press now, every toggle and slider, and every object the pointer can drag (the
// crack game's hammer) can take the focus; an arrow moves it to the nearest item in its
// direction, Tab to the next in reading order.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/screen/draw_list.hpp"

namespace engine {
class Button;
class GameObject;
class Slider;
class Toggle;
}  // namespace engine

namespace player {

using namespace screen;

/// One item that can take the focus, where it is on the screen.
struct Focusable {
  engine::Button* button = nullptr;
  engine::Toggle* toggle = nullptr;
  engine::Slider* slider = nullptr;
  engine::GameObject* draggable = nullptr;  ///< Pressed, it is grabbed and the arrows move it.
  Rect rect{};

  const void* identity() const;
};

/// The items of `screen` that can take the focus, in reading order (rows top to bottom,
/// each left to right).
std::vector<Focusable> focusables(const DrawList& screen);
/// The same into `items`, keeping its storage.
void focusables(const DrawList& screen, std::vector<Focusable>& items);

class FocusRing {
 public:
  /// The focused item as `screen` shows it; none when nothing is focused or the item is no
  /// longer there (a panel closed over it, or it left the screen).
  std::optional<Focusable> current(const DrawList& screen) const;
  /// Moves the focus towards `direction` (screen axes): to the item nearest that way, ahead
  /// of the focused one. With nothing focused, focuses the first toggle or slider, else
  /// `start` when it can take the focus, else the first draggable, else the first item in
  /// reading order. False when there is nothing to focus.
  bool move(Point direction, const DrawList& screen, const engine::Button* start);
  /// The next item in reading order, after the last the first again.
  bool next(const DrawList& screen);
  void focus(const Focusable& item) { item_ = item.identity(); }
  void clear() { item_ = nullptr; }
  bool empty() const { return item_ == nullptr; }

 private:
  const void* item_ = nullptr;
};

}  // namespace player
