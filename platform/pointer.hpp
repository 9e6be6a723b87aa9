#pragma once
// Pointer input for components (the mouse or a finger): down on an object, drag while
// held, up. Whoever owns the input (the windowed player) decides which object is under
// the pointer; the 2D buttons take their presses through Button instead.

#include <cstdint>

#include "platform/math.hpp"

namespace engine {

class Engine;
class GameObject;

struct PointerEvent {
  std::int64_t id = 0;  ///< The finger, or -1 for the mouse.
  Vec2 screen{};        ///< Pixels from the screen's top left.
};

enum class PointerPhase : std::uint8_t { Down, Drag, Up };

/// Runs the phase's hook on every live component of `target`, each as its own entry point;
/// nothing for a destroyed or hidden target.
void send_pointer(Engine& engine, GameObject& target, PointerPhase phase, const PointerEvent& event);

}  // namespace engine
