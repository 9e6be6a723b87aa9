#pragma once
// Race counters of the second rival; the race logic comes with the race.

#include "platform/component.hpp"

class game2 : public engine::Component {
 public:
  static int i;
};
