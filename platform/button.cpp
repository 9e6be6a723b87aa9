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
  const std::string caller = "button \"" + game_object().name() + "\"";
  if (!argument) {
    engine().call_operation(*receiver, op, caller);
  } else if (!receiver->destroyed()) {
    // Every live component publishing the operation gets the argument.
    bool received = false;
    for (std::size_t i = 0; i < receiver->components().size(); ++i) {
      Component* c = receiver->components()[i].get();
      if (c->destroyed()) continue;
      const Operation* o = c->find_operation(op);
      if (!o) continue;
      received = true;
      if (o->call_with) {
        engine().guard(c, o->name, [&] { o->call_with(*c, *argument); });
      } else {
        engine().log().error(caller + ": operation \"" + op + "\" of " +
                             std::string(c->class_name()) + " takes no argument");
      }
    }
    if (!received) {
      engine().log().error(caller + ": no operation \"" + op + "\" on \"" + receiver->name() + "\"");
    }
  }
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
