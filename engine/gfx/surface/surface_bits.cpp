// gfxLockBits and gfxUnlockBits: the current port's pixels handed out.
#include "gfx/directdraw/directdraw.h"
#include "gfx/surface/surface_port.h"

namespace vorlak::gfx {
namespace {

// A surface port describes its own surface. The pixel pointer is the first
// row in memory and the pitch runs from the top row downward: negative for
// bottom-up DIB sections (whose first row in memory is the bottom one),
// positive for top-down DirectDraw surfaces. This is the one convention
// every reader of GfxBits follows.
GfxErr LockSurfaceBits(PortRecord& port, GfxBits& bits) {
  Surface& surface = *port.surface;
  if (const GfxErr error = surface.BeginAccess(); error != 0) return error;
  bits.surfaceBounds = {0, 0, surface.width(), surface.height()};
  bits.portRect = port.portRect;
  bits.logicalRect = port.logicalRect;
  bits.pixels = surface.bits();
  bits.pitch = -surface.rowBytes();
  bits.depth = surface.depth();
  bits.readable = surface.writeOnly() ? 0 : 1;
  bits.valid = 1;
  port.bitsLocked = true;
  return 0;
}

}  // namespace
}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxLockBits(GfxBits* bits) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (bits == nullptr) return SetError(kGfxErrBadPort);
  if (!IsSurfacePort(*port)) return SetError(LockPrimaryBits(*port, *bits));
  // One hand-out at a time: a second would end the first one's access.
  if (port->bitsLocked) return SetError(kGfxErrPortLocked);
  return SetError(LockSurfaceBits(*port, *bits));
}

GfxErr gfxUnlockBits(GfxBits* bits) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (!IsSurfacePort(*port)) return SetError(UnlockPrimaryBits(*port, bits));
  if (!port->bitsLocked) return SetError(kGfxErrPortNotLocked);
  port->bitsLocked = false;
  port->surface->EndAccess();
  return SetError(0);
}
