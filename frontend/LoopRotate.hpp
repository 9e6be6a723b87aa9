#pragma once
// Spins its object about z, three turns at a time, for ever.

#include "platform/component.hpp"

class LoopRotate final : public engine::Component {
 public:
  void start() override;
};
