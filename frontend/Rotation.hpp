#pragma once
// Turns its object slowly about z, one long turn after a 5-degree tilt.

#include "platform/component.hpp"

class Rotation final : public engine::Component {
 public:
  void start() override;
};
