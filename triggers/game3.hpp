#pragma once
// The race finish on each racer: its class-wide counter of racers that have finished.
// The finish and placing logic comes with the race.

#include "platform/component.hpp"

class game3 : public engine::Component {
 public:
  static int i;
};
