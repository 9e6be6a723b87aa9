#include "triggers/game1.hpp"

int game1::i = 0;
