#pragma once
// Obstacle hits and the health bar. (Filled in with the damage triggers.)

#include "platform/component.hpp"

class stoponcolider : public engine::Component {
 public:
  /// 1 after a crash failure; consumed by the game-over dialog.
  static int crashed;
};
