// A script command: made from the word encoding or by code, cloned when a
// list it belongs to is copied on write, and run by the command parser with
// the services a script reaches.
#pragma once

#include <memory>

namespace game {

class ScriptServices;

class ACommand {
 public:
  virtual ~ACommand() = default;
  // A new, independent copy.
  virtual std::unique_ptr<ACommand> Clone() const = 0;
  virtual void Run(ScriptServices& services) = 0;
};

}  // namespace game
