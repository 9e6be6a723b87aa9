#pragma once
// An animal crossing: when the cart's "velk" probe passes the volume, the level's animal
// ("CO" or "Co1") walks across and, where the level says so, stands idle afterwards.

#include "platform/component.hpp"

namespace engine {
template <class T>
class Fields;
}

class gameoverTrigger final : public engine::Component {
 public:
  void on_trigger_enter(engine::Collider& other) override;

  /// Tween callbacks: the walk of "CO" / "Co1" is over.
  void animation();
  void animation1();

  engine::OperationTable operations() const override;
  static void describe(engine::Fields<gameoverTrigger>& f);
};
