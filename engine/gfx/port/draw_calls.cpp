// Pen drawing in the current port: rect outlines and pen moves.
#include "gfx/gdi_selection.h"
#include "gfx/port/port_record.h"

using namespace vorlak::gfx;

GfxErr gfxDrawRect(const Rect* rect) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (rect == nullptr) return SetError(kGfxErrBadPort);
  DrawScope draw(*port);
  if (draw.error() != 0) return SetError(draw.error());
  ObjectSelection hollow(port->dc, GetStockObject(NULL_BRUSH));
  const BOOL drawn = Rectangle(port->dc, rect->left, rect->top, rect->right, rect->bottom);
  return SetError(drawn ? 0 : kGfxErrGdiFailed);
}

GfxErr gfxMoveTo(std::int16_t x, std::int16_t y) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  // Some ports hold a device context only while drawing; the pen is kept
  // across.
  DrawScope draw(*port);
  if (draw.error() != 0) return SetError(draw.error());
  if (!MoveToEx(port->dc, x, y, nullptr)) return SetError(kGfxErrGdiFailed);
  return SetError(0);
}
