// A script command: made from the word encoding or by code, cloned when a
// list it belongs to is copied on write, and run by the command parser with
// the services a script reaches.
#pragma once

#include <memory>

#include "script/decoded_step.h"

namespace game {

class ScriptServices;

// What running a command may have cost: the parser reads the clock, to
// keep to its slice, only after a command that may have taken time.
enum class RunCost {
  // Only the game's state or bookkeeping changed, well within a millisecond:
  // the current stack, card and variable names are the ones it started with.
  kQuick,
  kMayTakeTime,
};

class ACommand {
 public:
  virtual ~ACommand() = default;
  // A new, independent copy.
  virtual std::unique_ptr<ACommand> Clone() const = 0;
  virtual RunCost Run(ScriptServices& services) = 0;
  // How the parser's loop runs it: through Run unless the command has a
  // quick step of its own, which must do exactly what Run does.
  virtual DecodedStep Decode() const { return DecodedStep{StepKind::kCommand}; }
};

}  // namespace game
