#include "triggers/stoponcolider.hpp"

int stoponcolider::crashed = 0;
