// The 16-bit pixel lookups of the display: 512 entries, a first half and a
// second half each indexed by one byte of a 5-5-5 source pixel, whose two
// entries combine into the screen's pixel. The default lookup (first half
// for the pixel's low byte, second for its high byte) spreads a pixel into
// 8-bit channels: low byte of the second entry = red, high bytes ORed =
// green, low byte of the first entry = blue.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/display_mode.h"

namespace movielib::imaging {

using PixelLookup16 = std::array<std::uint16_t, 512>;

// A 5-bit channel widened to 8 bits by repeating its top bits.
constexpr unsigned Widen5To8(unsigned c) { return (c << 3) | (c >> 2); }

// The lookups are built once and shared: they never change, and the
// blitters recognise a mode's own lookup by its address to take their
// vector paths, which compute the same pixels without table loads.
const PixelLookup16& DefaultPixelLookup();
// The lookup of a mode that has one (7, 9, 11, 12, 13 to 16), else null.
const PixelLookup16* PixelLookupForMode(DisplayMode mode);

}  // namespace movielib::imaging
