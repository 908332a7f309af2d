// Engine palettes as the framework makes and animates them.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"

// With fill: a 256-entry palette whose entries 10 to 245 are the colour
// with flags 0x81 (animated), and whose 20 static entries get flags 4.
// Without fill: a copy of the default palette. Null on failure (reported).
GfxPalette* CreatePalette(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int16_t fill);
// Step `step` of `steps` of a fade from one table to another over entries
// first to first + count - 1 (both tables hold 256 entries): each colour
// moves the fraction step / (steps - 1) of the way, with fewer than two
// steps straight to the target. The entries go into the palette, flagged
// animated. 0, or the graphics error (reported).
GfxErr PaletteTransition(const PaletteEntry* from, const PaletteEntry* to, GfxPalette* palette, std::uint16_t first,
                         std::uint16_t count, std::int32_t step, std::int32_t steps);
// All 256 entries of the source into the destination, each flagged to take
// its animated bit (flags | 0x80). Nothing when either is null; a graphics
// error is reported and returned.
GfxErr CopyPalette(GfxPalette* source, GfxPalette* destination);
// Every entry's flags become flags | 0x80.
GfxErr SetPaletteFlags(GfxPalette* palette, std::uint8_t flags);
// The flags of entries first to end - 1 become the table's (256 entries)
// flags | 0x80.
GfxErr SetPaletteFlagsFrom(GfxPalette* palette, std::uint16_t first, std::uint16_t end, const PaletteEntry* table);
