// A port's system font: made from the engine font it draws with.
#include <cstring>

#include "gfx/text/gfx_font_record.h"
#include "gfx/port/port_record.h"

namespace vorlak::gfx {

// The height is negated so GDI matches the character height: size 17 gives lfHeight -17.
GfxErr SelectPortFont(PortRecord& port, const FontRecord& font) {
  LOGFONTA description{};
  description.lfHeight = -font.size;
  description.lfWeight = (font.style & kGfxFontBold) != 0 ? FW_BOLD : FW_NORMAL;
  description.lfItalic = (font.style & kGfxFontItalic) != 0 ? 1 : 0;
  description.lfUnderline = (font.style & kGfxFontUnderline) != 0 ? 1 : 0;
  description.lfCharSet = static_cast<BYTE>(State().charSet);
  static_assert(sizeof(font.face) <= sizeof(description.lfFaceName));
  // Copies the whole face array, terminator included; the assertion keeps it within lfFaceName.
  std::memcpy(description.lfFaceName, font.face, sizeof(font.face));

  GdiOwned<HFONT> made(CreateFontIndirectA(&description));
  if (made.get() == nullptr) return kGfxErrGdiFailed;
  const HGDIOBJ previous = SelectObject(port.dc, made.get());
  if (previous == nullptr || previous == HGDI_ERROR) return kGfxErrGdiFailed;
  TEXTMETRICA metrics{};
  // On failure the displaced object is selected back, so the dc is not left holding the font that
  // made deletes on return.
  if (!GetTextMetricsA(port.dc, &metrics)) {
    SelectObject(port.dc, previous);
    return kGfxErrGdiFailed;
  }
  port.textMetrics = metrics;
  // Only the first displaced object is kept; each later one is the port's previous gdiFont.
  if (port.displacedFont == nullptr) port.displacedFont = previous;
  // The font it replaces is no longer selected, so it can go.
  port.gdiFont.reset(made.release());
  return 0;
}

POINT PenPosition(HDC dc) {
  // Answers (0, 0) if GetCurrentPositionEx fails, since position starts zeroed.
  POINT position{};
  GetCurrentPositionEx(dc, &position);
  return position;
}

}  // namespace vorlak::gfx
