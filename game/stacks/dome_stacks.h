// The five dome stacks' constants and names for the dome operations, each
// an FMDStack's setup (Book, Temple, Prison, Garden and Jungle, with their
// machines in their own files).
#pragma once

#include "fmd_stack.h"

namespace game {

extern const DomeStackSetup kJungleDome;
extern const DomeStackSetup kGardenDome;
extern const DomeStackSetup kBookDome;
extern const DomeStackSetup kTempleDome;
extern const DomeStackSetup kPrisonDome;

}  // namespace game
