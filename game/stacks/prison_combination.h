// The elevator lock's combination: five decimal digits, each 1 to 3, into
// "pCorrectOrder". It draws on the game's generator as it stands: the game
// is seeded once when it starts (game_random.h), not here.
#pragma once

namespace game {

class AStateMgr;

void MakePrisonCombination(AStateMgr& variables);

}  // namespace game
