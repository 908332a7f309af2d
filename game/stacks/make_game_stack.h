// The stack object for a stack number: each stack's own class, or a plain
// VelmorStack for the stacks whose classes are not built yet (they play
// their scripts; their own external commands are reported as not provided).
#pragma once

#include <cstdint>

namespace game {

class AStack;
class ScriptServices;

// Null for a number outside 1 to 8. Throws AStack::tError when the stack's
// archives do not open.
AStack* MakeGameStack(ScriptServices& services, std::int16_t number);

}  // namespace game
