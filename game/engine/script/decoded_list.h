// A command list as the parser's loop runs it: decoded once, and kept with
// the list's shared block (command_list.h), into one step per command
// (decoded_step.h) and a cache for each step that changes a variable.
#pragma once

#include <memory>
#include <vector>

#include "script/cached_variable.h"
#include "script/decoded_step.h"

namespace game {

class ACommand;

// What a list's block keeps; empty until the list is first decoded.
struct DecodedList {
  std::vector<DecodedStep> steps;         // one per command, then a kEnd step
  StepVariables variables;                // a slot per variable step
};

// A decoded list as one run reads it: step i runs commands[i] when it is
// a kCommand step.
struct DecodedRun {
  const DecodedStep* steps = nullptr;
  const std::unique_ptr<ACommand>* commands = nullptr;
  StepVariables* variables = nullptr;
};

}  // namespace game
