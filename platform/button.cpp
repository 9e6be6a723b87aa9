/*
 * Turns presses, releases and clicks into named operations called on a receiver object. press
 * marks the button held and release acts only on a held one, so a click on an inactive button
 * sends nothing. Each message goes through send, which picks the receiver and sets the current
 * button during the call.
 */
#include "platform/button.hpp"

#include "platform/engine.hpp"

namespace engine {

Button* Button::current_ = nullptr;

GameObject* binding_receiver(const Binding& binding, GameObject* control_target,
                             bool control_target_lost, GameObject& self) {
  if (binding.target) return binding.target;
  // Stops here so that a binding whose own target was lost does not fall through to the control's
  // target.
  if (binding.target_lost) return nullptr;
  if (control_target) return control_target;
  if (control_target_lost) return nullptr;
  return &self;
}

void Button::on_reference_cleared(std::string_view field) {
  if (field == "target") target_lost_ = true;
}

void Button::send(Binding& binding) {
  if (binding.operation.empty()) return;
  const CallSite caller{"button", &game_object()};
  GameObject* receiver = binding_receiver(binding, target, target_lost_, game_object());
  if (!receiver) {
    engine().log().error(caller.text() + ": the receiver of \"" + binding.operation +
                         "\" is missing (its scene was unloaded)");
    return;
  }
  // An operation may click another button; putting the outer one back keeps current() right after
  // the nested call.
  Button* outer = current_;
  current_ = this;
  // The call may change the list the binding is in: nothing of it is read after the call.
  engine().call_operation(*receiver, binding.operation, caller, binding.argument, &binding.cache);
  current_ = outer;
}

void Button::send_named(Binding& slot, const std::string& operation) {
  if (operation.empty()) return;
  // Rebuilt only when the name changes, so the receivers looked up for it are kept between
  // presses.
  if (slot.operation != operation) slot = Binding{nullptr, operation, {}};
  send(slot);
}

void Button::press() {
  if (!is_active_and_enabled()) return;
  held_ = true;
  send_named(press_, on_press);
}

void Button::release(bool inside) {
  if (!held_) return;
  held_ = false;
  send_named(release_, on_release);
  if (!inside) return;
  // An operation may change this list or destroy the button, so size and destroyed() are read
  // again before each binding.
  for (std::size_t i = 0; i < on_click.size(); ++i) {
    if (destroyed()) return;
    send(on_click[i]);
  }
}

void Button::click() {
  press();
  release(true);
}

}  // namespace engine
