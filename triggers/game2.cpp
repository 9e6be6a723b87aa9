#include "triggers/game2.hpp"

int game2::i = 0;
