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
  /// The target went with its scene: the binding reads as missing, not as target-less.
  bool target_lost = false;
  /// Its receivers once looked up (not a value of the binding: copies may share it or not).
  CallCache cache{};
};

/// Who receives `binding` on a control (a button, toggle or slider) on `self` whose own
/// target is `control_target`: the binding's target, else the control's, else `self`. Null
/// when the one it names went with its scene (the engine cleared it).
GameObject* binding_receiver(const Binding& binding, GameObject* control_target,
                             bool control_target_lost, GameObject& self);

class Button final : public Component {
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

  void on_reference_cleared(std::string_view field) override;

 private:
  void send(Binding& binding);
  void send_named(Binding& slot, const std::string& operation);
  Binding press_{}, release_{};  // on_press and on_release, with their looked-up receivers
  bool held_ = false;
  bool target_lost_ = false;  // `target` went with its scene
  static Button* current_;
};

}  // namespace engine
