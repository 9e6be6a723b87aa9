#pragma once
// A failure volume: an object tagged "Hadler" entering it fails the level.

#include "platform/component.hpp"

namespace engine {
template <class T>
class Fields;
}

class gameover final : public engine::Component {
 public:
  void on_trigger_enter(engine::Collider& other) override;

  static void describe(engine::Fields<gameover>& f);
};
