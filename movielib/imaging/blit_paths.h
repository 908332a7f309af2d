// Putting a decoded image into a window: through device-independent
// bitmaps (display mode 1, and the modes whose converters the library does
// not have), by converting each band into the display's own format and
// blitting it (the direct-colour modes), or by copying rows of the
// display's format straight into video memory through a video-hardware
// component's access procedure. Images are drawn in bands so that no buffer
// exceeds 64 KB a band; the band buffers are the process's, shared by every
// drawing and used only under the library's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/imaging_services.h"
#include "win/gdi.h"

namespace movielib::imaging {

inline constexpr std::int32_t kBlitNoMemory = -108;
inline constexpr std::int32_t kBlitBadDepth = -2053;

// Images in the display's format keep each band in a segment of its own;
// their change masks hold one bit per image byte.
inline constexpr std::size_t kBandSegment = 65536;
inline constexpr std::size_t kMaskSegment = kBandSegment / 8;

// The screen's size in pixels, as far as video memory holds it: what a
// write straight into video memory is held to.
SIZE ScreenExtent();
// 1 when the cursor lies within the screen area grown by 32 pixels on every
// side (a component then hides it while video memory is written), else 0.
std::uint32_t CursorNear(const RECT& area);

// Draws the image (rows of the library's decoded layout) scaled to the
// destination size with its top-left at the context's origin, only the rows
// the context's clip box shows. The translation is the colour translation
// of an indexed source for the display mode. 0; -2053 for a depth other
// than 1, 2, 4, 8, 16, 24, 32; -108 when a buffer, context or bitmap cannot
// be had or a blit fails. A destination of size 0 draws nothing.
std::int32_t DrawImage(HDC dc, const std::uint8_t* source, int depth, int sourceWidth, int sourceHeight, int destWidth,
                       int destHeight, std::span<const std::uint8_t> translation);

// The rows of one band of DrawImage, by the band rule: 65536 over the row
// bytes of the band at the destination width, at most the destination
// height, a multiple of 4 when shorter, never 0.
int DrawImageBandRows(int depth, int destWidth, int destHeight);

// Draws an image already in the display's format, stored as bands of
// bandRows rows each starting at a 64 KB boundary. 0 or -108.
std::int32_t DrawScreenFormatImage(HDC dc, const std::uint8_t* source, int width, int height, int bandRows);

// Rows of the display's format into a device bitmap and onto the window at
// (0, destRow): all rows x rowBytes must be set. True on success.
bool SetBitsAndBlit(HBITMAP bitmap, HDC memory, HDC window, const std::uint8_t* bits, int destRow, int rows, int width,
                    int rowBytes);

// Copies rows of `widthBytes` bytes from the source (advancing sourceRowBytes
// a row, from byte sourceX of row sourceRow) to the frame buffer at byte
// destX of row destRow (advancing frameRowBytes), asking the access
// procedure once for the address. False when it gives none.
bool CopyRowsToFrameBuffer(const std::uint8_t* source, FrameBufferAccessProc access, std::size_t sourceRowBytes,
                           std::size_t destX, std::size_t destRow, std::size_t sourceX, std::size_t sourceRow,
                           std::size_t widthBytes, std::size_t rows, std::size_t frameRowBytes);

// One band of display-format rows into video memory at the window's place
// of (clipLeft, destRow), the columns clipLeft to clipRight held to the
// band and to the window. True on success.
bool DirectCopyBand(HDC dc, const std::uint8_t* source, int destRow, int width, int rows, int sourceRowBits,
                    int clipLeft, int clipRight);

// The two planes of 16-bit pixels (mode 8): low bytes, then high bytes, of
// each row, each plane row width rounded up to 2 bytes.
void SplitTwoPlaneRows(const std::uint8_t* source, std::uint8_t* planes, int width, int rows);
// The four 1-bit planes of 4-bit pixels (mode 4), plane k holding bit k of
// each pixel, plane rows of (width rounded up to 16) / 8 bytes; the planes
// of a row follow each other, or, when a band's planes reach 64 KB, each
// plane's rows follow each other. `split` is the display's plane-split
// table (BuildPlaneSplitTable).
void SplitFourPlaneRows(const std::uint8_t* source, std::uint8_t* planes, int width, int rows,
                        const std::uint8_t* split);

// A decoded image of the display's format into a surface: bands of
// bandRows rows, each in its own 64 KB of the image, copied through the
// access procedure with the surface's row length (query 25). 0.
struct SurfaceTarget {
  FrameBufferAccessProc access = nullptr;
  int pixelFormat = 0;  // a display mode, or 22 for the UYVY kind
  int width = 0;
  int bytesPerPixel = 0;
};
std::int32_t DrawToSurface(const SurfaceTarget& surface, const std::uint8_t* image, int rows, int bandRows);

// Whether drawing is allowed now: always.
inline bool CanDrawNow() { return true; }

// The shared band buffers go (the display's release).
void ReleaseBandBuffers();

}  // namespace movielib::imaging
