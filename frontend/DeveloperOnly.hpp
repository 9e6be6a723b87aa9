#pragma once
// Keeps its object for developers: hidden on its first frame unless the game runs with the
// developer option (the player's --dev), so players never meet test panels.

#include "platform/component.hpp"

namespace engine {
template <class T>
class Fields;
}  // namespace engine

class DeveloperOnly final : public engine::Component {
 public:
  static void describe(engine::Fields<DeveloperOnly>&) {}

  void start() override;
};
