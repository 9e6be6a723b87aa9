#pragma once
// Race counters of the first rival; the race logic comes with the race.

#include "platform/component.hpp"

class game1 : public engine::Component {
 public:
  static int i;
};
