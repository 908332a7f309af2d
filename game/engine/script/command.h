// A script command: made from the word encoding or by code, cloned when a
// list it belongs to is copied on write, and run by the command parser with
// the services a script reaches.
#pragma once

#include <memory>

namespace game {

class ScriptServices;

// What running a command may have cost: the parser reads the clock, to
// keep to its slice, only after a command that may have taken time.
enum class RunCost {
  kQuick,  // only the game's state or bookkeeping changed, well within a millisecond
  kMayTakeTime,
};

class ACommand {
 public:
  virtual ~ACommand() = default;
  // A new, independent copy.
  virtual std::unique_ptr<ACommand> Clone() const = 0;
  virtual RunCost Run(ScriptServices& services) = 0;
};

}  // namespace game
