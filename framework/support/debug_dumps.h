// Debugging aids: palettes drawn as colour charts into the current port,
// palette entries and regions written to the debug log.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "gfx/region/region.h"

// 32 x 8 cells of the rect filled with palette indexes 0 to 255, row by row.
void DrawPaletteChart(const Rect* rect);
// 4-pixel squares from (x, y) with consecutive indexes, 32 rows of 32.
void DrawPaletteStrip(std::int16_t x, std::int16_t y);
// One log line per entry of the palette (null: the main window's).
void PrintPaletteEntries(GfxPalette* palette);
// The region's bounds and rectangles; nothing for an empty region.
void DumpRegion(GfxRegion region);
