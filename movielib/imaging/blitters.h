// Blitters to direct-colour screens: one routine per screen format and
// source depth converts one band of a decoded image into the screen's
// pixels. No routine dithers: each pixel goes through a table lookup, byte
// moves or truncation of its channels (never rounding).
//
// Every routine has one calling form: the band (pointers, strides, size)
// and the tables it may use. A routine converts exactly `width` pixels of
// each row and touches nothing else, so strides may be negative (bottom-up)
// or odd and band buffers need no slack. A translation shorter than the
// routine reads, or a missing 16-bit lookup, converts nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/display_mode.h"
#include "imaging/pixel_lookup.h"

namespace movielib::imaging {

struct BlitBand {
  const std::uint8_t* source = nullptr;  // first (top) source row
  std::ptrdiff_t sourceStride = 0;
  std::uint8_t* dest = nullptr;  // first destination row
  std::ptrdiff_t destStride = 0;
  std::uint16_t width = 0;
  std::uint16_t rows = 0;
};

struct BlitTables {
  // The colour translation of an indexed source (colour_maps.h).
  std::span<const std::uint8_t> translation;
  // The display mode's 16-bit pixel lookup, for 16-bit sources in modes 7,
  // 9, 11, 12 and 13 to 16.
  const PixelLookup16* lookup = nullptr;
  // The byte order of the 32-bit routines (modes 13 to 16); those convert
  // nothing for another mode.
  DisplayMode mode = DisplayMode::kNone;
  // Index screens (modes 2 to 5), direct sources: the display's 64 KB
  // colour lookup (the monochrome dither table, or the inverse colour table
  // and its dither planes).
  const std::uint8_t* colourLookup = nullptr;
  // Monochrome screen, indexed sources: the error rows the diffusion keeps
  // from band to band (MonoErrorRowsBytes of the width), and the band's
  // first row within the image drawn. Row 0 starts the diffusion afresh;
  // the row's parity sets the direction of the band's first row, so a band
  // of any height hands the next one the errors it expects.
  std::int8_t* errorRows = nullptr;
  std::uint32_t bandRow = 0;
};

using Blitter = void (*)(const BlitBand& band, const BlitTables& tables);

// Destination row length of a mode: w x 2, w x 3 rounded up to even, or
// w x 4 for the direct-colour modes, IndexRowBytes (dither_blitters.h) for
// modes 2 to 5; 0 for another mode.
std::size_t DestRowBytes(DisplayMode mode, std::size_t width);
// A band of rows of the standard lengths, top row first.
BlitBand StandardBand(const std::uint8_t* source, int sourceDepth, std::uint8_t* dest, DisplayMode mode,
                      std::uint16_t width, std::uint16_t rows);

// The routine tables of a mode, indexed by source: direct sources in the
// slots listed per mode (1, 16, 24, 32 for 6 and 8; 1, 24, 32 for the
// others), indexed sources 2, 4, 8 in slots 0-2, and the 16-bit routine of
// the modes whose 16-bit sources go through the lookup. Null slots have no
// routine.
struct BlitterTable {
  Blitter direct[4] = {};
  Blitter indexed[3] = {};
  Blitter sixteen = nullptr;
};
// Null for a mode without blitters (1, 10). The monochrome and index
// screens (2 to 5) keep 1, 16, 24, 32 in the direct slots.
const BlitterTable* BlitterTableFor(DisplayMode mode);
// The routine for a source depth in a mode, null when there is none.
Blitter FindBlitter(DisplayMode mode, int sourceDepth);

// 16-bit screens (5-5-5 in modes 6 and 8, 5-6-5 in 7, 5-6-5 high byte first
// in 12).
void Blit555From1(const BlitBand& band, const BlitTables& tables);
void Blit555From16(const BlitBand& band, const BlitTables& tables);
void Blit555From24(const BlitBand& band, const BlitTables& tables);
void Blit555From32(const BlitBand& band, const BlitTables& tables);
void Blit16From1(const BlitBand& band, const BlitTables& tables);
void Blit16From2(const BlitBand& band, const BlitTables& tables);
void Blit16From4(const BlitBand& band, const BlitTables& tables);
void Blit16From8(const BlitBand& band, const BlitTables& tables);
void Blit16From16(const BlitBand& band, const BlitTables& tables);
void Blit565From24(const BlitBand& band, const BlitTables& tables);
void Blit565From32(const BlitBand& band, const BlitTables& tables);
void Blit565SwappedFrom24(const BlitBand& band, const BlitTables& tables);
void Blit565SwappedFrom32(const BlitBand& band, const BlitTables& tables);

// 24-bit screens (red, green, blue in mode 9; blue, green, red in 11).
void Blit24From1(const BlitBand& band, const BlitTables& tables);
void Blit24From2(const BlitBand& band, const BlitTables& tables);
void Blit24From4(const BlitBand& band, const BlitTables& tables);
void Blit24From8(const BlitBand& band, const BlitTables& tables);
void BlitRGB24From16(const BlitBand& band, const BlitTables& tables);
void BlitRGB24From24(const BlitBand& band, const BlitTables& tables);
void BlitRGB24From32(const BlitBand& band, const BlitTables& tables);
void BlitBGR24From16(const BlitBand& band, const BlitTables& tables);
void BlitBGR24From24(const BlitBand& band, const BlitTables& tables);
void BlitBGR24From32(const BlitBand& band, const BlitTables& tables);

// 32-bit screens (modes 13 to 16, byte order by `tables.mode`).
void Blit32From1(const BlitBand& band, const BlitTables& tables);
void Blit32From2(const BlitBand& band, const BlitTables& tables);
void Blit32From4(const BlitBand& band, const BlitTables& tables);
void Blit32From8(const BlitBand& band, const BlitTables& tables);
void Blit32From16(const BlitBand& band, const BlitTables& tables);
void Blit32From24(const BlitBand& band, const BlitTables& tables);
void Blit32From32(const BlitBand& band, const BlitTables& tables);

}  // namespace movielib::imaging
