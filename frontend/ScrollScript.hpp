#pragma once
// Slides its object in its own plane, speed times direction units a second.

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {
template <class T>
class Fields;
}

class ScrollScript final : public engine::Component {
 public:
  engine::Vec2 speed{3, 0};
  engine::Vec2 direction{-1, 0};

  void update() override;

  static void describe(engine::Fields<ScrollScript>& f);
};
