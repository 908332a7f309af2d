// The current port's fore and back colours: the pen and text colour, and
// the colour 1-bit images and patterns show for their clear bits.
#include "gfx/port/port_record.h"

namespace vorlak::gfx {
namespace {

// A port without a device context takes the colour when it next gets one,
// so a colour it could not draw with is refused at once rather than then.
GfxErr SetPortColor(GfxColor* previous, GfxColor color, GfxColor PortRecord::* field,
                    GfxErr (*apply)(PortRecord&, GfxColor)) {
  if (previous != nullptr) *previous = GfxColor{};
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (color.IsNone()) return SetError(kGfxErrNoColor);
  if (port->dc != nullptr) {
    if (const GfxErr error = apply(*port, color); error != 0) return error;
  }
  if (previous != nullptr) *previous = port->*field;
  port->*field = color;
  return SetError(0);
}

}  // namespace
}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxSetForeColor(GfxColor* previous, GfxColor color) {
  return SetPortColor(previous, color, &PortRecord::foreColor, SetForeColor);
}

GfxErr gfxSetBackColor(GfxColor* previous, GfxColor color) {
  return SetPortColor(previous, color, &PortRecord::backColor, SetBackColor);
}
