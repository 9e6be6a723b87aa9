/*
 * Forwards Show and Hide to the owning object's active flag, and lists both as operations for
 * callers to find.
 */
#include "platform/object_switch.hpp"

#include "platform/game_object.hpp"

namespace engine {

void ObjectSwitch::Show() { game_object().set_active(true); }

void ObjectSwitch::Hide() { game_object().set_active(false); }

OperationTable ObjectSwitch::operations() const {
  static constexpr Operation ops[] = {ENGINE_OP(ObjectSwitch, Show), ENGINE_OP(ObjectSwitch, Hide)};
  return ops;
}

}  // namespace engine
