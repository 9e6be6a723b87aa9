#pragma once
// Writes the first lock state once per installation: level 1 open, levels 2 to 8 locked.

#include "platform/component.hpp"

class LockInApps final : public engine::Component {
 public:
  void start() override;
};
