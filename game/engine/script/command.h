// A script command: made from the word encoding or by code, cloned when a
// list it belongs to is copied on write, and run by the command parser with
// the services a script reaches.
#pragma once

#include <cstdint>
#include <memory>

namespace game {

class ScriptServices;

// What running a command may have cost: the parser reads the clock, to
// keep to its slice, only after a command that may have taken time.
enum class RunCost {
  kQuick,  // only the game's state or bookkeeping changed, well within a millisecond
  kMayTakeTime,
};

// A stretch of quick commands in one running list: nothing but the game's
// state and bookkeeping changes within it, so what a command looked up in
// the engine (the cell of a variable by its name) stays good until it ends.
// The parser opens a new stretch when a list starts and whenever it looks
// at the clock (after any command that was not quick, at each yield); 0,
// outside a list, is no stretch, in which nothing may be taken as kept.
class QuickStretch {
 public:
  static std::uint64_t Current() { return current_; }
  static void Begin() { current_ = ++last_; }
  static void End() { current_ = 0; }

 private:
  static inline std::uint64_t current_ = 0;
  static inline std::uint64_t last_ = 0;
};

class ACommand {
 public:
  virtual ~ACommand() = default;
  // A new, independent copy.
  virtual std::unique_ptr<ACommand> Clone() const = 0;
  virtual RunCost Run(ScriptServices& services) = 0;
};

}  // namespace game
