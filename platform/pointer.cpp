/*
 * Hands one pointer event to a target's components in list order; the phase picks the hook, and
 * each call goes through the engine's guard under that hook's name.
 */
#include "platform/pointer.hpp"

#include "platform/engine.hpp"

namespace engine {

void send_pointer(Engine& engine, GameObject& target, PointerPhase phase, const PointerEvent& event) {
  if (target.destroyed() || !target.active_in_hierarchy()) return;
  // By index: a hook may add components to its object.
  for (std::size_t i = 0; i < target.components().size(); ++i) {
    // The size is read afresh each turn, so a component appended by a hook gets this same event
    // too.
    Component* c = target.components()[i].get();
    // Tested at each component's turn, since an earlier hook may have destroyed it.
    if (c->destroyed()) continue;
    switch (phase) {
      case PointerPhase::Down:
        engine.guard(c, "on_pointer_down", [&] { c->on_pointer_down(event); });
        break;
      case PointerPhase::Drag:
        engine.guard(c, "on_pointer_drag", [&] { c->on_pointer_drag(event); });
        break;
      case PointerPhase::Up:
        engine.guard(c, "on_pointer_up", [&] { c->on_pointer_up(event); });
        break;
    }
  }
}

}  // namespace engine
