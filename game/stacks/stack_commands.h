// A stack's external commands as a table: each name with what runs it. The
// stack base looks a script's name up in the stack's table (in the table's
// order, names compared as the game compares them), then among the commands
// the stack's kind shares, and reports a name that none of them knows; so a
// stack gives its table and its commands and nothing else.
#pragma once

#include <span>
#include <type_traits>

#include "external_arguments.h"

namespace game {

class VelmorStack;

struct StackCommand {
  using Run = void (*)(VelmorStack& stack, const ExternalArguments& words);
  const char* name;
  Run run;
};

namespace stack_command_detail {
template <typename Member>
struct MemberOf;
template <typename Class, typename Type>
struct MemberOf<Type Class::*> {
  using type = Class;
};
}  // namespace stack_command_detail

// The stack a table entry runs on.
template <typename Stack>
Stack& As(VelmorStack& stack) {
  return static_cast<Stack&>(stack);
}

// A table entry that calls a member of the stack: one that takes the
// command's words, or one that takes nothing.
template <auto Member>
void RunMember(VelmorStack& stack, const ExternalArguments& words) {
  using Stack = typename stack_command_detail::MemberOf<decltype(Member)>::type;
  Stack& self = As<Stack>(stack);
  if constexpr (std::is_invocable_v<decltype(Member), Stack&, const ExternalArguments&>) (self.*Member)(words);
  else (self.*Member)();
}

// A command that is accepted and changes nothing.
inline void RunNothing(VelmorStack&, const ExternalArguments&) {}

}  // namespace game
