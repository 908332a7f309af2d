// Reading a BITMAPINFO: the pixel format, size, orientation and colours of
// a device-independent bitmap, checked before any pixel is touched.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "gdi/gdi_objects.h"

namespace platform::gdi {

struct DibFormat {
  int width = 0;
  int height = 0;  // rows, always positive
  int bitsPerPixel = 0;
  bool bottomUp = true;
  int stride = 0;
  std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  // Indexed formats: the table as the caller means it (RGB values, or
  // PALETTEINDEX values for DIB_PAL_COLORS).
  std::vector<COLORREF> colours;
  std::size_t colourTableEntries = 0;  // as laid out after the header
};

// Nothing for a header this layer cannot draw (bad size, depth, masks,
// compression or usage).
std::optional<DibFormat> ReadDibFormat(const BITMAPINFO* info, UINT usage);
// Where the colour table (or the masks) starts.
const BYTE* ColourTableOf(const BITMAPINFO* info);
// Where a BI_BITFIELDS header's three masks are: inside headers larger than
// the basic one, else after it.
BYTE* MasksOf(BITMAPINFO* info);

// A surface over rows of the caller's pixels in that format (no copy).
// `rows` rows starting from the first in memory.
Surface DibView(const DibFormat& format, const void* bits, int rows);
// A table of palette indexes (DIB_PAL_COLORS) names entries of the DC's
// palette; an index past its end wraps around to the start.
void WrapPaletteIndexes(DibFormat& format, const DcObject& dc);
// The colours resolved for one DC (PALETTEINDEX through its palette).
std::vector<RGBQUAD> ResolvedColours(const DibFormat& format, const DcObject* dc);

}  // namespace platform::gdi
