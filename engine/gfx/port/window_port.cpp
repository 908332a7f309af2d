// Window ports: drawing into a window's client area, its update area, and
// scrolling of any port.
#include "gfx/port/port_record.h"
#include "win/user.h"

namespace vorlak::gfx {
namespace {

// Gives the current port only if it is a window port. Otherwise it records kGfxErrBadPort and
// returns null, so callers return that error without setting it again.
PortRecord* CurrentWindowPort() {
  PortRecord* port = CurrentPort();
  if (port == nullptr || port->type != PortType::kWindow) {
    SetError(kGfxErrBadPort);
    return nullptr;
  }
  return port;
}

// Copies the four int16 fields into the LONG fields of a RECT in the same order.
RECT ToRECT(const Rect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The uncovered part of a scroll in logical coordinates: the rect less the
// rect moved.
GfxErr CollectUncovered(GfxRegion region, const Rect& rect, std::int16_t dx, std::int16_t dy) {
  // The region becomes the whole rect, and then the rect shifted by (dx,dy) is subtracted. For
  // example, {0,0,10,10} scrolled by dy = 3 leaves {0,0,10,3}.
  if (const RgnErr error = rgnSetRect(region, &rect); error != 0) return error;
  Rect moved = rect;
  rectOffset(&moved, dx, dy);
  return rgnDiffRect(region, &moved);
}

GfxErr ScrollPort(PortRecord& port, const Rect& rect, std::int16_t dx, std::int16_t dy, GfxRegion uncovered) {
  if (uncovered != 0) {
    if (const GfxErr error = CollectUncovered(uncovered, rect, dx, dy); error != 0) return SetError(error);
  }
  // ScrollDC fills invalid with the device area the scroll uncovered.
  GdiOwned<HRGN> invalid(CreateRectRgn(0, 0, 0, 0));
  if (invalid.get() == nullptr) return SetError(kGfxErrGdiFailed);
  DrawScope draw(port);
  // If the port's context cannot be taken for drawing, the scroll stops with that error.
  if (draw.error() != 0) return SetError(draw.error());
  const RECT area = ToRECT(rect);
  if (!ScrollDC(port.dc, dx, dy, &area, &area, invalid.get(), nullptr)) return SetError(kGfxErrGdiFailed);
  // Other port types stop here, since only a window has an update area to mark.
  if (port.type != PortType::kWindow) return SetError(0);

  // The window redraws what was uncovered (in device coordinates, which
  // for a window's context are its client coordinates), except what the
  // caller draws.
  InvalidateRgn(port.window, invalid.get(), FALSE);
  if (uncovered != 0) {
    // uncovered, which is in logical coordinates, is written into invalid as a device region and
    // validated again, so the window is left to repaint only what the caller will not draw.
    if (const GfxErr error = RegionToGdi(port, uncovered, invalid.get()); error != 0) return SetError(error);
    RedrawWindow(port.window, nullptr, invalid.get(), RDW_NOCHILDREN | RDW_VALIDATE);
  }
  return SetError(0);
}

}  // namespace
}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxPort* gfxCreateWindowPort(const Rect* rect, HWND window, GfxPalette* palette) {
  if (rect == nullptr || window == nullptr || !IsWindow(window)) {
    SetError(kGfxErrBadPort);
    return nullptr;
  }
  PortRecord* port = NewPort(PortType::kWindow, *rect, palette);
  if (port != nullptr) port->window = window;
  return HandleOf(port);
}

GfxErr gfxBeginUpdate() {
  PortRecord* port = CurrentWindowPort();
  if (port == nullptr) return kGfxErrBadPort;
  // Updates do not nest: a second begin fails with kGfxErrAlreadyUpdating.
  if (port->updateRegion.get() != nullptr) return SetError(kGfxErrAlreadyUpdating);
  GdiOwned<HRGN> update(CreateRectRgn(0, 0, 0, 0));
  if (update.get() == nullptr) return SetError(kGfxErrGdiFailed);
  const int pending = GetUpdateRgn(port->window, update.get(), FALSE);
  if (pending == ERROR) return SetError(kGfxErrGdiFailed);
  const Rect& r = port->portRect;
  // With nothing pending, the whole port rect becomes the update area. Otherwise the pending area
  // is kept and the port's part of the window is validated.
  if (pending == NULLREGION) {
    SetRectRgn(update.get(), r.left, r.top, r.right, r.bottom);
  } else {
    const RECT area = ToRECT(r);
    RedrawWindow(port->window, &area, nullptr, RDW_NOCHILDREN | RDW_VALIDATE);
  }
  port->updateRegion.reset(update.release());
  // Clearing clipValid marks the cached clip as stale now that the update region has changed;
  // gfxEndUpdate does the same.
  port->clipValid = false;
  return SetError(0);
}

GfxErr gfxEndUpdate() {
  PortRecord* port = CurrentWindowPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (port->updateRegion.get() == nullptr) return SetError(kGfxErrNotUpdating);
  port->updateRegion.reset();
  port->clipValid = false;
  return SetError(0);
}

GfxErr gfxScrollRect(const Rect* rect, std::int16_t dx, std::int16_t dy, GfxRegion uncovered) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  // A null rect is also reported as kGfxErrBadPort.
  if (rect == nullptr) return SetError(kGfxErrBadPort);
  return ScrollPort(*port, *rect, dx, dy, uncovered);
}
