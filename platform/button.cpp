#include "platform/button.hpp"

#include "platform/engine.hpp"

namespace engine {

Button* Button::current_ = nullptr;

void Button::send(GameObject* to, const std::string& op, std::optional<int> argument) {
  if (op.empty()) return;
  GameObject* receiver = to ? to : target;
  if (!receiver) receiver = &game_object();
  Button* outer = current_;
  current_ = this;
  engine().call_operation(*receiver, op, "button \"" + game_object().name() + "\"", argument);
  current_ = outer;
}

void Button::press() {
  if (!is_active_and_enabled()) return;
  held_ = true;
  send(target, on_press);
}

void Button::release(bool inside) {
  if (!held_) return;
  held_ = false;
  send(target, on_release);
  if (!inside) return;
  for (std::size_t i = 0; i < on_click.size(); ++i) {
    if (destroyed()) return;
    send(on_click[i].target, on_click[i].operation, on_click[i].argument);
  }
}

void Button::click() {
  press();
  release(true);
}

}  // namespace engine
