// The stack object for a stack number: each stack's own class.
#pragma once

#include <cstdint>

namespace game {

class AStack;
class ScriptServices;

// Null for a number outside 1 to 8. Throws AStack::tError when the stack's
// archives do not open.
AStack* MakeGameStack(ScriptServices& services, std::int16_t number);

}  // namespace game
