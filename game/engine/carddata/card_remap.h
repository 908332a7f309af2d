// RMAP 1 of a stack: a 32-bit count m, then m 32-bit global card IDs; entry
// i (1-based) is the global ID of card index i.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "carddata/read_result.h"

namespace game {

class CardIdRemap {
 public:
  // Fails when the count is negative or larger than the record holds.
  ReadResult Read(std::span<const std::uint8_t> bytes);

  bool IsEmpty() const { return ids_.empty(); }
  std::size_t Count() const { return ids_.size(); }
  // The card index of the first entry holding the ID, -1 when none does.
  std::int32_t IdToIndex(std::int32_t globalId) const;
  // The global ID of a card index, 0 outside 1 .. count.
  std::int32_t IndexToId(std::int32_t index) const;

 private:
  std::vector<std::int32_t> ids_;
};

}  // namespace game
