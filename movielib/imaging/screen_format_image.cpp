// Images already in the display's format: blitted band by band, copied
// into video memory, or into a surface; and the plane splitters of the
// planar modes.
#include <algorithm>
#include <cstring>

#include "imaging/blit_paths.h"
#include "imaging/display_info.h"
#include "imaging/video_hardware.h"
#include "win/user.h"

namespace movielib::imaging {
namespace {

// True only when a display exists and its crossing list does not begin with two 0xFF bytes, the
// marker for no crossing; without a display the answer is false.
bool BanksCrossed() {
  const DisplayInfo* display = CurrentDisplay();
  return display != nullptr && !(display->bankCrossings[0] == 0xFF && display->bankCrossings[1] == 0xFF);
}

// Bits of one row, rounded up to a whole 16-bit word, in bytes; 24 bits per pixel without a
// display. Example: width 3 at 24 bits is 72 bits, (72 + 15) / 16 * 2 = 10 bytes.
std::size_t ScreenRowBytes(int width) {
  const DisplayInfo* display = CurrentDisplay();
  const int bits = display != nullptr ? display->planesTimesBits : 24;
  return (static_cast<std::size_t>(bits) * static_cast<std::size_t>(width) + 15) / 16 * 2;
}

}  // namespace

// Bytes per pixel is held at 1 or more so sub-byte modes do not divide by zero. The width is also
// capped by what one frame buffer row holds: 1280 row bytes at 2 bytes a pixel gives at most 640.
SIZE ScreenExtent() {
  const DisplayInfo* display = CurrentDisplay();
  if (display == nullptr) return {0, 0};
  const int bytesPerPixel = std::max(BytesPerPixel(display->mode), 1);
  return {std::min(display->caps.horizontalResolution, static_cast<int>(display->frameBufferRowBytes) / bytesPerPixel),
          display->caps.verticalResolution};
}

// 1 when the cursor lies within 32 pixels of the area, with the right and bottom edges exclusive;
// 0 when it is farther or its position cannot be read. The flag is handed to the begin-write and
// end-write queries.
std::uint32_t CursorNear(const RECT& area) {
  constexpr int kMargin = 32;
  POINT cursor{};
  if (GetCursorPos(&cursor) == FALSE) return 0;
  return cursor.x >= area.left - kMargin && cursor.x < area.right + kMargin && cursor.y >= area.top - kMargin &&
                 cursor.y < area.bottom + kMargin
             ? 1
             : 0;
}

// The bitmap must be selected into memory and be at least rows tall. A short copy by SetBitmapBits
// fails before anything is blitted. Rows always come from the memory DC's origin and land at
// destRow in the window.
bool SetBitsAndBlit(HBITMAP bitmap, HDC memory, HDC window, const std::uint8_t* bits, int destRow, int rows, int width,
                    int rowBytes) {
  const LONG bytes = static_cast<LONG>(rows) * rowBytes;
  if (SetBitmapBits(bitmap, static_cast<DWORD>(bytes), bits) != bytes) return false;
  return BitBlt(window, 0, destRow, width, rows, memory, 0, 0, SRCCOPY) != FALSE;
}

// The access procedure turns the byte offset destRow * frameRowBytes + destX into the address of
// the first destination byte. Rows are then copied widthBytes at a time, each side advancing by
// its own stride. A missing procedure or a null address copies nothing and returns false.
bool CopyRowsToFrameBuffer(const std::uint8_t* source, FrameBufferAccessProc access, std::size_t sourceRowBytes,
                           std::size_t destX, std::size_t destRow, std::size_t sourceX, std::size_t sourceRow,
                           std::size_t widthBytes, std::size_t rows, std::size_t frameRowBytes) {
  if (access == nullptr) return false;
  auto* dest = reinterpret_cast<std::uint8_t*>(
      access(kQueryFrameBufferAddress, static_cast<std::uint32_t>(destRow * frameRowBytes + destX)));
  if (dest == nullptr) return false;
  const std::uint8_t* from = source + sourceRow * sourceRowBytes + sourceX;
  for (std::size_t y = 0; y < rows; ++y) {
    std::memcpy(dest, from, widthBytes);
    dest += frameRowBytes;
    from += sourceRowBytes;
  }
  return true;
}

// Writes one band straight into the frame buffer. It returns false when there is no display, the
// display crosses banks, the DC has no window or client area, or there is no access procedure. It
// returns true with nothing written when the visible part is empty.
bool DirectCopyBand(HDC dc, const std::uint8_t* source, int destRow, int width, int rows, int sourceRowBits,
                    int clipLeft, int clipRight) {
  const DisplayInfo* display = CurrentDisplay();
  if (display == nullptr || BanksCrossed()) return false;
  const int bytesPerPixel = BytesPerPixel(display->mode);
  // What is copied lies inside the band, the window and the screen, in the
  // band's own coordinates.
  HWND window = WindowFromDC(dc);
  RECT client{};
  if (window == nullptr || GetClientRect(window, &client) == FALSE) return false;
  POINT viewport{};
  GetViewportOrgEx(dc, &viewport);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const SIZE screen = ScreenExtent();
  const int screenWidth = screen.cx;
  const int screenHeight = screen.cy;
  const int toScreenX = origin.x + viewport.x;
  const int toScreenY = origin.y + viewport.y;
  // Each bound intersects the clip box, the band's width, the client area shifted by the viewport,
  // and the screen. Example: a window whose client origin is at screen x -10 with a zero viewport
  // gives toScreenX -10, so left is at least 10 and writing starts at screen x 0.
  const int left = std::max({clipLeft, 0, static_cast<int>(client.left - viewport.x), -toScreenX});
  const int right = std::min({clipRight, width, static_cast<int>(client.right - viewport.x), screenWidth - toScreenX});
  const int top = std::max({destRow, static_cast<int>(client.top - viewport.y), -toScreenY});
  const int bottom = std::min({destRow + rows, static_cast<int>(client.bottom - viewport.y), screenHeight - toScreenY});
  if (left >= right || top >= bottom) return true;
  const int screenX = toScreenX + left;
  const int screenY = toScreenY + top;
  const RECT area{screenX, screenY, screenX + (right - left), screenY + (bottom - top)};
  // Computed on the on-screen rectangle actually written, before the write bracket opens.
  const std::uint32_t cursor = CursorNear(area);
  const FrameBufferAccessProc access =
      Services().CurrentClientVideoHardware() != nullptr ? Services().CurrentClientVideoHardware()->access : nullptr;
  if (access == nullptr) return false;
  // Begin and end are always paired, and the end is sent even when the copy fails.
  access(kQueryBeginWrite, cursor);
  // The caller passes the source stride in bits; here it becomes bytes.
  const std::size_t sourceRowBytes = static_cast<std::size_t>(sourceRowBits) / 8;
  // The source starts at column left and at row top - destRow inside the band, because destRow is
  // the band's first row.
  const bool copied = CopyRowsToFrameBuffer(
      source, access, sourceRowBytes, static_cast<std::size_t>(screenX) * bytesPerPixel,
      static_cast<std::size_t>(screenY), static_cast<std::size_t>(left) * bytesPerPixel,
      static_cast<std::size_t>(top - destRow), static_cast<std::size_t>(right - left) * bytesPerPixel,
      static_cast<std::size_t>(bottom - top), display->frameBufferRowBytes);
  access(kQueryEndWrite, cursor);
  return copied;
}

// Draws only the rows of the clip box, band by band, from an image stored as one
// kBandSegment-sized segment per bandRows rows. The direct path needs display access kind 1, a
// simple clip region and a window DC. Every other case blits through a memory DC and a bitmap of
// width by bandRows. The result is 0, or kBlitNoMemory when setup or any band fails; bad arguments
// or an empty clip draw nothing and return 0.
std::int32_t DrawScreenFormatImage(HDC dc, const std::uint8_t* source, int width, int height, int bandRows) {
  if (width <= 0 || height <= 0 || bandRows <= 0 || source == nullptr) return 0;
  RECT clip;
  const int clipKind = GetClipBox(dc, &clip);
  if (clipKind == NULLREGION || clipKind == ERROR) return 0;
  const int first = std::max<int>(clip.top, 0);
  const int last = std::min<int>(clip.bottom, height);
  if (first >= last) return 0;
  const std::size_t rowBytes = ScreenRowBytes(width);
  const DisplayInfo* display = CurrentDisplay();
  const bool direct =
      display != nullptr && display->accessKind == 1 && clipKind == SIMPLEREGION && WindowFromDC(dc) != nullptr;
  HDC memory = direct ? nullptr : CreateCompatibleDC(dc);
  HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(dc, width, bandRows) : nullptr;
  HGDIOBJ previous = bitmap != nullptr ? SelectObject(memory, bitmap) : nullptr;
  // When the memory DC, bitmap or selection fails, the result starts as kBlitNoMemory, so the loop
  // never runs and only what was made is released.
  std::int32_t result = direct || previous != nullptr ? 0 : kBlitNoMemory;
  // Bands start on band boundaries; the first one drawn may start inside.
  for (int row = first; result == 0 && row < last;) {
    // Example: bandRows 10 and first row 25 give segment 2, inBand 5 and at most 5 rows. The band
    // pointer is then source + 2 segments + 5 rows, and the next pass starts row 30 at the top of
    // segment 3.
    const int segment = row / bandRows;
    const int inBand = row % bandRows;
    const int rows = std::min(bandRows - inBand, last - row);
    const std::uint8_t* band = source + static_cast<std::size_t>(segment) * kBandSegment + inBand * rowBytes;
    const bool drawn =
        direct ? DirectCopyBand(dc, band, row, width, rows, static_cast<int>(rowBytes * 8), clip.left, clip.right)
               : SetBitsAndBlit(bitmap, memory, dc, band, row, rows, width, static_cast<int>(rowBytes));
    if (!drawn) result = kBlitNoMemory;
    row += rows;
  }
  // The old bitmap is put back first, because GDI will not delete a bitmap still selected into a
  // DC.
  if (previous != nullptr) SelectObject(memory, previous);
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  return result;
}

// Copies an image stored one kBandSegment segment per band into a surface, rowBytes = width *
// bytesPerPixel per row. For UYVY the frame buffer address is fetched once and stepped bandRows
// frame rows per band. Every other format fetches the address for each band through
// CopyRowsToFrameBuffer at row `row`. The result is 0 in every case, including a null UYVY
// address.
std::int32_t DrawToSurface(const SurfaceTarget& surface, const std::uint8_t* image, int rows, int bandRows) {
  if (surface.access == nullptr || rows <= 0 || bandRows <= 0) return 0;
  const std::size_t rowBytes = static_cast<std::size_t>(surface.width) * surface.bytesPerPixel;
  const auto frameRowBytes = static_cast<std::size_t>(surface.access(kQueryRowBytes, 0));
  constexpr int kUyvy = 22;
  std::uint8_t* address = surface.pixelFormat == kUyvy
                              ? reinterpret_cast<std::uint8_t*>(surface.access(kQueryFrameBufferAddress, 0))
                              : nullptr;
  for (int row = 0; row < rows; row += bandRows) {
    const int count = std::min(bandRows, rows - row);
    if (surface.pixelFormat == kUyvy) {
      if (address == nullptr) return 0;
      for (int y = 0; y < count; ++y) std::memcpy(address + y * frameRowBytes, image + y * rowBytes, rowBytes);
      address += frameRowBytes * static_cast<std::size_t>(bandRows);
    } else {
      CopyRowsToFrameBuffer(image, surface.access, rowBytes, 0, static_cast<std::size_t>(row), 0, 0, rowBytes,
                            static_cast<std::size_t>(count), frameRowBytes);
    }
    // Each band's rows start at the beginning of the next segment, whatever the band's size.
    image += kBandSegment;
  }
  return 0;
}

// Splits two-byte pixels into two byte planes: even bytes go to the low plane and odd bytes to the
// high one. Each source row becomes two plane rows of planeRow bytes, which is width rounded up to
// even. Example: width 3 gives planeRow 4, so row y starts at planes + 8y, its high plane at +4,
// and each plane row's fourth byte is not written.
void SplitTwoPlaneRows(const std::uint8_t* source, std::uint8_t* planes, int width, int rows) {
  const std::size_t planeRow = (static_cast<std::size_t>(width) + 1) / 2 * 2;
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* in = source + static_cast<std::size_t>(y) * width * 2;
    std::uint8_t* low = planes + static_cast<std::size_t>(y) * planeRow * 2;
    std::uint8_t* high = low + planeRow;
    for (int x = 0; x < width; ++x) {
      low[x] = in[2 * x];
      high[x] = in[2 * x + 1];
    }
  }
}

