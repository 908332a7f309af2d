/*
 * Draws a masked image straight into the frame buffer through the session's access procedure.
 * BeginSurfaceAccess finds the drawing's screen rectangle, informs the surface component, opens a
 * write and caches the frame buffer's row bytes. EndSurfaceAccess closes the write with the same
 * cursor flag. DrawMaskedDirect places these two calls around a loop over bands; each band is
 * clipped to the screen, and only the bytes whose mask bit is set are written.
 */
#include "imaging/surface_access.h"

#include <algorithm>

#include "imaging/blit_paths.h"
#include "imaging/session_codecs.h"
#include "imaging/video_hardware.h"
#include "win/user.h"

namespace movielib::imaging {
namespace {

// One band of display-format rows, written byte by byte where its mask's
// bit is set, with its top-left at screen (x, y) and held to the screen.
void CopyMaskedBand(const std::uint8_t* band, const std::uint8_t* mask, int x, int y, int width, int rows,
                    int bytesPerPixel, FrameBufferAccessProc access) {
  // Band rows are padded to an even byte count: width 3 at 3 bytes per pixel gives 9 bytes, stored
  // as 10.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * bytesPerPixel + 1) / 2 * 2;
  const SIZE screen = ScreenExtent();
  // Clipping works in pixels: x = -2 skips the first two columns, and a band running past the
  // screen's right edge stops at that edge.
  const int left = std::max(0, -x);
  const int right = std::min(width, static_cast<int>(screen.cx) - x);
  const int top = std::max(0, -y);
  const int bottom = std::min(rows, static_cast<int>(screen.cy) - y);
  if (left >= right || top >= bottom) return;
  const auto frameRowBytes = static_cast<std::size_t>(access(kQueryRowBytes, 0));
  // The access procedure turns a byte offset into the address of the clipped band's first written
  // pixel; a null address means nothing is written.
  auto* dest = reinterpret_cast<std::uint8_t*>(
      access(kQueryFrameBufferAddress, static_cast<std::uint32_t>(static_cast<std::size_t>(y + top) * frameRowBytes +
                                                                  static_cast<std::size_t>(x + left) * bytesPerPixel)));
  if (dest == nullptr) return;
  const std::size_t first = static_cast<std::size_t>(left) * bytesPerPixel;
  const std::size_t last = static_cast<std::size_t>(right) * bytesPerPixel;
  for (int row = top; row < bottom; ++row, dest += frameRowBytes) {
    for (std::size_t i = first; i < last; ++i) {
      const std::size_t k = static_cast<std::size_t>(row) * rowBytes + i;
      // A band wider than its segment has no mask bits past the segment.
      if (k >= kBandSegment) return;
      // The mask has one bit per band byte, most significant bit first, indexed by the byte's
      // position in the whole band including row padding.
      if ((mask[k / 8] & (0x80u >> (k % 8))) != 0) dest[i - first] = band[k];
    }
  }
}

}  // namespace

void BeginSurfaceAccess(DecompressionSession& s, HDC dc, int width, int height) {
  POINT origin{0, 0};
  if (HWND window = WindowFromDC(dc)) ClientToScreen(window, &origin);
  POINT viewport{};
  GetViewportOrgEx(dc, &viewport);
  const RECT screen{origin.x + viewport.x, origin.y + viewport.y, origin.x + viewport.x + width,
                    origin.y + viewport.y + height};
  ComponentInstance instance = s.surface;
  // With a session surface the cursor flag is cleared; otherwise the screen rectangle becomes the
  // destination and the current client hardware's instance is used, if there is one.
  if (instance != 0) {
    s.cursorFlag = 0;
  } else {
    s.params.destRect[0] = screen.left;
    s.params.destRect[1] = screen.top;
    s.params.destRect[2] = screen.right;
    s.params.destRect[3] = screen.bottom;
    s.cursorFlag = CursorNear(screen);
    const ClientVideoHardware* client = Services().CurrentClientVideoHardware();
    instance = client != nullptr ? client->instance : 0;
  }
  if (instance != 0) {
    RECT image{0, 0, s.native.width, s.native.height};
    SurfaceGetInfo(instance, &image, &screen);
  }
  if (s.params.access == nullptr) return;
  s.params.access(kQueryBeginWrite, s.cursorFlag);
  s.pixelMap.rowBytes = static_cast<std::int16_t>(s.params.access(kQueryRowBytes, 0));
}

void EndSurfaceAccess(DecompressionSession& s) {
  if (s.params.access != nullptr) s.params.access(kQueryEndWrite, s.cursorFlag);
}

std::int32_t DrawMaskedDirect(DecompressionSession& s, HDC dc, const std::uint8_t* image, const std::uint8_t* mask,
                              int width, int height) {
  // Returns kBlitBadDepth when the session is not direct or lacks the left-masked-image flag, and
  // 0 with nothing drawn for empty input.
  if (!s.direct || (s.params.flags & kCodecLeftMaskedImage) == 0) return kBlitBadDepth;
  if (image == nullptr || mask == nullptr || s.params.access == nullptr || width <= 0 || height <= 0) return 0;
  BeginSurfaceAccess(s, dc, width, height);
  // At least one row per band keeps the division from being by zero; height 10 with 4-row bands
  // gives bands of 4, 4 and 2 rows.
  const int bandRows = std::max<int>(s.params.bandRows, 1);
  for (int row = 0; row < height; row += bandRows) {
    const auto band = static_cast<std::size_t>(row / bandRows);
    CopyMaskedBand(image + band * kBandSegment, mask + band * kMaskSegment, s.params.destRect[0],
                   s.params.destRect[1] + row, width, std::min(bandRows, height - row), s.bytesPerPixel,
                   s.params.access);
  }
  EndSurfaceAccess(s);
  return 0;
}

}  // namespace movielib::imaging
