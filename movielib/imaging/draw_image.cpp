// DrawImage: an image drawn in bands, each stretched when the sizes differ,
// converted for the display and blitted.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/blit_paths.h"
#include "imaging/blitters.h"
#include "imaging/dib_rows.h"
#include "imaging/dither_blitters.h"
#include "imaging/display_info.h"
#include "imaging/grown_buffer.h"
#include "imaging/pixel_rows.h"
#include "imaging/stretch.h"

namespace movielib::imaging {
namespace {

// Three buffers reused from call to call and only ever grown: band holds the rows handed to the
// graphics system (device rows or DIB rows), stretch holds the resized source rows of one band,
// and errorRows holds the monochrome diffusion state that one band passes to the next.
struct BandBuffers {
  GrownBuffer band;
  GrownBuffer stretch;
  GrownBuffer errorRows;  // the monochrome screen's diffusion, band to band
};

// The process's one set, like the display it belongs to: the display's
// release empties it, so nothing is left to free when the library goes.
BandBuffers& SharedBuffers() {
  static BandBuffers buffers;
  return buffers;
}

// The depth check comes before every other check, so a call with an unsupported depth reports
// kBlitBadDepth even when its sizes are zero.
bool IsDrawableDepth(int depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// With no current display the mode is kDib, and ConvertsBands always rejects kDib, so drawing
// falls back to device-independent bitmaps.
DisplayMode CurrentMode() {
  const DisplayInfo* display = CurrentDisplay();
  return display != nullptr ? display->mode : DisplayMode::kDib;
}

// The three screens whose pixels are palette or pattern indexes, served by the dithering blitters.
bool IsIndexScreen(DisplayMode mode) {
  return mode == DisplayMode::kMonochrome || mode == DisplayMode::kPacked16Colour || mode == DisplayMode::kPalette8;
}

// Modes whose bands this library converts itself; every other mode draws
// through device-independent bitmaps and lets the graphics system convert.
// The index screens dither direct sources through the display's colour
// lookup, so without one they take that road too.
bool ConvertsBands(DisplayMode mode, int depth) {
  // These modes always take the DIB road, whether or not a blitter exists for them.
  if (mode == DisplayMode::kDib || mode == DisplayMode::k555TwoPlanes || mode == DisplayMode::kPlanar16Colour)
    return false;
  // Indexed sources (2, 4, 8 bits) are dithered through the caller's translation, so only depths
  // 1, 16, 24 and 32 need the display's colour lookup here.
  if (IsIndexScreen(mode) && depth != 2 && depth != 4 && depth != 8) {
    const DisplayInfo* display = CurrentDisplay();
    if (display == nullptr || !display->colourLookup) return false;
  }
  // Converting also needs a blitter for this mode and depth pair; without one the band goes
  // through a DIB.
  return FindBlitter(mode, depth) != nullptr;
}

// The depth a mode-1 band has as a device-independent bitmap.
int DibDepth(int depth) {
  // A DIB has no 2-bit format, so 2-bit bands are widened to 4 bits; 16- and 32-bit bands are
  // widened to 24 bits.
  switch (depth) {
    case 2:
      return 4;
    case 16:
    case 32:
      return 24;
    default:
      return depth;
  }
}

std::size_t DibRowBytes(int depth, int width) {
  // DIB rows are padded to whole 4-byte words at the widened depth, e.g. depth 16 and width 5
  // gives 24 * 5 = 120 bits, (120 + 31) / 32 = 4 words, which is 16 bytes.
  return (static_cast<std::size_t>(DibDepth(depth)) * static_cast<std::size_t>(width) + 31) / 32 * 4;
}

// Rows of the display's format as the graphics system takes them: bits per
// pixel times width, rounded up to 16 bits.
std::size_t DeviceRowBytes(int bitsPerPixel, int width) {
  // For example, 4 bits per pixel and width 5 gives (20 + 15) / 16 = 2 words, which is 4 bytes.
  return (static_cast<std::size_t>(bitsPerPixel) * static_cast<std::size_t>(width) + 15) / 16 * 2;
}

// A band as a device-independent bitmap, bottom row first.
HBITMAP MakeBandDIB(HDC dc, const std::uint8_t* band, int depth, int width, int rows,
                    std::span<const std::uint8_t> translation, std::uint8_t* bits) {
  // The header is followed by room for a full 256-entry colour table; zero-initialising it leaves
  // unused entries black and the other header fields zero.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  const int dibDepth = DibDepth(depth);
  info.header.biSize = sizeof info.header;
  info.header.biWidth = width;
  // A positive height marks the DIB as bottom-up, so the row helpers below must write the band in
  // that order.
  info.header.biHeight = rows;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(dibDepth);
  info.header.biCompression = BI_RGB;
  info.header.biSizeImage = static_cast<DWORD>(DibRowBytes(depth, width) * static_cast<std::size_t>(rows));
  // These casts cannot truncate: DrawImage rejects sizes above 0xFFFF, and rows never exceeds the
  // destination height.
  const auto w = static_cast<std::uint16_t>(width);
  const auto h = static_cast<std::uint16_t>(rows);
  switch (depth) {
    case 1:
      // Index 0 shows white and index 1 black, which is the opposite of the monochrome screen,
      // where a 1 bit is white.
      info.header.biClrUsed = 2;
      info.colours[0] = {0xFF, 0xFF, 0xFF, 0};
      info.colours[1] = {0, 0, 0, 0};
      DIBRowsCopy(band, bits, static_cast<std::uint16_t>(SourceRowBytes(1, width) / 4), h);
      break;
    case 2:
    case 4:
    case 8: {
      const int colours = depth == 2 ? 4 : 1 << depth;
      // The count stays 4, 16 or 256 even when the translation is shorter; entries the loop below
      // cannot fill stay black.
      info.header.biClrUsed = static_cast<DWORD>(colours);
      // The mode-1 translation is 256 entries of blue, green, red, 0.
      for (int i = 0; i < colours && static_cast<std::size_t>(i) * 4 + 3 < translation.size(); ++i)
        std::memcpy(&info.colours[i], &translation[static_cast<std::size_t>(i) * 4], 4);
      // 2-bit rows are widened to the 4-bit layout the header declares.
      if (depth == 2) DIBRows2To4(band, bits, w, h);
      else DIBRowsCopy(band, bits, static_cast<std::uint16_t>(SourceRowBytes(depth, width) / 4), h);
      break;
    }
    case 16:
      DIBRows16To24(band, bits, w, h);
      break;
    case 24:
      DIBRows24To24(band, bits, w, h);
      break;
    // IsDrawableDepth leaves 32 as the only depth that reaches this case.
    default:
      DIBRows32To24(band, bits, w, h);
      break;
  }
  // If creation fails this returns null, which DrawDibBand turns into a failed band.
  return CreateDIBitmap(dc, &info.header, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

// The bitmap is selected into the memory context, copied to the destination at row `row`, and the
// previous selection is restored before the bitmap is deleted, since a bitmap cannot be deleted
// while it is selected.
bool DrawDibBand(HDC dc, HDC memory, const std::uint8_t* band, int depth, int width, int rows, int row,
                 std::span<const std::uint8_t> translation, std::uint8_t* bits) {
  HBITMAP bitmap = MakeBandDIB(dc, band, depth, width, rows, translation, bits);
  if (bitmap == nullptr) return false;
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const bool drawn = previous != nullptr && BitBlt(dc, 0, row, width, rows, memory, 0, 0, SRCCOPY) != FALSE;
  if (previous != nullptr) SelectObject(memory, previous);
  DeleteObject(bitmap);
  return drawn;
}

// A memory context and, for the converted roads, a device bitmap of one
// band selected into it, for one call.
class BandTarget {
 public:
  // The memory context is made first; the band-sized bitmap is made only on the converted road,
  // and previous_ stays null if creating or selecting it fails.
  BandTarget(HDC dc, int width, int rows, bool withBitmap) : memory_(CreateCompatibleDC(dc)) {
    if (memory_ == nullptr || !withBitmap) return;
    bitmap_ = CreateCompatibleBitmap(dc, width, rows);
    previous_ = bitmap_ != nullptr ? SelectObject(memory_, bitmap_) : nullptr;
  }
  // The bitmap is unselected before it is deleted, and the context is deleted last.
  ~BandTarget() {
    if (previous_ != nullptr) SelectObject(memory_, previous_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (memory_ != nullptr) DeleteDC(memory_);
  }
  // Copying is disabled so each handle is freed exactly once.
  BandTarget(const BandTarget&) = delete;
  BandTarget& operator=(const BandTarget&) = delete;

  // The DIB road needs only the memory context; the converted road also needs the bitmap to be
  // selected, and a non-null previous_ proves it was.
  bool Ready(bool withBitmap) const { return memory_ != nullptr && (!withBitmap || previous_ != nullptr); }
  HDC memory() const { return memory_; }
  HBITMAP bitmap() const { return bitmap_; }

 private:
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace

// Picks how many rows fit in about 64 KB at the wider of the band's depth and the screen's depth.
// For example, a 1920-byte row gives 65536 / 1920 = 34 rows, which is cut to 32.
int DrawImageBandRows(int depth, int destWidth, int destHeight) {
  const DisplayInfo* display = CurrentDisplay();
  const int d = ConvertsBands(CurrentMode(), depth) ? depth : DibDepth(depth);
  const int screenBits = display != nullptr ? display->planesTimesBits : 0;
  // The row bytes of the wider of the two, at the nearest depth the
  // library lays rows out for.
  const int bits = std::max(d, screenBits);
  // Rounds bits up to a depth the library lays rows out for, e.g. 15 becomes 16 and 3 becomes 4.
  const int laidOut = bits > 24 ? 32 : bits > 16 ? 24 : bits > 8 ? 16 : bits > 4 ? 8 : bits > 2 ? 4 : bits;
  const std::size_t rowBytes =
      std::max<std::size_t>(SourceRowBytes(laidOut, static_cast<std::size_t>(std::max(destWidth, 1))), 1);
  int rows = static_cast<int>(std::min<std::size_t>(65536 / rowBytes, static_cast<std::size_t>(destHeight)));
  // When more than one band is needed, each band's start stays a multiple of four rows after the
  // first drawn row, so the four-row ordered dither continues across bands.
  if (rows < destHeight) rows = rows / 4 * 4;
  // If fewer than four rows fit, rounding down to a multiple of four gives 0; one row is drawn
  // instead.
  return std::max(rows, 1);
}

// Returns 0 on success or when there is nothing to draw, kBlitBadDepth for an unsupported depth,
// and kBlitNoMemory when a buffer, a graphics object or any band fails.
std::int32_t DrawImage(HDC dc, const std::uint8_t* source, int depth, int sourceWidth, int sourceHeight, int destWidth,
                       int destHeight, std::span<const std::uint8_t> translation) {
  if (!IsDrawableDepth(depth)) return kBlitBadDepth;
  if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0 || source == nullptr) return 0;
  // Band, stretch and blit fields hold 16-bit sizes.
  if (destWidth > 0xFFFF || destHeight > 0xFFFF || sourceWidth > 0xFFFF || sourceHeight > 0xFFFF) return 0;
  RECT clip;
  const int clipKind = GetClipBox(dc, &clip);
  if (clipKind == NULLREGION || clipKind == ERROR) return 0;
  // Only rows inside both the clip box and the image are drawn; every band still spans the full
  // destination width.
  const int first = std::max<int>(clip.top, 0);
  const int last = std::min<int>(clip.bottom, destHeight);
  if (first >= last) return 0;

  const DisplayInfo* display = CurrentDisplay();
  const DisplayMode mode = CurrentMode();
  const bool convert = ConvertsBands(mode, depth);
  const bool stretch = sourceWidth != destWidth || sourceHeight != destHeight;
  const int bandRows = DrawImageBandRows(depth, destWidth, destHeight);
  const std::size_t sourceRowBytes = SourceRowBytes(depth, static_cast<std::size_t>(sourceWidth));
  const std::size_t stretchRowBytes = SourceRowBytes(depth, static_cast<std::size_t>(destWidth));
  // With no display, bands are assumed to be 24 bits per pixel.
  const int bitsPerPixel = display != nullptr ? display->planesTimesBits : 24;
  // When converting, rows are in the display's device format; otherwise the buffer serves as the
  // DIB bits, so it uses DIB row size.
  const std::size_t bandRowBytes = convert ? DeviceRowBytes(bitsPerPixel, destWidth) : DibRowBytes(depth, destWidth);

  // The shared buffers are used for the whole draw, so the lock is held until the function
  // returns.
  LibraryLock lock;
  BandBuffers& buffers = SharedBuffers();
  if (!buffers.band.Grow(bandRowBytes * static_cast<std::size_t>(bandRows) + 1)) return kBlitNoMemory;
  if (stretch && !buffers.stretch.Grow(stretchRowBytes * static_cast<std::size_t>(bandRows) + 3)) return kBlitNoMemory;
  // Only indexed sources on the monochrome screen diffuse their error, so only they need error
  // rows.
  const bool diffuses = convert && mode == DisplayMode::kMonochrome && (depth == 2 || depth == 4 || depth == 8);
  // The error rows are sized for the destination width, because the blitter sees stretched rows.
  if (diffuses && !buffers.errorRows.Grow(MonoErrorRowsBytes(static_cast<std::size_t>(destWidth)))) {
    return kBlitNoMemory;
  }
  BandTarget target(dc, destWidth, bandRows, convert);
  if (!target.Ready(convert)) return kBlitNoMemory;

  const Blitter blitter = convert ? FindBlitter(mode, depth) : nullptr;
  BlitTables tables;
  tables.translation = translation;
  tables.lookup = display != nullptr ? display->modeLookup : nullptr;
  tables.mode = mode;
  tables.colourLookup = display != nullptr ? display->colourLookup.get() : nullptr;
  tables.errorRows = diffuses ? reinterpret_cast<std::int8_t*>(buffers.errorRows.data()) : nullptr;
  // Bands start at the first clipped row and step by bandRows; the last band may be shorter.
  for (int row = first; row < last; row += bandRows) {
    const int rows = std::min(bandRows, last - row);
    // Without stretching, source and destination rows match one to one, so the band is read in
    // place from the source.
    const std::uint8_t* band = source + static_cast<std::size_t>(row) * sourceRowBytes;
    // Stretch reads the whole source and writes only destination rows row to row + rows - 1 into
    // the stretch buffer, which then becomes the band.
    if (stretch) {
      StretchJob job;
      job.source = source;
      job.sourceStride = static_cast<std::ptrdiff_t>(sourceRowBytes);
      job.sourceWidth = static_cast<std::uint16_t>(sourceWidth);
      job.sourceHeight = static_cast<std::uint16_t>(sourceHeight);
      job.dest = buffers.stretch.data();
      job.destStride = static_cast<std::ptrdiff_t>(stretchRowBytes);
      job.destWidth = static_cast<std::uint16_t>(destWidth);
      job.destHeight = static_cast<std::uint16_t>(destHeight);
      job.firstRow = static_cast<std::uint16_t>(row);
      job.rowCount = static_cast<std::uint16_t>(rows);
      Stretch(depth, job);
      band = buffers.stretch.data();
    }
    bool drawn;
    if (convert) {
      BlitBand out;
      out.source = band;
      out.sourceStride = static_cast<std::ptrdiff_t>(stretch ? stretchRowBytes : sourceRowBytes);
      out.dest = buffers.band.data();
      out.destStride = static_cast<std::ptrdiff_t>(bandRowBytes);
      out.width = static_cast<std::uint16_t>(destWidth);
      out.rows = static_cast<std::uint16_t>(rows);
      // bandRow counts from the first drawn row: at 0 the monochrome diffusion starts afresh, and
      // later bands carry their errors on.
      tables.bandRow = static_cast<std::uint32_t>(row - first);
      blitter(out, tables);
      drawn = SetBitsAndBlit(target.bitmap(), target.memory(), dc, buffers.band.data(), row, rows, destWidth,
                             static_cast<int>(bandRowBytes));
    } else {
      drawn = DrawDibBand(dc, target.memory(), band, depth, destWidth, rows, row, translation, buffers.band.data());
    }
    // A failed band ends the call; bands already drawn stay on the destination.
    if (!drawn) return kBlitNoMemory;
  }
  return 0;
}

// Frees all three buffers under the lock; the next DrawImage grows them again as it needs.
void ReleaseBandBuffers() {
  LibraryLock lock;
  SharedBuffers().band.Release();
  SharedBuffers().stretch.Release();
  SharedBuffers().errorRows.Release();
}

}  // namespace movielib::imaging
