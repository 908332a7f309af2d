// Colour translations: for the colour table of a 2-, 4- or 8-bit image,
// what each colour index becomes on the display. One builder per family of
// display modes; each returns a new zero-filled block from the core's
// memory (entries the table does not give stay 0), or null when memory runs
// out or the arguments fit no layout. The caller owns the block and frees
// it with the core's FreeMemory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/colour_table.h"
#include "imaging/display_mode.h"
#include "imaging/inverse_table.h"

namespace movielib::imaging {

inline constexpr std::size_t kQuadTranslationBytes = 1024;
inline constexpr std::size_t kGrayTranslationBytes = 256;
inline constexpr std::size_t kIndexedTranslationBytes = 7 * 256;
inline constexpr std::size_t kLongTranslationBytes = 1024;

// Mode 1: 256 entries of bytes blue, green, red, 0.
std::uint8_t* BuildColorMapQuad(const ColourTableView& table);
// Mode 2: 256 grey levels (5 r + 9 g + 2 b) >> 4.
std::uint8_t* BuildColorMapGray(const ColourTableView& table);
// Modes 3 to 5: seven rows of 256 indexes, the planes P0, P1, P2, P3, P0,
// P1, P2 of each colour's cell in the inverse table, so that four rows from
// any of rows 0 to 3 give the four dither phases. An existing translation
// handed in is refilled in place (and returned) instead.
std::uint8_t* BuildColorMapIndexed(const ColourTableView& table,
                                   std::span<const std::uint8_t, kColourLookupBytes> colourLookup,
                                   std::uint8_t* refill = nullptr);
// Modes 6 and 8 (5-5-5), 7 (5-6-5), 12 (5-6-5 high byte first): a lookup by
// source byte of (8 / depth) 16-bit pixels, for image depths 2, 4 and 8
// (grey depths 34, 36 and 40 count as 2, 4 and 8).
std::uint8_t* BuildColorMap555(const ColourTableView& table, int depth);
std::uint8_t* BuildColorMap565(const ColourTableView& table, int depth);
std::uint8_t* BuildColorMap565Swapped(const ColourTableView& table, int depth);
// The byte count of a 16-bit translation for the depth, 0 for another depth.
std::size_t SixteenBitTranslationBytes(int depth);
// Modes 9 and 11: 256 32-bit entries whose bytes are the screen's three
// bytes in memory order, then 0.
std::uint8_t* BuildColorMapRGB24(const ColourTableView& table);
std::uint8_t* BuildColorMapBGR24(const ColourTableView& table);
// Modes 13 to 16: 256 entries, each the screen pixel as stored; null for
// another mode.
std::uint8_t* BuildColorMap32(const ColourTableView& table, DisplayMode mode);

}  // namespace movielib::imaging

namespace movielib::imaging {

// The builder of a display mode for an image depth (grey depths 34, 36 and
// 40 as 2, 4 and 8): modes 1 to 16 but 10. Modes 3 to 5 need the 64 KB
// colour lookup block (the inverse table) and may refill `refill`. Null for
// a mode without a builder, or when memory runs out.
std::uint8_t* BuildColorTranslation(DisplayMode mode, const ColourTableView& table, int depth,
                                    const std::uint8_t* colourLookup = nullptr, std::uint8_t* refill = nullptr);
// The translation's size in bytes for the mode and depth (0 for none).
std::size_t ColorTranslationBytes(DisplayMode mode, int depth);

}  // namespace movielib::imaging
