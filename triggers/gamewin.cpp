#include "triggers/gamewin.hpp"

float gamewin::speed = 0;
