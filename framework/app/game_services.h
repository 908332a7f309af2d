// What the program's entry needs of the game, which supplies both.
#pragma once

#include <cstdint>

class TMController;

// Checks that the game can run and makes its controller into *slot. 0 to
// go on, 1 to end the program (the user has been told why).
std::int16_t GameStartupCheck(TMController** slot);
