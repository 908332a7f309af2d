// What the stacks ask of parts of the game that come later: the inventory
// strip (closing the item a book card shows, switching the strip off while
// the setup screens run) and the game's movies (the time of a movie by its
// code). The game installs what it has; until then these are reported and
// change nothing, and no movie has a time.
#pragma once

#include <cstdint>
#include <optional>

namespace game {

class StackSeams {
 public:
  virtual ~StackSeams() = default;
  // Leaves the item card the strip opened, back to the card before it.
  virtual void CloseInventoryItem();
  virtual void SetInventoryActive(bool active);
  // The current time (1/600 s) of the card's movie of that code; none when
  // there is no such movie.
  virtual std::optional<std::int32_t> MovieTime(std::int16_t code);
};

// The installed seams (a plain StackSeams when none is).
StackSeams& GetStackSeams();
// Null puts the plain one back; the caller keeps ownership.
void SetStackSeams(StackSeams* seams);

}  // namespace game
