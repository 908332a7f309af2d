// The graphics manager's binding to DirectDraw: started on first use from
// the engine settings, the primary surface, blits in batches, locking, the
// vertical blank, and the handlers told about restored surfaces. Without
// DirectDraw every caller falls back to GDI (error 10802).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/port/port_record.h"
#include "gfx/surface/surface.h"
#include "win/ddraw.h"

namespace vorlak::gfx {

// Usage bits of offscreen DirectDraw surfaces.
inline constexpr std::uint16_t kDirectDrawUsageEmulation = 0x01;
inline constexpr std::uint16_t kDirectDrawUsageReserved = 0x02;
inline constexpr std::uint16_t kDirectDrawUsageSystem = 0x04;
inline constexpr std::uint16_t kDirectDrawUsageVideo = 0x08;

// The IDirectDraw2 object, started on first use; null with the error in
// *error (10802 when disabled or missing, 10800 when a call failed).
IDirectDraw2* DirectDrawStart(GfxErr* error);
const DDCAPS& DirectDrawDriverCaps();
bool DirectDrawRelaxClipping();
std::uint16_t DirectDrawDefaultUsage();
// The result of the last DirectDraw call that failed.
HRESULT DirectDrawLastResult();
// Keeps a failed result and answers 10800.
GfxErr DirectDrawFailed(HRESULT result);

// The primary surface (restored or remade when lost); the binding keeps
// the reference.
GfxErr DirectDrawPrimary(IDirectDrawSurface** surface);

struct BlitRequest {
  RECT destination;
  IDirectDrawSurface* source;
  RECT sourceRect;
  DWORD flags;
  DDBLTFX effects;
};
// Issues the blits without waiting; from the first the driver is still busy
// with, the rest go to the worker thread, which waits. 10800 on failure
// (DirectDrawLastResult tells DDERR_SURFACELOST apart).
GfxErr DirectDrawBlitBatch(IDirectDrawSurface* destination, std::vector<BlitRequest>& batch);
// Locks a whole surface; a busy surface is waited for on the worker thread.
GfxErr DirectDrawLock(IDirectDrawSurface* surface, DDSURFACEDESC* description);

// Tells every handler, newest first, that the surface of a port was
// restored; the current port is kept. 5 when a handler threw.
GfxErr NotifySurfaceRestored(PortRecord* port);
void DisposeDirectDrawHandlers();

// A DirectDraw offscreen surface when DirectDraw runs and the default usage
// allows system or video surfaces; null otherwise (the caller makes a DIB).
std::unique_ptr<Surface> TryDirectDrawSurface(std::int16_t width, std::int16_t height, std::uint16_t depth);

// LockBits / UnlockBits of display, memory and window ports: the primary
// surface.
GfxErr LockPrimaryBits(PortRecord& port, GfxBits& bits);
GfxErr UnlockPrimaryBits(PortRecord& port, GfxBits* bits);

// DirectDrawBlit of a destination port: blits a rect of a DirectDraw
// surface through the port's clip; 10802 when it cannot (GDI then draws).
GfxErr PortDirectDrawBlit(PortRecord& port, const Rect& destinationRect, const PixelRect& sourcePixels,
                          IDirectDrawSurface* source, std::uint16_t sourceDepth, DWORD rop);

// Releases everything (gfxTerm).
void DirectDrawShutdown();

}  // namespace vorlak::gfx
