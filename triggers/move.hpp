#pragma once
// The truck run: a body tagged "velk1" entering the volume sends the level's cement trucks
// on their scripted run.

#include "platform/component.hpp"

class move final : public engine::Component {
 public:
  void on_trigger_enter(engine::Collider& other) override;
};
