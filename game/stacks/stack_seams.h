// What the stacks ask of the game's other parts that tests may stand in
// for: the inventory strip (closing the item a book card shows, switching
// the strip on again after the setup screens) and the graphics manager's
// offscreen ports (so that a port that cannot be made can be made so).
#pragma once

#include <cstdint>

#include "gfx/gfx.h"

namespace game {

class StackSeams {
 public:
  virtual ~StackSeams() = default;
  // Leaves the item card the strip opened, back to the card before it.
  virtual void CloseInventoryItem();
  virtual void SetInventoryActive(bool active);
  // A new offscreen port with no palette; null (the graphics manager's
  // error then says why) when none can be made.
  virtual GfxPort* CreateMemoryPort(std::int16_t width, std::int16_t height, std::int16_t depth);
};

// The installed seams (a plain StackSeams when none is).
StackSeams& GetStackSeams();
// Null puts the plain one back; the caller keeps ownership.
void SetStackSeams(StackSeams* seams);

}  // namespace game
