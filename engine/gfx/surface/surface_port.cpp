// Surface ports: creation over a surface, locking without a device
// context, the destruction of the surface, and colours.
#include <new>

#include "gfx/surface/surface_directdraw.h"
#include "gfx/surface/surface_port.h"

namespace vorlak::gfx {
namespace {

PortType PortTypeForDepth(std::uint16_t depth) {
  switch (depth) {
    case 8: return PortType::kSurface8;
    case 16: return PortType::kSurface16;
    default: return PortType::kSurface24;
  }
}

// The surface's depth for a requested port depth: 0 is the screen's, 8 and
// 16 stay, anything else is 24 bits.
std::uint16_t SurfaceDepthFor(std::int16_t depth) {
  const std::uint16_t wanted = depth == kGfxScreenDepth ? gfxGetScreenDepth() : static_cast<std::uint16_t>(depth);
  return wanted == 8 || wanted == 16 ? wanted : 24;
}

// A DirectDraw surface when DirectDraw runs and offscreen surfaces may use
// it, else (or when it is refused) a DIB section; cleared.
std::unique_ptr<Surface> MakeSurface(std::int16_t width, std::int16_t height, std::uint16_t depth, GfxErr* error) {
  if (std::unique_ptr<Surface> surface = TryDirectDrawSurface(width, height, depth)) {
    *error = 0;
    return surface;
  }
  auto surface = std::unique_ptr<Surface>(new (std::nothrow) DibSurface(width, height, depth));
  if (surface == nullptr) {
    *error = kGfxErrNoMemory;
    return nullptr;
  }
  *error = surface->Create(true);
  if (*error != 0) return nullptr;
  return surface;
}

}  // namespace

PortRecord* NewSurfacePort(std::int16_t width, std::int16_t height, std::int16_t depth, GfxPalette* palette) {
  const std::uint16_t surfaceDepth = SurfaceDepthFor(depth);
  PortRecord* port = NewPort(PortTypeForDepth(surfaceDepth), {0, 0, width, height}, palette);
  if (port == nullptr) return nullptr;
  GfxErr error = 0;
  std::unique_ptr<Surface> surface = MakeSurface(width, height, surfaceDepth, &error);
  if (surface == nullptr) {
    DestroyPort(port);
    SetError(error);
    return nullptr;
  }
  port->surface = surface.release();
  port->depth = surfaceDepth;
  if (IsDirectDrawPort(*port)) static_cast<DirectDrawSurface*>(port->surface)->SetPort(port);
  SurfaceColorsFollowPalette(*port);
  SetError(0);
  return port;
}

void DestroySurfaceOf(PortRecord& port) {
  if (port.surface == nullptr) return;
  if (port.bitsLocked) port.surface->EndAccess();
  port.bitsLocked = false;
  port.surface->Release();
  delete port.surface;
  port.surface = nullptr;
}

GfxErr LockSurfacePort(PortRecord& port) {
  if (port.lockCount == 0) {
    port.savedStates = 0;
    port.drawCount = 0;
    port.depth = port.surface->depth();
  }
  ++port.lockCount;
  return SetError(0);
}

void SurfaceColorsFollowPalette(PortRecord& port) {
  if (port.type == PortType::kSurface8 && port.palette != nullptr) port.surface->SetColorsFromPalette(*port.palette);
}

COLORREF SurfaceColorToColorRef(const PortRecord& port, GfxColor color) {
  if (color.IsNone()) {
    SetError(kGfxErrNoColor);
    return CLR_INVALID;
  }
  const std::uint16_t index =
      color.IsIndex() ? gfxColorToIndex(HandleOf(port.palette), color) : gfxNearestIndex(HandleOf(port.palette), color);
  if (index == kGfxFailed) return CLR_INVALID;
  // The pixel value itself: the DIB's colour table is not consulted.
  return DIBINDEX(index);
}

}  // namespace vorlak::gfx
