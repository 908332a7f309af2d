// Making brushes and pens.
#include <cstring>
#include <type_traits>

#include "gdi/dib_format.h"
#include "gdi/gdi_objects.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

// Handle type is HPEN for PenObject and HBRUSH for every other object type.
template <typename Object>
auto InsertAs(std::unique_ptr<Object> object) {
  using Handle = std::conditional_t<std::is_same_v<Object, PenObject>, HPEN, HBRUSH>;
  return static_cast<Handle>(InsertObject(std::move(object)));
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto lock = LockGdi();
  auto brush = std::make_unique<BrushObject>();
  brush->colour = colour;
  return InsertAs(std::move(brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  // Out-of-range hatch styles fail before any lock is taken or object is made.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto lock = LockGdi();
  auto brush = std::make_unique<BrushObject>();
  brush->style = BS_HATCHED;
  brush->hatch = hatch;
  brush->colour = colour;
  return InsertAs(std::move(brush));
}

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
  const auto* info = static_cast<const BITMAPINFO*>(packedDib);
  const std::optional<DibFormat> format = ReadDibFormat(info, usage);
  if (!format) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The pixels follow the colour table (or the masks).
  std::size_t tableBytes = format->colourTableEntries * (usage == DIB_PAL_COLORS ? sizeof(WORD) : sizeof(RGBQUAD));
  // With a plain 40-byte header, the three BI_BITFIELDS masks sit between the header and the
  // pixels. Larger headers are not given this extra offset.
  if (info->bmiHeader.biCompression == BI_BITFIELDS && info->bmiHeader.biSize == sizeof(BITMAPINFOHEADER)) {
    tableBytes += 3 * sizeof(DWORD);
  }
  const BYTE* bits = ColourTableOf(info) + tableBytes;
  const Surface view = DibView(*format, bits, format->height);
  auto lock = LockGdi();
  auto brush = std::make_unique<BrushObject>();
  brush->style = BS_DIBPATTERNPT;
  // Pattern brushes store the DIB usage in the colour field.
  brush->colour = usage;
  // Top bytes are recorded only for 32-bit patterns whose view reports that the top byte is not
  // used.
  const bool topByteFree = format->bitsPerPixel == 32 && !UsesTopByte(view);
  // Patterns smaller than 8 x 8 repeat to fill the cell.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Coordinates wrap, so for a 2 x 2 pattern cell x = 5 reads column 1.
      const std::uint32_t raw = view.Get(x % view.width, y % view.height);
      if (topByteFree)
        brush->patternTopBytes[static_cast<std::size_t>(y * 8 + x)] = static_cast<std::uint8_t>(raw >> 24);
      COLORREF colour;
      if (format->bitsPerPixel <= 8) {
        // Indexed pixels beyond the colour table become colour 0.
        colour = raw < format->colours.size() ? format->colours[raw] : 0;
      } else {
        colour = view.RawToRgb(raw);
      }
      brush->pattern[static_cast<std::size_t>(y * 8 + x)] = colour;
    }
  }
  return InsertAs(std::move(brush));
}

HBRUSH CreateDIBPatternBrush(HANDLE packedDib, UINT usage) {
  const void* dib = GlobalLock(packedDib);
  if (dib == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Pixels are copied into the brush's 8 x 8 cell, so the block can be unlocked once the brush
  // exists.
  const HBRUSH brush = CreateDIBPatternBrushPt(dib, usage);
  GlobalUnlock(packedDib);
  return brush;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush) {
  if (logBrush == nullptr) return nullptr;
  switch (logBrush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(logBrush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(logBrush->lbHatch), logBrush->lbColor);
    // BS_NULL makes no new object and returns the stock null brush.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_DIBPATTERNPT:
      // For BS_DIBPATTERNPT, lbHatch carries the packed DIB pointer and lbColor carries the usage.
      return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(logBrush->lbHatch), logBrush->lbColor);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style != PS_SOLID && style != PS_NULL && style != PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto lock = LockGdi();
  auto pen = std::make_unique<PenObject>();
  pen->style = style;
  // Widths below 1 become 1, e.g. 0 or -3 both give a 1-pixel pen.
  pen->width = width < 1 ? 1 : width;
  pen->colour = colour;
  return InsertAs(std::move(pen));
}

HPEN CreatePenIndirect(const LOGPEN* logPen) {
  if (logPen == nullptr) return nullptr;
  // Only lopnWidth.x is taken as the width.
  return CreatePen(static_cast<int>(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor);
}
