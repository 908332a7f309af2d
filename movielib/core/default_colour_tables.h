// The library's default colour tables, one per pixel depth: colour tables
// for depths 1, 2, 4 and 8 and grey tables for 33, 34, 36 and 40 (depth +
// 32), in the big-endian form movies store them: id (the depth), two
// reserved words, flags (0), last index, then value (the index), red,
// green, blue for each entry.
#pragma once

#include <cstdint>
#include <span>

namespace cincore {

// The stored table of the depth; empty for a depth without one (40 is
// built, not stored).
std::span<const std::uint8_t> StoredColourTable(int depth);

// A new GetMemory block with the table of the depth (40 built in place: 256
// greys from white to black); null for another depth or without memory.
void* GetDefaultColorTable(int depth);
// The size of that block, 0 for a depth without a table.
std::uint32_t DefaultColourTableBytes(int depth);

}  // namespace cincore
