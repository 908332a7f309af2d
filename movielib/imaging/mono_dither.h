// The monochrome dither table: for every colour cell, the 4 x 4 ordered
// dither pattern of its grey level, one plane of 16384 bytes per pattern
// row. Built once for a monochrome screen, in the 64 KB colour-lookup block.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/inverse_table.h"

namespace movielib::imaging {

// The grey level (0 to 16, the number of white pixels of its pattern) of a
// colour cell: s = blue + 6 x green + 3 x red over the channels widened to
// 8 bits, one level for every started 150 of s above the first.
unsigned MonoGreyLevel(unsigned cell);

// Byte `cell` of plane r holds row r of the cell's pattern in bits 7 to 4
// (columns 0 to 3, 1 = white); bits 3 to 0 are 0.
void BuildMonoDitherTable(std::span<std::uint8_t, kColourLookupBytes> block);

}  // namespace movielib::imaging
