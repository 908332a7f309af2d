// The tPAL resource of a window item: big-endian, a first entry and a count,
// then count entries of red, green, blue and a flags byte.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/gfx.h"

struct ItemPaletteResource {
  std::uint16_t first = 0;
  std::vector<PaletteEntry> entries;  // flagged for the item (0x81)
};

// False for data too short for its count, or a range past entry 255.
bool ReadItemPalette(std::span<const std::uint8_t> data, ItemPaletteResource* out);
