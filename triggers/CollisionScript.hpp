#pragma once
// The crack breaker: whatever its 2D trigger touches is destroyed, and a named crack also
// starts its particle effects.

#include "platform/component.hpp"

class CollisionScript final : public engine::Component {
 public:
  void start() override;
  void update() override;
  void on_trigger_enter_2d(engine::Collider2D& other) override;
};
