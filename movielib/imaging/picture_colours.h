// The colours of picture parts: the default table a part's depth calls
// for, the 256 DIB colours of an indexed part, and the logical palette of
// a colour table. Tables are in the stored, big-endian form: id (16 bits),
// seed (32), flags (16; bit 15: entries are placed by position, not by
// their value), last index (16), then value, red, green, blue (16 bits
// each) per entry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/picture_parts.h"
#include "win/gdi.h"

namespace movielib::imaging {

// The library's default table for the part's depth: the description's
// colour table id for depths 2, 4 and 8 (none below 1), the depth itself
// for the grey depths 34, 36 and 40. Empty when the depth has none or the
// table cannot be had; `depthHasOne` tells which.
std::vector<std::uint8_t> DefaultPartTable(const PicturePart& part, bool* depthHasOne = nullptr);

// The part's own colour table: from the description's colour table id on.
std::span<const std::uint8_t> OwnPartTable(const PicturePart& part);

// The 256 colours of an indexed part's DIB, zero where nothing lands: the
// default table of its depth, else its own; entries are placed as the
// part's own table's flags say, slots of 256 or more skipped.
std::array<RGBQUAD, 256> DIBColours(const PicturePart& part);

// A LOGPALETTE (version 0x300, room for 256 entries, PC_NOCOLLAPSE) as
// bytes, its count the highest slot filled + 1; none when an entry's slot
// is 256 or more.
std::optional<std::vector<std::uint8_t>> LogicalPalette(std::span<const std::uint8_t> table);

}  // namespace movielib::imaging
