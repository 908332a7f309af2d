// The DIB calls: drawing a caller's DIB into a DC (StretchDIBits,
// SetDIBitsToDevice) and reading a bitmap out as a DIB (GetDIBits).
#include <algorithm>
#include <cstring>

#include "gdi/blit_engine.h"
#include "gdi/dib_format.h"
#include "gdi/rop.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

// A span of rows counted from the bottom of a picture of `height` rows, as
// rows of a top-down view of it.
Span RowsFromTheBottom(int height, int y, int extent) {
  const Span rows = SpanOf(y, extent);
  return Span{height - (rows.start + rows.count), rows.count, rows.reversed};
}

// A span of DIB rows given in the DIB's own numbering (from the bottom for
// bottom-up DIBs) as rows of a top-down view of `height` rows.
Span TopDownRows(const DibFormat& f, int height, int y, int extent) {
  if (!f.bottomUp) return SpanOf(y, extent);
  return RowsFromTheBottom(height, y, extent);
}

// Draws rows of a DIB (already in a view) into the DC.
int DrawDib(DcObject& dc, Surface& dest, const DibFormat& f, const Surface& view, const Span& destX,
            const Span& destY, const Span& srcX, const Span& srcY, std::uint8_t rop) {
  const PixelConverter convert(view, nullptr, dest, dc, f.colours);
  BlitSpec spec;
  spec.dest = &dc;
  spec.destSurface = &dest;
  spec.destX = destX;
  spec.destY = destY;
  spec.source = &view;
  spec.convert = &convert;
  spec.sourceX = srcX;
  spec.sourceY = srcY;
  spec.rop = rop;
  spec.stretchMode = dc.state.stretchMode;
  Pattern pattern;
  if (RopUsesPattern(rop)) pattern = RealizeBrush(dc, dest, dc.state.brush);
  spec.pattern = &pattern;
  RunBlit(spec);
  return view.height;
}

// The DC to draw into and the DIB's format; no surface (and the last
// error set) when either is unusable.
struct DibTarget : DrawTarget {
  std::optional<DibFormat> format;
};

