#pragma once
// The guidance arrow of a vehicle. (Its steering towards the stage's target comes with
// the missions.)

#include "platform/component.hpp"

class ArrowHandler : public engine::Component {};
