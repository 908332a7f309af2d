// What the stacks ask of the game's other parts that tests may stand in
// for: the inventory strip (closing the item a book card shows, switching
// the strip on again after the setup screens).
#pragma once

#include <cstdint>

namespace game {

class StackSeams {
 public:
  virtual ~StackSeams() = default;
  // Leaves the item card the strip opened, back to the card before it.
  virtual void CloseInventoryItem();
  virtual void SetInventoryActive(bool active);
};

// The installed seams (a plain StackSeams when none is).
StackSeams& GetStackSeams();
// Null puts the plain one back; the caller keeps ownership.
void SetStackSeams(StackSeams* seams);

}  // namespace game
