/*
 * Stores a new state for a toggle or slider and, when it differs from the old one, runs the
 * control's bindings in list order. The slider's methods share store(), which refuses NaN, rounds,
 * clamps and tells set_value whether there is a change to announce. While bindings run, a static
 * pointer names the control, so a called operation can find it through current().
 */
#include "platform/ui_controls.hpp"

#include <cmath>
#include <string>

#include "platform/engine.hpp"

namespace engine {

Toggle* Toggle::current_ = nullptr;
Slider* Slider::current_ = nullptr;

namespace {

// Runs `bindings` like a button's click bindings, with `current` naming the control.
template <class Control>
void notify(Control& control, Control*& current, std::vector<Binding>& bindings,
            const char* kind) {
  // Kept so that a binding which changes another control of the same type gets the outer one back
  // as current when the inner run ends.
  Control* outer = current;
  current = &control;
  const CallSite caller{kind, &control.game_object()};
  for (std::size_t i = 0; i < bindings.size() && !control.destroyed(); ++i) {
    Binding& b = bindings[i];
    if (b.operation.empty()) continue;
    GameObject* receiver =
        binding_receiver(b, control.target, control.target_lost, control.game_object());
    if (!receiver) {
      control.engine().log().error(caller.text() + ": the receiver of \"" + b.operation +
                                   "\" is missing (its scene was unloaded)");
      continue;
    }
    // The call may change the list: nothing of `b` is read after it.
    control.engine().call_operation(*receiver, b.operation, caller, b.argument, &b.cache);
  }
  current = outer;
}

}  // namespace

void Toggle::set_is_on(bool on) {
  if (is_on == on) return;
  // Set before the bindings run: they read the new state, and one that sets the same state again
  // stops at the check above.
  is_on = on;
  notify(*this, current_, on_value_changed, "toggle");
}

void Slider::awake() {
  if (min_value > max_value) {
    engine().log().warning("slider \"" + game_object().name() +
                           "\": min_value is above max_value; using them the other way round");
    std::swap(min_value, max_value);
  }
  store(value);
}

bool Slider::store(float v) {
  if (std::isnan(v)) {
    engine().log().warning("slider \"" + game_object().name() + "\": refused a value that is not a number");
    return false;
  }
  // A range reversed after awake() still clamps: min 5 and max 1 give lo 1 and hi 5.
  const float lo = std::fmin(min_value, max_value);
  const float hi = std::fmax(min_value, max_value);
  if (whole_numbers) v = std::round(v);
  v = v < lo ? lo : (v > hi ? hi : v);
  if (v == value) return false;
  value = v;
  return true;
}

void Slider::set_value(float v) {
  if (store(v)) notify(*this, current_, on_value_changed, "slider");
}

void Slider::set_value_without_notify(float v) { store(v); }

}  // namespace engine
