#pragma once
// Pulses its object to 1.1 times in x and y and back, with a springy ease, for ever.

#include "platform/component.hpp"

class ScaleBtnEffect final : public engine::Component {
 public:
  void start() override;
};
