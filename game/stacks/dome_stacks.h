// The five dome stacks, each an FMDStack with its own constants and names
// for the dome operations (Book, Temple, Prison and the others with their
// machines in their own files). Their other external commands (their puzzles and
// machines) and idle routines come with their own stacks' work; until then
// any other name goes on to VelmorStack, which reports it as not provided.
#pragma once

#include "fmd_stack.h"

namespace game {

extern const DomeStackSetup kJungleDome;
extern const DomeStackSetup kGardenDome;
extern const DomeStackSetup kBookDome;
extern const DomeStackSetup kTempleDome;
extern const DomeStackSetup kPrisonDome;

// A dome stack: its dome names first, then the chain.
class DomeStack : public FMDStack {
 public:
  DomeStack(ScriptServices& services, const DomeStackSetup& setup) : FMDStack(services, setup) {}
  void ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments) override;
};

}  // namespace game
