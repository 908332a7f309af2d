// Blitters to the screens whose pixels are indexes: monochrome (mode 2),
// 16 colours (modes 3 and 4, two pixels a byte, the left one in the high
// nibble) and the 256-colour palette (mode 5). Every colour is dithered by
// its position: direct sources through the display's 64 KB colour lookup
// (the monochrome dither table, or the inverse colour table and its three
// dither planes), indexed sources through their colour translation (grey
// levels diffused row by row on the monochrome screen, the seven-row index
// translation elsewhere).
//
// The calling form is the direct-colour blitters' (blitters.h). A routine
// writes whole destination rows (padding 0) and reads exactly `width`
// source pixels a row; a lookup or translation missing or shorter than the
// routine reads converts nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/blitters.h"

namespace movielib::imaging {

// Destination rows: (w rounded up to 16) / 8 bytes in mode 2, (w rounded up
// to 4) / 2 in modes 3 and 4, w rounded up to 2 in mode 5.
std::size_t IndexRowBytes(DisplayMode mode, std::size_t width);

// The plane of the dither pattern a pixel takes in column x of row y
// (counted from the call's first row): 0 1 2 3 / 3 0 1 2 / 1 2 3 0 / 2 3 0 1.
constexpr unsigned DitherPlane(std::size_t x, std::size_t y) {
  constexpr unsigned kPhase[4] = {0, 3, 1, 2};
  return static_cast<unsigned>((kPhase[y & 3] + x) & 3);
}

// The monochrome screen's error rows for an image `width` pixels wide: two
// rows of (width rounded up to 16) + 2 signed bytes.
constexpr std::size_t MonoErrorRowsBytes(std::size_t width) { return 2 * ((width + 15) / 16 * 16 + 2); }

// Monochrome: 1 = white. 1-bit sources are copied inverted; direct sources
// take row (y mod 4) of their colour's 4 x 4 pattern; indexed sources
// diffuse half of each pixel's error (rounded up) to the next pixel in
// serpentine order and half to the pixel below.
void BlitMonoFrom1(const BlitBand& band, const BlitTables& tables);
void BlitMonoFrom16(const BlitBand& band, const BlitTables& tables);
void BlitMonoFrom24(const BlitBand& band, const BlitTables& tables);
void BlitMonoFrom32(const BlitBand& band, const BlitTables& tables);
void BlitMonoFrom2(const BlitBand& band, const BlitTables& tables);
void BlitMonoFrom4(const BlitBand& band, const BlitTables& tables);
void BlitMonoFrom8(const BlitBand& band, const BlitTables& tables);

// 16 colours. The 2- and 4-bit sources take the columns of each pixel pair
// the other way round.
void BlitIndex4From1(const BlitBand& band, const BlitTables& tables);
void BlitIndex4From16(const BlitBand& band, const BlitTables& tables);
void BlitIndex4From24(const BlitBand& band, const BlitTables& tables);
void BlitIndex4From32(const BlitBand& band, const BlitTables& tables);
void BlitIndex4From2(const BlitBand& band, const BlitTables& tables);
void BlitIndex4From4(const BlitBand& band, const BlitTables& tables);
void BlitIndex4From8(const BlitBand& band, const BlitTables& tables);

// 256-colour palette.
void BlitIndex8From1(const BlitBand& band, const BlitTables& tables);
void BlitIndex8From16(const BlitBand& band, const BlitTables& tables);
void BlitIndex8From24(const BlitBand& band, const BlitTables& tables);
void BlitIndex8From32(const BlitBand& band, const BlitTables& tables);
void BlitIndex8From2(const BlitBand& band, const BlitTables& tables);
void BlitIndex8From4(const BlitBand& band, const BlitTables& tables);
void BlitIndex8From8(const BlitBand& band, const BlitTables& tables);

}  // namespace movielib::imaging
