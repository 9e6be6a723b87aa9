#pragma once
// Menu controls of the UI toolkit: an on/off toggle and a slider. A change made by the
// player (or through set_is_on / set_value) runs the control's bindings in order, the
// way a button click does; the code that mirrors a stored setting uses the
// *_without_notify forms so that nothing is written back.

#include <vector>

#include "platform/button.hpp"
#include "platform/component.hpp"

namespace engine {

class Toggle final : public Component {
 public:
  bool is_on = false;                     ///< The state shown.
  GameObject* target = nullptr;           ///< Receives target-less bindings; own object when null.
  std::vector<Binding> on_value_changed;  ///< Run in order after the state changed.

  /// Sets the state; runs the bindings when it changed.
  void set_is_on(bool on);
  /// Sets the state without running the bindings.
  void set_is_on_without_notify(bool on) { is_on = on; }
  /// Flips the state, as a tap does, and runs the bindings.
  void toggle() { set_is_on(!is_on); }

  /// The toggle whose bindings are running, or null.
  static Toggle* current() { return current_; }

  void on_reference_cleared(std::string_view field) override {
    if (field == "target") target_lost = true;
  }
  bool target_lost = false;  ///< `target` went with its scene.

 private:
  static Toggle* current_;
};

class Slider final : public Component {
 public:
  float min_value = 0.0f;
  float max_value = 1.0f;
  float value = 0.0f;        ///< Kept within [min_value, max_value].
  bool whole_numbers = false;  ///< Values are rounded to whole numbers.
  GameObject* target = nullptr;           ///< Receives target-less bindings; own object when null.
  std::vector<Binding> on_value_changed;  ///< Run in order after the value changed.

  /// Brings the authored value into range (a reversed range is read as its two ends).
  void awake() override;

  /// Sets the value, clamped (and rounded for whole numbers); runs the bindings when it
  /// changed. A value that is not a number is refused with a warning line.
  void set_value(float v);
  /// Sets the value the same way without running the bindings.
  void set_value_without_notify(float v);

  /// The slider whose bindings are running, or null; its `value` is the new value.
  static Slider* current() { return current_; }

  void on_reference_cleared(std::string_view field) override {
    if (field == "target") target_lost = true;
  }
  bool target_lost = false;  ///< `target` went with its scene.

 private:
  bool store(float v);  // false when the value is refused or unchanged
  static Slider* current_;
};

}  // namespace engine
