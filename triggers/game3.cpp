#include "triggers/game3.hpp"

int game3::i = 0;
