#pragma once
// Swings its object about z between +5 and -5 degrees, for ever.

#include "platform/component.hpp"

class ButtonEffect final : public engine::Component {
 public:
  void start() override;
};
