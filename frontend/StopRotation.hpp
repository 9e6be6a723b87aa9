#pragma once
// Turns its object about its own y axis at 180 degrees a second.

#include "platform/component.hpp"

class StopRotation final : public engine::Component {
 public:
  void update() override;
};
