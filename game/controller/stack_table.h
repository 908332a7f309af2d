// The game's eight stacks: the number that is a stack's identity in saved
// games, variables and commands, and its name.
#pragma once

#include <cstdint>

namespace game {

// The stack a new game starts in, by the name only the game controller
// knows it by; it is the stack of number 8.
inline constexpr char kStarterStackName[] = "STAK STARTER";
inline constexpr std::int16_t kStarterStackNumber = 8;

// The name of a stack number (1 to 8), null for any other number.
const char* StackNameOf(std::int16_t number);
// The number of a stack name, compared without regard to case; 0 when the
// name is no stack's.
std::int16_t StackNumberOf(const char* name);
// The number of the stack a name makes: the stack names but the starter's
// own ("astak", which yields none) and the starter name itself; 0 for none.
std::int16_t StackNumberMadeByName(const char* name);

}  // namespace game
