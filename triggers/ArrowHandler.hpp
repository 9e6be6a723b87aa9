#pragma once
// The guidance arrow of a vehicle. (Its steering towards the stage's target comes with
// the missions.)

#include "platform/component.hpp"

namespace engine {
template <class T>
class Fields;
}

class ArrowHandler : public engine::Component {
 public:
  engine::GameObject* arrow = nullptr;  ///< The arrow is aimed only while this is active.

  static void describe(engine::Fields<ArrowHandler>& f);
};
