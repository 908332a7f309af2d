// A command as the parser's loop runs it: the quick simple opcodes decode
// to steps of their own, with their arguments inline, which the parser runs
// in its own switch; every other command is a step that runs its Run.
#pragma once

#include <cstdint>

namespace game {

enum class StepKind : std::uint8_t {
  kEnd,      // a null command, or past the last one: the list stops here
  kCommand,  // the command's Run
  // first: the variable's name index; second: the value. The variable is
  // kept in the list's cache at index variable.
  kSetVariable,
  kAddVariable,
  kSubtractVariable,
  kEnableHotspot,   // first: blst id
  kDisableHotspot,  // first: blst id
  kSetCursor,       // first: cursor id
  kLockUpdate,
  kUnlockUpdate,
  kNothing,
};

inline constexpr bool ChangesVariable(StepKind kind) {
  return kind == StepKind::kSetVariable || kind == StepKind::kAddVariable || kind == StepKind::kSubtractVariable;
}

// Eight bytes, so that a long list's steps stay close together.
struct DecodedStep {
  StepKind kind = StepKind::kEnd;
  std::int16_t first = 0;
  std::int16_t second = 0;
  std::uint16_t variable = 0;
};

}  // namespace game
