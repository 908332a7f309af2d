/*
 * Turns a surface description into a new surface object. CreateSurfaceFor checks the caps and
 * sends the primary and offscreen requests down separate paths. Each path settles the caps the
 * surface will report and the backing it draws on, and Hand wraps both into a SurfaceObject. The
 * device's primaryExists flag allows only one primary at a time and is set only after a primary
 * was actually made.
 */
#include "ddraw/surface_factory.h"

#include <new>
#include <optional>

#include "ddraw/driver.h"
#include "ddraw/pixel_format.h"
#include "ddraw/surface.h"
#include "gdi/gdi_objects.h"

namespace platform::ddraw {
namespace {

// Any caps bit outside this set, for example DDSCAPS_FLIP, is refused with DDERR_INVALIDCAPS.
constexpr DWORD kOfferedCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY |
                               DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | DDSCAPS_WRITEONLY;
constexpr DWORD kVideoCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
// Upper bound on each side of an offscreen surface; a width of 100000 is refused as invalid
// parameters.
constexpr DWORD kLargestSide = 16384;

// A null backing and a failed allocation both give DDERR_OUTOFMEMORY, and *surface is written only
// on success.
HRESULT Hand(const DevicePtr& device, std::unique_ptr<SurfaceBacking> backing, DWORD caps,
             IDirectDrawSurface** surface) {
  if (backing == nullptr) return DDERR_OUTOFMEMORY;
  auto* made = new (std::nothrow) SurfaceObject(device, std::move(backing), caps);
  if (made == nullptr) return DDERR_OUTOFMEMORY;
  *surface = made;
  return DD_OK;
}

HRESULT CreatePrimary(const DevicePtr& device, const DDSURFACEDESC& desc, IDirectDrawSurface** surface) {
  // The primary takes its size and format from the display, so asking for either is invalid.
  if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) != 0) return DDERR_INVALIDPARAMS;
  const DWORD caps = desc.ddsCaps.dwCaps;
  if ((caps & (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY)) != 0) return DDERR_INVALIDCAPS;
  if (device->primaryExists) return DDERR_PRIMARYSURFACEALREADYEXISTS;
  // The primary always reports itself as visible and in local video memory; only write-only is
  // carried over from the request.
  const DWORD given = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE | kVideoCaps | (caps & DDSCAPS_WRITEONLY);
  const HRESULT result = Hand(device, MakeScreenBacking(), given, surface);
  if (SUCCEEDED(result)) device->primaryExists = true;
  return result;
}

HRESULT CreateOffscreen(const DevicePtr& device, const DDSURFACEDESC& desc, IDirectDrawSurface** surface) {
  constexpr DWORD kSize = DDSD_WIDTH | DDSD_HEIGHT;
  // Both size flags are required, and each side must lie between 1 and kLargestSide.
  if ((desc.dwFlags & kSize) != kSize || desc.dwWidth == 0 || desc.dwHeight == 0 || desc.dwWidth > kLargestSide ||
      desc.dwHeight > kLargestSide) {
    return DDERR_INVALIDPARAMS;
  }
  DDPIXELFORMAT format{};
  if ((desc.dwFlags & DDSD_PIXELFORMAT) != 0) {
    // A given format is copied only when its dwSize matches this build's DDPIXELFORMAT.
    if (desc.ddpfPixelFormat.dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
    format = desc.ddpfPixelFormat;
  } else {
    // The screen's format is read under the GDI lock.
    auto lock = gdi::LockGdi();
    format = PixelFormatOf(gdi::ScreenSurface());
  }
  std::optional<gdi::Surface> pixels =
      MakeOffscreenPixels(static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight), format);
  // No value means the format is not supported at all; a value without bits means memory for the
  // pixels could not be had.
  if (!pixels) return DDERR_UNSUPPORTEDMODE;
  if (pixels->bits == nullptr) return DDERR_OUTOFMEMORY;
  const DWORD caps = desc.ddsCaps.dwCaps;
  // System memory only when asked for; otherwise, including when neither memory is named, the
  // surface reports video and local video memory.
  const DWORD place = (caps & DDSCAPS_SYSTEMMEMORY) != 0 ? DDSCAPS_SYSTEMMEMORY : kVideoCaps;
  const DWORD given = DDSCAPS_OFFSCREENPLAIN | place | (caps & DDSCAPS_WRITEONLY);
  return Hand(device, MakeBitmapBacking(std::move(*pixels)), given, surface);
}

}  // namespace

HRESULT CreateSurfaceFor(const DevicePtr& device, const DDSURFACEDESC& desc, IDirectDrawSurface** surface) {
  // Without DDSD_CAPS there is no way to tell a primary from an offscreen request.
  if ((desc.dwFlags & DDSD_CAPS) == 0) return DDERR_INVALIDPARAMS;
  const DWORD caps = desc.ddsCaps.dwCaps;
  if ((caps & ~kOfferedCaps) != 0) return DDERR_INVALIDCAPS;
  // The two memories are contradictory, so asking for both is refused before either path runs.
  if ((caps & DDSCAPS_SYSTEMMEMORY) != 0 && (caps & DDSCAPS_VIDEOMEMORY) != 0) return DDERR_INVALIDCAPS;
  if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) return CreatePrimary(device, desc, surface);
  return CreateOffscreen(device, desc, surface);
}

}  // namespace platform::ddraw