DibTarget Prepare(HDC dc, const void* bits, const BITMAPINFO* info, UINT usage) {
  DibTarget t;
  static_cast<DrawTarget&>(t) = ResolveDrawTarget(dc);
  if (!t) return t;
  t.format = ReadDibFormat(info, usage);
  if (!t.format || bits == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    t.surface = nullptr;
    return t;
  }
  WrapPaletteIndexes(*t.format, *t.dc);
  return t;
}

}  // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto lock = LockGdi();
  DibTarget t = Prepare(dc, bits, info, usage);
  if (t.surface == nullptr) return 0;
  const DibFormat& f = *t.format;
  const Surface view = DibView(f, bits, f.height);
  const POINT a = ToDevice(t.dc->state, xDest, yDest);
  const POINT b = ToDevice(t.dc->state, AddCoordinates(xDest, destWidth), AddCoordinates(yDest, destHeight));
  const int deviceWidth = AddCoordinates(b.x, -static_cast<long long>(a.x));
  const int deviceHeight = AddCoordinates(b.y, -static_cast<long long>(a.y));
  xSrc = AddCoordinates(xSrc, 0);
  ySrc = AddCoordinates(ySrc, 0);
  // A source mirrored by its own extents is refused, whatever the
  // destination's extents.
  if (srcWidth < 0 || srcHeight < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (deviceWidth == srcWidth && deviceHeight == srcHeight) {
    // An unstretched copy takes the source rectangle in the DIB's own row
    // order (from the top for a top-down DIB) and answers its lines.
    const int lines = std::min(srcHeight, f.height);
    if (srcWidth == 0 || srcHeight == 0) return lines;
    DrawDib(*t.dc, *t.surface, f, view, Span{a.x, srcWidth, false}, Span{a.y, srcHeight, false},
            Span{xSrc, srcWidth, false}, TopDownRows(f, f.height, ySrc, srcHeight), Rop3Index(rop));
    return lines;
  }
  // A stretched copy counts the source's rows from the DIB's bottom
  // whichever way they lie in memory, and answers the DIB's height.
  DrawDib(*t.dc, *t.surface, f, view, SpanOf(a.x, deviceWidth), SpanOf(a.y, deviceHeight), SpanOf(xSrc, srcWidth),
          RowsFromTheBottom(f.height, ySrc, srcHeight), Rop3Index(rop));
  return f.height;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto lock = LockGdi();
  DibTarget t = Prepare(dc, bits, info, usage);
  if (t.surface == nullptr) return 0;
  const DibFormat& f = *t.format;
  if (startScan >= static_cast<UINT>(f.height) || lines == 0) return 0;
  const int rows = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(f.height) - startScan));
  // The bits hold only scan lines startScan .. startScan + rows - 1; the
  // source rectangle is in whole-DIB scan numbers, so shift it into them.
  const Surface view = DibView(f, bits, rows);
  xSrc = AddCoordinates(xSrc, 0);
  ySrc = AddCoordinates(ySrc, 0);
  const int w = static_cast<int>(std::min<DWORD>(width, static_cast<DWORD>(f.width)));
  const int h = static_cast<int>(std::min<DWORD>(height, static_cast<DWORD>(f.height)));
  const int first = std::max(ySrc, static_cast<int>(startScan));
  const int last = std::min(ySrc + h, static_cast<int>(startScan) + rows);
  if (first >= last || w <= 0) return rows;
  const POINT origin = ToDevice(t.dc->state, xDest, yDest);
  // Scan `first` of the DIB lands at its row in the destination rectangle.
  const int destRowOfFirst = f.bottomUp ? origin.y + (ySrc + h - last) : origin.y + (first - ySrc);
  const Span destY{destRowOfFirst, last - first, false};
  const Span srcY = TopDownRows(f, rows, first - static_cast<int>(startScan), last - first);
  DrawDib(*t.dc, *t.surface, f, view, Span{origin.x, w, false}, destY, Span{xSrc, w, false}, srcY,
          Rop3Index(SRCCOPY));
  return rows;
}

namespace {

// The colours an indexed DIB read from a bitmap gets, and fills in.
std::vector<COLORREF> TableForRead(const Surface& source, const DcObject& dc, int bits, UINT usage) {
  const std::size_t count = std::size_t{1} << bits;
  std::vector<COLORREF> colours(count, 0);
  if (usage == DIB_PAL_COLORS) {
    for (std::size_t i = 0; i < count; ++i) colours[i] = PALETTEINDEX(static_cast<WORD>(i));
    return colours;
  }
  if (source.bitsPerPixel == bits) {
    const auto table = source.Colours();
    for (std::size_t i = 0; i < count && i < table.size(); ++i) colours[i] = QuadToRgb(table[i]);
  } else if (bits == 1) {
    colours[1] = RGB(255, 255, 255);
  } else {
    const auto& entries = DcPalette(dc).entries;
    for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
      colours[i] = RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
    }
  }
  return colours;
}

void WriteTable(BITMAPINFO* info, const std::vector<COLORREF>& colours, UINT usage) {
  BYTE* table = reinterpret_cast<BYTE*>(info) + info->bmiHeader.biSize;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    if (usage == DIB_PAL_COLORS) {
      const WORD index = static_cast<WORD>(colours[i] & 0xFFFF);
      std::memcpy(table + i * sizeof(WORD), &index, sizeof index);
    } else {
      const RGBQUAD q = RgbToQuad(colours[i]);
      std::memcpy(table + i * sizeof(RGBQUAD), &q, sizeof q);
    }
  }
}

// The masks a read through BI_BITFIELDS answers: the bitmap's own in its
// own depth, else the usual layout of that depth.
void WriteMasks(BITMAPINFO* info, const Surface& source) {
  const WORD bits = info->bmiHeader.biBitCount;
  if (bits != 16 && bits != 32) return;
  DWORD masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  if (source.bitsPerPixel == bits) {
    masks[0] = source.redMask;
    masks[1] = source.greenMask;
    masks[2] = source.blueMask;
  } else if (bits == 16) {
    masks[0] = 0xF800;
    masks[1] = 0x07E0;
    masks[2] = 0x001F;
  }
  std::memcpy(MasksOf(info), masks, sizeof masks);
}

