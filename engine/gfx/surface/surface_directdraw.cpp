// DirectDraw offscreen surfaces: creation with the usage flags, locked
// access, device contexts, restoring after loss, and copies that try a
// DirectDraw blit before GDI.
#include "gfx/surface/surface_directdraw.h"

#include <cstring>
#include <new>

#include "gfx/gfx_state.h"
#include "gfx/surface/surface_port.h"

namespace vorlak::gfx {
namespace {

// Fills the pixel format for the three supported depths. The 16-bit masks are the same 5-5-5
// layout that BuildHeaders gives a DIB's bitfields, so GDI and DirectDraw read the pixels alike.
// Any other depth gives kGfxErrNotSupported and leaves the format zeroed.
GfxErr PixelFormatFor(std::uint16_t depth, DDPIXELFORMAT* format) {
  *format = DDPIXELFORMAT{};
  format->dwSize = sizeof(DDPIXELFORMAT);
  format->dwRGBBitCount = depth;
  switch (depth) {
    case 8:
      format->dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
      return 0;
    case 16:
      format->dwFlags = DDPF_RGB;
      format->dwRBitMask = 0x7C00;
      format->dwGBitMask = 0x03E0;
      format->dwBBitMask = 0x001F;
      return 0;
    case 24:
      format->dwFlags = DDPF_RGB;
      format->dwRBitMask = 0xFF0000;
      format->dwGBitMask = 0x00FF00;
      format->dwBBitMask = 0x0000FF;
      return 0;
    default:
      return kGfxErrNotSupported;
  }
}

// Only a DirectDraw surface whose palette use matches the reserved colours
// can be blitted without the colours shifting.
bool ReservedColorsMatchPaletteUse() {
  const GfxState& state = State();
  // True when both sides agree: either exactly two colours are reserved and no-static palette use
  // is wanted, or neither holds.
  return (state.reservedCount == 2) == (state.paletteUse.wantNoStatic != 0);
}

}  // namespace

GfxErr DirectDrawSurface::Create(bool clear) {
  // Starts from nothing, so calling Create again on a surface replaces whatever was there.
  Release();
  GfxErr error = 0;
  IDirectDraw2* directDraw = DirectDrawStart(&error);
  if (directDraw == nullptr) return error;
  if ((usage_ & kDirectDrawUsageReserved) != 0) return kGfxErrBusy;
  if (const GfxErr bad = PixelFormatFor(depth_, &format_); bad != 0) return bad;
  DDSURFACEDESC description{};
  description.dwSize = sizeof(description);
  description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  description.dwWidth = static_cast<DWORD>(width_);
  description.dwHeight = static_cast<DWORD>(height_);
  description.ddpfPixelFormat = format_;
  description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  // Both memory kinds allowed: the driver chooses.
  const std::uint16_t memory = usage_ & (kDirectDrawUsageSystem | kDirectDrawUsageVideo);
  if (memory == kDirectDrawUsageSystem) description.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  if (memory == kDirectDrawUsageVideo) description.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
  // The out pointer is reset on failure, so Release never touches a half-made surface.
  if (const HRESULT result = directDraw->CreateSurface(&description, &surface_, nullptr); FAILED(result)) {
    surface_ = nullptr;
    if (result == DDERR_UNSUPPORTEDMODE) return kGfxErrNotSupported;
    return DirectDrawFailed(result);
  }
  DDSCAPS caps{};
  surface_->GetCaps(&caps);
  caps_ = caps.dwCaps;
  writeOnly_ = (caps_ & DDSCAPS_WRITEONLY) != 0;
  // The surface is kept only if it can be blitted: it is in video memory, or the driver blits from
  // system memory, or emulation was allowed by the usage.
  const bool usable = (caps_ & DDSCAPS_VIDEOMEMORY) != 0 ||
                      (DirectDrawDriverCaps().dwCaps & DDCAPS_CANBLTSYSMEM) != 0 ||
                      (usage_ & kDirectDrawUsageEmulation) != 0;
  if (!usable) {
    Release();
    return kGfxErrNotSupported;
  }
  // One lock tells the layout.
  DDSURFACEDESC locked{};
  // A single lock reveals the pitch and pointer the driver chose.
  if (const GfxErr failed = DirectDrawLock(surface_, &locked); failed != 0) {
    Release();
    return failed;
  }
  // GDI draws the pixels from their address with a header; rows padded
  // otherwise than a DIB's cannot be described to it.
  const bool packed = locked.lPitch == PackedRowBytes();
  if (packed && clear) std::memset(locked.lpSurface, 0, static_cast<std::size_t>(locked.lPitch) * height_);
  surface_->Unlock(locked.lpSurface);
  if (!packed) {
    Release();
    return kGfxErrNotSupported;
  }
  // The sign carries the row order. BuildHeaders reads rowBytes_ < 0 as top-down and writes a
  // negative biHeight, and LockSurfaceBits negates it back to a positive pitch. That is why this
  // must come before BuildHeaders.
  rowBytes_ = -locked.lPitch;
  lastRowOffset_ = 0;
  if (const GfxErr headers = BuildHeaders(); headers != 0) {
    Release();
    return headers;
  }
  created_ = true;
  return 0;
}

GfxErr DirectDrawSurface::Restore() {
  const HRESULT result = surface_->Restore();
  // A mode change cannot be undone by Restore, so the surface is made anew, uncleared. Create's
  // Release happens in between, so port_ is kept here and put back for the notification.
  if (result == DDERR_WRONGMODE) {
    PortRecord* port = port_;
    if (const GfxErr error = Create(false); error != 0) return error;
    port_ = port;
  } else if (FAILED(result)) {
    return DirectDrawFailed(result);
  }
  DDSCAPS caps{};
  // The caps are read again because the restored surface may sit in other memory.
  if (SUCCEEDED(surface_->GetCaps(&caps))) caps_ = caps.dwCaps;
  return NotifySurfaceRestored(port_);
}

GfxErr DirectDrawSurface::RestoreIfLost() {
  if (surface_ == nullptr) return kGfxErrNotSupported;
  if (surface_->IsLost() != DDERR_SURFACELOST) return 0;
  return Restore();
}

GfxErr DirectDrawSurface::BeginAccess() {
  if (!created_) return kGfxErrNotSupported;
  // Access nests: only the outermost call locks, and EndAccess unlocks only when the count returns
  // to zero.
  if (accessDepth_ == 0) {
    DDSURFACEDESC locked{};
    GfxErr error = DirectDrawLock(surface_, &locked);
    // A lost surface is restored and the lock is tried once more. Any other failure, or a second
    // failure, is returned.
    if (error != 0 && DirectDrawLastResult() == DDERR_SURFACELOST) {
      if (const GfxErr restored = Restore(); restored != 0) return restored;
      error = DirectDrawLock(surface_, &locked);
    }
    if (error != 0) return error;
    // The pointer may differ on every lock, so the layout is set each time.
    SetLayout(static_cast<std::uint8_t*>(locked.lpSurface), -locked.lPitch);
  }
  ++accessDepth_;
  return 0;
}

void DirectDrawSurface::EndAccess() {
  // An unmatched call is ignored. bits_ is cleared because the pointer is invalid after unlocking.
  if (accessDepth_ == 0 || --accessDepth_ != 0) return;
  surface_->Unlock(bits_);
  bits_ = nullptr;
}

GfxErr DirectDrawSurface::GetDC(HDC* dc) {
  *dc = nullptr;
  if (surface_ == nullptr) return kGfxErrNotSupported;
  HRESULT result = surface_->GetDC(dc);
  if (result == DDERR_SURFACELOST) {
    if (const GfxErr error = Restore(); error != 0) return error;
    result = surface_->GetDC(dc);
  }
  return FAILED(result) ? DirectDrawFailed(result) : 0;
}

void DirectDrawSurface::ReleaseDC(HDC dc) {
  if (surface_ != nullptr) surface_->ReleaseDC(dc);
}

void DirectDrawSurface::Release() {
  if (surface_ != nullptr) {
    // A surface still accessed is unlocked before it is let go, and the counter is reset to match.
    if (accessDepth_ > 0) surface_->Unlock(bits_);
    surface_->Release();
  }
  surface_ = nullptr;
  accessDepth_ = 0;
  bits_ = nullptr;
  created_ = false;
  Surface::Release();
}

GfxErr DirectDrawSurface::DrawToPort(PortRecord& destination, const Rect& destinationRect,
                                     const PixelRect& sourcePixels, DWORD rop, std::uint16_t flags,
                                     SurfaceColors colors) {
  // DirectDraw is tried only for unmirrored copies with matching reserved colours. A false from
  // CutToSurface means nothing remains to copy, which counts as success.
  if ((flags & (kCopyMirrorX | kCopyMirrorY)) == 0 && ReservedColorsMatchPaletteUse()) {
    PixelRect from{};
    Rect to{};
    if (!CutToSurface(width_, height_, sourcePixels, destinationRect, flags, &from, &to)) return 0;
    if (const GfxErr error = RestoreIfLost(); error != 0) return error;
    const GfxErr error = PortDirectDrawBlit(destination, to, from, surface_, depth_, rop);
    // Only kGfxErrNotSupported falls through to the GDI path in the base class. Success or any
    // other error is returned as it is.
    if (error != kGfxErrNotSupported) return error;
  }
  return Surface::DrawToPort(destination, destinationRect, sourcePixels, rop, flags, colors);
}

// Returns nullptr if DirectDraw does not start, the default usage allows neither memory kind,
// allocation fails, or Create fails. A surface that is returned starts cleared.
std::unique_ptr<Surface> TryDirectDrawSurface(std::int16_t width, std::int16_t height, std::uint16_t depth) {
  GfxErr error = 0;
  if (DirectDrawStart(&error) == nullptr) return nullptr;
  const std::uint16_t usage = DirectDrawDefaultUsage();
  if ((usage & (kDirectDrawUsageSystem | kDirectDrawUsageVideo)) == 0) return nullptr;
  auto surface = std::unique_ptr<DirectDrawSurface>(new (std::nothrow) DirectDrawSurface(width, height, depth, usage));
  if (surface == nullptr || surface->Create(true) != 0) return nullptr;
  return surface;
}

}  // namespace vorlak::gfx
