#pragma once
// Mission checkpoints, on the player's vehicle: entering a checkpoint volume of the current
// level advances the stage (markers, stage counter, stage groups); the level's last one
// freezes the cart and brings in the completion dialog.

#include "platform/component.hpp"

namespace engine {
template <class T>
class Fields;
}

class characterCollider final : public engine::Component {
 public:
  void on_trigger_enter(engine::Collider& other) override;

  static void describe(engine::Fields<characterCollider>& f);
};
