#pragma once
// The guidance arrow of a vehicle: every frame of a running level it turns the arrow
// towards the level's target (its first stage group, or the checkpoint itself).

#include "platform/component.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class ArrowHandler final : public engine::Component {
 public:
  engine::GameObject* arrow = nullptr;  ///< The arrow is aimed only while this is active.

  void start() override;
  void update() override;

  static void describe(engine::Fields<ArrowHandler>& f);
};
