// What the stacks ask of the game's other parts that tests may stand in
// for: the inventory strip (closing the item a book card shows, switching
// the strip on again after the setup screens) and the game's movies (the
// time of a movie by its code: until the game's movie manager comes, no
// movie has a time, reported).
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
