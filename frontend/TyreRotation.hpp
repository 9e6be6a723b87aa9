#pragma once
// A wheel: turns its object about its own x axis at 180 degrees a second.

#include "platform/component.hpp"

class TyreRotation final : public engine::Component {
 public:
  void update() override;
};