// Fills `rows` scan lines of a DIB in the caller's format from `start`
// on. Scan lines count from the DIB's bottom whatever its direction, so
// memory row 0 holds scan `start` bottom-up and scan start + rows - 1
// top-down. Answers how many of them the bitmap had.
int CopyScans(const Surface& source, const DcObject& dc, const DibFormat& format, void* bits, int start, int rows) {
  Surface view = DibView(format, bits, rows);
  view.bottomUp = false;
  view.colours = ResolvedColours(format, &dc);
  const PixelConverter convert(source, &dc, view, dc);
  const int width = std::min(format.width, source.width);
  int copied = 0;
  for (int r = 0; r < rows; ++r) {
    const int scan = format.bottomUp ? start + r : start + rows - 1 - r;
    const int sourceRow = format.height - 1 - scan;
    std::uint8_t* row = view.Row(r);
    std::memset(row, 0, static_cast<std::size_t>(format.stride));
    if (sourceRow < 0 || sourceRow >= source.height) continue;
    for (int x = 0; x < width; ++x) view.Put(x, r, convert(source.Get(x, sourceRow)));
    ++copied;
  }
  return copied;
}

}  // namespace

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  BitmapObject* object = FindBitmap(bitmap);
  if (context == nullptr || object == nullptr || info == nullptr ||
      info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage > DIB_PAL_COLORS) {
    SetLastError(context == nullptr || object == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Read out, a monochrome bitmap is plain black and white: the DC colours
  // that drawing it would use do not apply.
  Surface source = ViewOf(object->surface);
  source.monochromeDevice = false;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount == 0) {
    // Only the description of the bitmap is wanted.
    h.biWidth = source.width;
    h.biHeight = source.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(source.bitsPerPixel);
    const bool defaultMasks =
        source.bitsPerPixel == 16 ? source.redMask == 0x7C00 && source.greenMask == 0x03E0 && source.blueMask == 0x001F
                                  : source.redMask == 0xFF0000 && source.greenMask == 0x00FF00 && source.blueMask == 0xFF;
    h.biCompression = (source.bitsPerPixel == 16 || source.bitsPerPixel == 32) && !defaultMasks ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = static_cast<DWORD>(RowBytes(source.width, source.bitsPerPixel, 4) * source.height);
    h.biClrUsed = 0;
    // The masks come with a read in that format, not with the description.
    return 1;
  }
  // The header names the wanted format exactly: width, height, direction
  // and depth. The bitmap lies at the DIB's top-left; what the DIB has
  // beyond the bitmap reads as zero.
  h.biClrUsed = 0;
  std::vector<COLORREF> colours;
  if (h.biBitCount <= 8) {
    colours = TableForRead(source, *context, h.biBitCount, usage);
    WriteTable(info, colours, usage);
  }
  if (h.biCompression == BI_BITFIELDS) WriteMasks(info, source);
  std::optional<DibFormat> format = ReadDibFormat(info, usage);
  if (!format) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WrapPaletteIndexes(*format, *context);
  h.biSizeImage = static_cast<DWORD>(format->stride * format->height);
  if (bits == nullptr) return static_cast<int>(lines);
  if (lines == 0) return 0;
  // A start past the scan lines copies nothing; the header is still filled
  // in, which counts as success. Into a top-down DIB taller than the bitmap
  // the scans past the bitmap's own still reach its rows: the DIB's top
  // rows hold the bitmap however the scans are counted.
  const UINT scans =
      format->bottomUp ? static_cast<UINT>(source.height) : static_cast<UINT>(std::max(source.height, format->height));
  if (start >= scans) return 1;
  if (start >= static_cast<UINT>(format->height)) return 0;
  const int rows = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(format->height) - start));
  return CopyScans(source, *context, *format, bits, static_cast<int>(start), rows);
}
