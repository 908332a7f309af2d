// Working out the display mode: small bitmaps are converted to the screen's
// own format and read back, and the bytes tell how the screen stores its
// pixels. Every failed test falls back to mode 1 (drawing through the
// graphics system), never to an error.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/display_device.h"
#include "imaging/display_mode.h"
#include "imaging/imaging_services.h"

namespace movielib::imaging {

template <typename T>
using ServicesBlock = std::unique_ptr<T, ServicesMemoryDeleter>;

struct ProbeOutcome {
  DisplayMode mode = DisplayMode::kDib;
  // The 64 KB colour-lookup block: the inverse colour table and its dither
  // planes (modes 3, 4 and 5).
  ServicesBlock<std::uint8_t> colourLookup;
  // Two copies of the system palette, 256 colours each (mode 5); the first
  // is current after the probe.
  ServicesBlock<std::uint32_t> systemPalettes;
  // 256 entries of 4 bytes (mode 4).
  ServicesBlock<std::uint8_t> planeSplit;
};

ProbeOutcome ProbeDisplayMode(DisplayDevice& device, const DisplayCaps& caps);

// The plane-split table of mode 4: entry b (two 4-bit pixels, the first in
// the high nibble) is 4 bytes; byte k holds bit 3 - k of the first pixel in
// its bit 0 and of the second in its bit 1.
void BuildPlaneSplitTable(std::uint8_t* table);

}  // namespace movielib::imaging
