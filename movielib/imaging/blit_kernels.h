// The row kernels behind the busiest blitters, in a plain form and, where
// the processor has the instructions, a vector form that computes the same
// pixels. The form is chosen once, when the library loads, by a processor
// feature check; tests run both and compare.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/blitters.h"
#include "imaging/display_mode.h"
#include "imaging/pixel_lookup.h"

namespace movielib::imaging {

// Where each byte of a destination pixel comes from: a byte of the same
// source pixel, or 0. Source and destination pixels are 3 or 4 bytes.
struct BytePattern {
  std::uint8_t sourceBytes;
  std::uint8_t destBytes;
  std::int8_t from[4];  // per destination byte: the source byte, or -1 for 0
};

struct BlitKernels {
  const char* name;
  // A band of direct pixels rearranged byte by byte.
  void (*rearrange)(const BlitBand& band, const BytePattern& pattern);
  // A band of 8-bit indexes through 256 16-bit entries.
  void (*index8To16)(const BlitBand& band, const std::uint16_t* table);
  // A band of 8-bit indexes through 256 32-bit entries.
  void (*index8To32)(const BlitBand& band, const std::uint32_t* table);
  // `count` 5-5-5 pixels through the 32-bit modes' lookup formula, byte
  // order by mode (13 to 16). The vector form assumes the mode's own lookup.
  void (*rgb555To32)(const std::uint8_t* source, std::uint8_t* dest, std::size_t count, const PixelLookup16& lookup,
                     DisplayMode mode);
  // `count` 5-5-5 pixels to 5-6-5 words (L1[low byte] | L2[high byte]); the
  // vector form assumes the lookup of mode 7 or 12 (`mode`).
  void (*rgb555To565)(const std::uint8_t* source, std::uint8_t* dest, std::size_t count, const PixelLookup16& lookup,
                      DisplayMode mode);
};

const BlitKernels& PlainBlitKernels();
// Null where the processor lacks what the vector form needs.
const BlitKernels* VectorBlitKernels();
// The form chosen at load.
const BlitKernels& ActiveBlitKernels();

}  // namespace movielib::imaging
