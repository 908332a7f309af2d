// The inverse colour table of palette and 16-colour screens: for any RGB
// colour, the palette index nearest to it, plus three dither planes that
// carry the error of the earlier planes forward. It lives in one 64 KB
// block of four 16384-byte planes indexed by the colour's cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace movielib::imaging {

inline constexpr std::size_t kCellCount = 16384;
inline constexpr std::size_t kColourLookupBytes = 4 * kCellCount;

// The 14-bit cell of a colour: 5 bits red, 5 green, 4 blue.
constexpr unsigned ColourCell(unsigned red, unsigned green, unsigned blue) {
  return ((red >> 3) << 9) | ((green >> 3) << 4) | (blue >> 4);
}
constexpr unsigned ColourCell(std::uint32_t xrgb) {
  return ColourCell((xrgb >> 16) & 0xFF, (xrgb >> 8) & 0xFF, xrgb & 0xFF);
}

// Fills plane 0 with, for every cell, the index of the colour fewest cube
// steps away. Colours are 0x00RRGGBB; a colour whose top byte is non-zero is
// kept out of matching; at most 256 colours are used. Ties go to the colour
// queued first: black and white cells (claimed by the last colour in them)
// first, then the others in palette order (each cell claimed by its first
// colour). The block's other 48 KB serve as the build's work area.
void BuildInverseColorTable(std::span<std::uint8_t, kColourLookupBytes> block, std::span<const std::uint32_t> colours);

// Fills planes 1 to 3 from plane 0: each plane's index for a cell is the
// plane-0 index of the cell's corner colour pushed by the errors so far.
void BuildDitherPlanes(std::span<std::uint8_t, kColourLookupBytes> block, std::span<const std::uint32_t> colours);

}  // namespace movielib::imaging
