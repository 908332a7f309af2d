// 16-bit rows of the 5-6-5 and 5-5-5 layouts, the displays' and the game's
// pictures', converted to 0x00RRGGBB with fixed shifts: each channel's top
// bits repeated below it, as Surface::RawToRgb widens them.
#pragma once

#include <cstdint>

namespace platform::gdi {

// The instructions a row is converted with: the widest vectors the
// processor has, or the plain ones every processor of the kind has (what a
// processor without the wider ones runs).
enum class RowInstructions { kWidest, kPlain };

// `count` values from `from` (two bytes each, in memory order) to `out`.
void FiveSixFiveRow(const std::uint8_t* from, int count, std::uint32_t* out,
                    RowInstructions instructions = RowInstructions::kWidest);
void FiveFiveFiveRow(const std::uint8_t* from, int count, std::uint32_t* out,
                     RowInstructions instructions = RowInstructions::kWidest);

}  // namespace platform::gdi
