#pragma once
// Obstacle hits on the player's cart: each hit shrinks the health bar one step and slows
// the cart a little; the eighth hit, or a failure volume, ends the level as a crash.

#include <string>

#include "platform/component.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class stoponcolider final : public engine::Component {
 public:
  static bool speedup;  ///< Cleared at the scene start; nothing else uses it.
  int a = 0;            ///< Hits counted, at most 7.
  /// 1 after a crash failure; consumed by the game-over dialog.
  static int crashed;
  engine::GameObject* camer = nullptr;   ///< Shown by the crash.
  engine::GameObject* horse1 = nullptr;  ///< Hidden by the crash.
  engine::GameObject* horse2 = nullptr;  ///< Hidden by the crash.
  engine::GameObject* button = nullptr;  ///< Hidden by the crash.

  void start() override;
  void on_collision_enter(const engine::Collision& collision) override;
  void on_trigger_enter(engine::Collider& other) override;

  /// The crash failure; runs as a delayed call.
  void wait();

  engine::OperationTable operations() const override;
  static void describe(engine::Fields<stoponcolider>& f);

 private:
  // The failure volume's crash, due sooner than a last hit's: when a crash runs at or after
  // this (scaled) time, the cart left the road into `volume_` rather than took one hit too many.
  double volumeDue_ = -1;
  std::string volume_;
};
