#pragma once
// Bobs its object 0.2 units right and back, for ever (it stays at z = 0).

#include "platform/component.hpp"

class LeftArrowEffect final : public engine::Component {
 public:
  void start() override;
};
