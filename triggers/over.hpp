#pragma once
// A deadly obstacle: the player's cart running into it ends the level at once as a crash.

#include "platform/component.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class over final : public engine::Component {
 public:
  engine::GameObject* button = nullptr;  ///< Hidden by the crash.
  engine::GameObject* camer = nullptr;   ///< Shown by the crash.
  engine::GameObject* horse1 = nullptr;  ///< Hidden by the crash.
  engine::GameObject* horse2 = nullptr;  ///< Hidden by the crash.

  void on_collision_enter(const engine::Collision& collision) override;

  static void describe(engine::Fields<over>& f);
};
