// Making bitmaps: DIB sections, display-compatible and monochrome bitmaps.
#include <algorithm>
#include <climits>
#include <cstring>

#include "gdi/dc_access.h"
#include "gdi/dib_format.h"
#include "gdi/display.h"
#include "gdi/gdi_objects.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

// Device-dependent bitmaps keep rows padded to two bytes, as their bits
// were always exchanged.
constexpr int kDeviceRowAlignment = 2;

// Builds a 1-bit surface with rows padded like other device-dependent bitmaps, index 0 black and
// index 1 white. The monochromeDevice mark lets CreateCompatibleBitmap keep a memory DC
// monochrome, and lets PixelConverter draw the bitmap in the destination's text and background
// colours.
Surface MonochromeSurface(int width, int height) {
  Surface s = MakeSurface(width, height, 1, kDeviceRowAlignment);
  s.colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  s.monochromeDevice = true;
  return s;
}

// A surface whose pixel storage failed to allocate arrives with null bits and yields a null handle
// with ERROR_NOT_ENOUGH_MEMORY. Otherwise the surface moves into a new BitmapObject, which is
// registered to get the returned handle.
HBITMAP Insert(Surface surface) {
  if (surface.bits == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->surface = std::move(surface);
  return static_cast<HBITMAP>(InsertObject(std::move(bitmap)));
}

}  // namespace

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared first so the caller's pointer is null on every failure path below.
  if (bits != nullptr) *bits = nullptr;
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  std::optional<DibFormat> format = ReadDibFormat(info, usage);
  // Palette indexes need a DC to mean anything.
  if (!format || section != nullptr || offset != 0 || (usage == DIB_PAL_COLORS && context == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (context != nullptr) WrapPaletteIndexes(*format, *context);
  // DIB rows are padded to 4 bytes, not to the 2 bytes that device-dependent bitmaps use.
  Surface surface = MakeSurface(format->width, format->height, format->bitsPerPixel, 4);
  if (surface.bits == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  surface.bottomUp = format->bottomUp;
  SetRgbMasks(surface, format->redMask, format->greenMask, format->blueMask);
  surface.colours = ResolvedColours(*format, context);
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->dibSection = true;
  // Only the BITMAPINFOHEADER part of the caller's header is kept, and biSize is rewritten to
  // match it.
  bitmap->header = info->bmiHeader;
  bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
  bitmap->surface = std::move(surface);
  // The caller writes pixels straight into the surface's own storage through this pointer.
  if (bits != nullptr) *bits = bitmap->surface.bits;
  return static_cast<HBITMAP>(InsertObject(std::move(bitmap)));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr || width < 0 || height < 0) {
    // A bad DC is reported as a bad handle even when the size is also negative.
    SetLastError(context == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An empty size gives the 1 x 1 monochrome bitmap, as on the original.
  if (width == 0 || height == 0) return Insert(MonochromeSurface(1, 1));
  // A memory DC holding a monochrome bitmap makes monochrome bitmaps. Any other DC, including a
  // memory DC holding a colour bitmap, gets the display's format.
  if (context->dcKind == DcKind::Memory) {
    const BitmapObject* selected = FindBitmap(context->state.bitmap);
    if (selected != nullptr && selected->surface.monochromeDevice) return Insert(MonochromeSurface(width, height));
  }
  return Insert(MakeDisplaySurface(width, height, kDeviceRowAlignment));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  // These arguments are checked before the GDI lock is taken.
  if (width <= 0 || height <= 0 || planes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto lock = LockGdi();
  Surface surface;
  // Only the depth of this throwaway 1 x 1 surface is used, to accept exactly the display's bit
  // count.
  const int displayBits = MakeDisplaySurface(1, 1).bitsPerPixel;
  if (bitsPerPixel == 1) {
    surface = MonochromeSurface(width, height);
  } else if (static_cast<int>(bitsPerPixel) == displayBits) {
    surface = MakeDisplaySurface(width, height, kDeviceRowAlignment);
  } else {
    // Windows makes bitmaps of other depths too; this layer makes only the
    // display's and monochrome ones.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (bits != nullptr && surface.bits != nullptr) {
    // The caller's bits are read as stride x height bytes, so they must hold 2-byte-padded rows. A
    // 10-pixel monochrome row takes 2 bytes, so 3 rows read 6 bytes. If allocation failed, the
    // copy is skipped and Insert reports the failure.
    std::memcpy(surface.bits, bits, static_cast<std::size_t>(surface.stride) * surface.height);
  }
  return Insert(std::move(surface));
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  auto lock = LockGdi();
  BitmapObject* object = FindBitmap(bitmap);
  if (object == nullptr || size < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const Surface& s = object->surface;
  const LONG total = s.stride * s.height;
  // A null buffer asks for the size: the whole padded image in bytes.
  if (bits == nullptr) return total;
  // Top row first whatever the memory order; whole rows only.
  const int rows = std::min<LONG>(size, total) / s.stride;
  for (int y = 0; y < rows; ++y) std::memcpy(static_cast<BYTE*>(bits) + y * s.stride, s.Row(y), s.stride);
  return rows * s.stride;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  auto lock = LockGdi();
  BitmapObject* object = FindBitmap(bitmap);
  if (object == nullptr || bits == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  Surface& s = object->surface;
  const LONG total = s.stride * s.height;
  // The compare is done in 64 bits so a huge DWORD size cannot turn negative. As in GetBitmapBits,
  // any trailing partial row is ignored and top rows come first.
  const int rows = static_cast<int>(std::min<std::uint64_t>(size, static_cast<std::uint64_t>(total)) / s.stride);
  for (int y = 0; y < rows; ++y) std::memcpy(s.Row(y), static_cast<const BYTE*>(bits) + y * s.stride, s.stride);
  return rows * s.stride;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  // INT_MIN is refused because its negation below would overflow. A negative height only marks
  // top-down rows; its magnitude is the size.
  if (header == nullptr || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT_MIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int width = header->biWidth;
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  // Without CBM_INIT, the bitmap is returned as CreateCompatibleBitmap made it.
  if (bitmap == nullptr || (init & CBM_INIT) == 0) return bitmap;
  if (bits == nullptr || info == nullptr) {
    // The bitmap is deleted so that a refused initialisation leaks nothing.
    DeleteObject(bitmap);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The DIB is drawn into the new bitmap through a memory DC, which
  // converts it the way every other DIB reaches a bitmap.
  HDC memory = CreateCompatibleDC(dc);
  // Each step runs only if the one before succeeded. A null previous object means selection
  // failed, so no lines are drawn and lines stays 0.
  HGDIOBJ previous = memory != nullptr ? SelectObject(memory, bitmap) : nullptr;
  const int lines = previous != nullptr ? SetDIBitsToDevice(memory, 0, 0, static_cast<DWORD>(width),
                                                            static_cast<DWORD>(height), 0, 0, 0,
                                                            static_cast<UINT>(height), bits, info, usage)
                                        : 0;
  // The memory DC's original bitmap is put back so that the new bitmap is released before the DC
  // is deleted.
  if (previous != nullptr) SelectObject(memory, previous);
  if (memory != nullptr) DeleteDC(memory);
  // Zero lines covers a failure in any of the three steps. The half-made bitmap is deleted, and
  // the last error is whatever the failing call set.
  if (lines == 0) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}
