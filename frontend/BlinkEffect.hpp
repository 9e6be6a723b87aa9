#pragma once
// Blinks its sprite: invisible, then visible, each for a random 0 to 1 second, for ever.

#include "platform/component.hpp"
#include "platform/routine.hpp"

class BlinkEffect final : public engine::Component {
 public:
  void start() override;

 private:
  engine::Routine Blink();
  float time = 0;  // the last random wait
};
