#pragma once
// Physics, only as much as the game needs. (Being filled in: bodies, colliders, events.)

namespace engine {

class Engine;
class GameObject;

class Physics {
 public:
  explicit Physics(Engine& engine) : engine_(engine) {}
  /// One fixed step of `dt` seconds: moves bodies, finds overlaps, delivers events.
  void step(float dt);

 private:
  Engine& engine_;
};

}  // namespace engine
