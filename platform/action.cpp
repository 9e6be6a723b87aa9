/*
 * Runs a component's operation by name at a later time, asking the engine before each run whether
 * the target still lives.
 */
#include "platform/action.hpp"

#include "platform/component.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"

namespace engine {

Action::Action(Component& target, std::string_view op)
    : engine_(&target.engine()), target_(&target), order_(target.creation_order()), op_(op) {}

// The creation order goes along with the address, because a later component could be placed at the
// same address.
bool Action::alive() const { return target_ && engine_ && engine_->is_live(target_, order_); }

bool Action::run() const {
  if (!alive()) return false;
  const Operation* o = target_->find_operation(op_);
  if (!o) {
    engine_->log().error("action: no operation \"" + op_ + "\" on " +
                         std::string(target_->class_name()));
    return false;
  }
  Component* c = target_;
  engine_->guard(c, op_, [&] { o->call(*c); });
  return true;
}

}  // namespace engine
