// VARS 1 of a saved game: the game variables' cells back to back, 12 bytes
// each (reference count when written, kind, value; big-endian), cell i
// belonging to name index i of the same archive's NAME 1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "carddata/read_result.h"
#include "state/state_value.h"

namespace game {

// The cells of the record (a trailing part of a cell is not a cell), each
// of the kind it holds. Fails, leaving *cells alone, when there are more
// cells than name indexes can number.
ReadResult ReadVarsRecord(std::span<const std::uint8_t> bytes, std::vector<StateValue>* cells);
// The record of the cells, each with its reference count while it is
// written (the writer's own handle included).
std::vector<std::uint8_t> EncodeVarsRecord(const std::vector<StateValue>& cells);

}  // namespace game
