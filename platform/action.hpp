#pragma once
// A call of one component's named operation, kept for later (an ad's success or failure).
// It holds no reference that can dangle: once the component is destroyed, or its scene has
// unloaded, running the action does nothing.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Component;
class Engine;

class Action {
 public:
  /// The empty action: running it does nothing.
  Action() = default;
  /// Operation `op` (from the target's table of operations) of `target`.
  Action(Component& target, std::string_view op);

  bool empty() const { return target_ == nullptr; }
  /// The target is still alive (false for the empty action).
  bool alive() const;
  /// Calls the operation inside the engine's guard; false when empty, gone or unknown.
  bool run() const;
  const std::string& operation() const { return op_; }

 private:
  Engine* engine_ = nullptr;
  Component* target_ = nullptr;  // compared, never followed until alive() says it lives
  std::uint64_t order_ = 0;
  std::string op_;
};

}  // namespace engine
