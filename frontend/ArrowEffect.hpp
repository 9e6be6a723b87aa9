#pragma once
// Narrows its object to 0.98 in x and back, slowly, for ever.

#include "platform/component.hpp"

class ArrowEffect final : public engine::Component {
 public:
  void start() override;
};
