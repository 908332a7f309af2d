// The display mode: how the screen stores its pixels, worked out once when
// the library starts. Every drawing path switches on it, and the numbers are
// stored in settings and passed to components, so they are fixed.
#pragma once

#include <cstdint>

namespace movielib::imaging {

enum class DisplayMode : std::uint16_t {
  kNone = 0,            // direct output switched off (only as an answer)
  kDib = 1,             // frames go through device-independent bitmaps
  kMonochrome = 2,      // 1 bit, white is 1
  kPacked16Colour = 3,  // 4 bits, two pixels a byte, first in the high nibble
  kPlanar16Colour = 4,  // four 1-bit planes
  kPalette8 = 5,        // 8-bit indexes into the system palette
  k555 = 6,             // 16 bits, red 10-14, green 5-9, blue 0-4
  k565 = 7,             // 16 bits, red 11-15, green 5-10, blue 0-4
  k555TwoPlanes = 8,    // 5-5-5 split: low bytes in plane 0, high in plane 1
  kRgb24 = 9,           // bytes red, green, blue
  kUnused10 = 10,       // never chosen
  kBgr24 = 11,          // bytes blue, green, red
  k565Swapped = 12,     // 5-6-5 stored high byte first
  kXrgb32 = 13,         // bytes x, red, green, blue
  kRgbx32 = 14,         // bytes red, green, blue, x
  kXbgr32 = 15,         // bytes x, blue, green, red
  kBgrx32 = 16,         // bytes blue, green, red, x
};

constexpr int ModeNumber(DisplayMode mode) { return static_cast<int>(mode); }
constexpr bool IsThirtyTwoBitMode(DisplayMode mode) {
  return mode >= DisplayMode::kXrgb32 && mode <= DisplayMode::kBgrx32;
}

// Bytes of one pixel in the mode's own format (modes 1 to 5 and 8 count 1).
constexpr int BytesPerPixel(DisplayMode mode) {
  switch (mode) {
    case DisplayMode::k555:
    case DisplayMode::k565:
    case DisplayMode::k565Swapped:
      return 2;
    case DisplayMode::kRgb24:
    case DisplayMode::kBgr24:
      return 3;
    case DisplayMode::kXrgb32:
    case DisplayMode::kRgbx32:
    case DisplayMode::kXbgr32:
    case DisplayMode::kBgrx32:
      return 4;
    default:
      return 1;
  }
}

}  // namespace movielib::imaging
