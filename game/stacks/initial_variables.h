// The game's variables as a new game has them: set once per game by the
// first stack built, in the order of the stacks' initialisers, with the
// random combinations of the domes, the cover lock and the elevator.
#pragma once

#include <cstdint>

namespace game {

class AStateMgr;

// "VelmorAmbients", "aUserVolume" (velmor.ini [Game] "UserVoume"),
// "DoingSetupScreens", then the eight stacks' variables. Seeds the
// generator first (game_random.h).
void SetInitialVariables(AStateMgr& variables);

// Five distinct bits: two of 1-9, one of 15-23, two of 10-14.
std::int32_t DrawDomeCombination();
// Five decimal digits, each 1 to 5.
std::int32_t DrawCoverCombination();

}  // namespace game
