#pragma once
// A 2D button with a message target: press and release names go to the target
// (held buttons), and a click runs each binding in order.

#include <optional>
#include <string>
#include <vector>

#include "platform/component.hpp"

namespace engine {

/// One button binding: an operation on a target object (the button's target when null),
/// with an int argument for operations that take one.
struct Binding {
  GameObject* target = nullptr;
  std::string operation;
  std::optional<int> argument;
};

class Button : public Component {
 public:
  GameObject* target = nullptr;  ///< Receives on_press, on_release and target-less bindings.
  std::string on_press;          ///< Sent when the button goes down.
  std::string on_release;        ///< Sent when it comes up.
  std::vector<Binding> on_click; ///< Run in order on a full press and release.

  /// Pointer down on the button.
  void press();
  /// Pointer up; `inside` says whether it is still over the button (a click).
  void release(bool inside = true);
  /// Press and release at once, as a tap.
  void click();
  bool held() const { return held_; }

  /// The button whose press, release or click is being handled, or null.
  static Button* current() { return current_; }

 private:
  void send(GameObject* to, const std::string& op, std::optional<int> argument = {});
  bool held_ = false;
  static Button* current_;
};

}  // namespace engine
