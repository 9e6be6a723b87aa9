#pragma once
// Bobs its object 0.2 units down and back, for ever (it stays at z = 0).

#include "platform/component.hpp"

class DownArrowEffect final : public engine::Component {
 public:
  void start() override;
};
