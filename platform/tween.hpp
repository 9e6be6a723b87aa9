#pragma once
// Tweens. (Being filled in.)

namespace engine {

class Engine;
class GameObject;

class Tweens {
 public:
  explicit Tweens(Engine& engine) : engine_(engine) {}
  /// Advances every running tween by `dt` scaled seconds and fires completion callbacks.
  void step(float dt);
  /// Stops every tween of `object` without callbacks (the object is going away).
  void forget(const GameObject& object);

 private:
  Engine& engine_;
};

}  // namespace engine