// Turns rows of 4-bit pixels, two per source byte, into four one-bit planes. The split table holds
// 4 bytes for each source byte value. Example: width 20 gives planeRow (35 / 16) * 2 = 4 bytes and
// sourceRow (27 / 8) * 4 = 12 bytes.
void SplitFourPlaneRows(const std::uint8_t* source, std::uint8_t* planes, int width, int rows,
                        const std::uint8_t* split) {
  const std::size_t planeRow = (static_cast<std::size_t>(width) + 15) / 16 * 2;
  const std::size_t sourceRow = (static_cast<std::size_t>(width) + 7) / 8 * 4;
  // When the four planes of all rows reach a segment, each plane is stored whole, one after
  // another. Otherwise each row's four plane rows sit together.
  const bool byPlane = planeRow * 4 * static_cast<std::size_t>(rows) >= kBandSegment;
  auto planeRowAt = [&](int plane, int y) {
    return byPlane ? planes + (static_cast<std::size_t>(plane) * rows + y) * planeRow
                   : planes + (static_cast<std::size_t>(y) * 4 + plane) * planeRow;
  };
  for (int y = 0; y < rows; ++y) {
    // Cleared first because pixels are ORed in bit by bit.
    for (int plane = 0; plane < 4; ++plane) std::memset(planeRowAt(plane, y), 0, planeRow);
    const std::uint8_t* in = source + static_cast<std::size_t>(y) * sourceRow;
    // Two pixels per step, both taken from source byte x / 2.
    for (int x = 0; x < width; x += 2) {
      const std::uint8_t* entry = split + 4 * std::size_t{in[x / 2]};
      for (int plane = 0; plane < 4; ++plane) {
        // The entry's byte 3 - k holds bit k of the first pixel in its bit
        // 0 and of the second in its bit 1.
        const unsigned pair = entry[3 - plane];
        std::uint8_t* out = planeRowAt(plane, y);
        // Pixel x lands in bit 7 - x % 8 of byte x / 8. Example: x = 6 fills bits 1 and 0 of byte
        // 0. The second pixel is skipped at the end of an odd width.
        out[x / 8] = static_cast<std::uint8_t>(out[x / 8] | ((pair & 1u) << (7 - x % 8)));
        if (x + 1 < width) out[x / 8] = static_cast<std::uint8_t>(out[x / 8] | (((pair >> 1) & 1u) << (6 - x % 8)));
      }
    }
  }
}

}  // namespace movielib::imaging
