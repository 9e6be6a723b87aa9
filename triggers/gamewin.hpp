#pragma once
// The load-effect speed shared with the outcome dialogs.

#include "platform/component.hpp"

class gamewin : public engine::Component {
 public:
  static float speed;
};
