// TextOutA: glyphs in the text colour through the clip, the cell in the
// background colour when OPAQUE, the underline, and the current position.
#include <string_view>

#include "gdi/blit_engine.h"
#include "gdi/rop.h"
#include "gdi/text/font_access.h"
#include "gdi/text/text_layout.h"
#include "win/kernel.h"

using namespace platform::gdi;
using namespace platform::gdi::text;

namespace {

// Where the text's cell goes: its left edge and its baseline, in device
// coordinates, from the reference point and the DC's alignment.
POINT CellOrigin(UINT align, POINT reference, int width, const FontMetrics& m) {
  POINT origin = reference;
  switch (align & TA_CENTER) {
    case TA_RIGHT: origin.x -= width; break;
    case TA_CENTER: origin.x -= width / 2; break;
    default: break;
  }
  switch (align & TA_BASELINE) {
    case TA_TOP: origin.y += m.ascent; break;
    case TA_BOTTOM: origin.y -= m.descent; break;
    default: break;
  }
  return origin;
}

void Fill(DcObject& dc, Surface& surface, const RECT& rect, const Pattern& colour) {
  FillDeviceRect(dc, surface, rect, colour, Rop3Index(PATCOPY));
}

// A glyph's ink, one run of inked pixels of a row at a time.
void DrawGlyph(DcObject& dc, Surface& surface, const Glyph& glyph, POINT pen, const Pattern& colour) {
  const int left = pen.x + glyph.left;
  const int top = pen.y - glyph.top;
  for (int y = 0; y < glyph.rows; ++y) {
    int x = 0;
    while (x < glyph.width) {
      if (!glyph.Inked(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < glyph.width && glyph.Inked(x, y)) ++x;
      Fill(dc, surface, RECT{left + start, top + y, left + x, top + y + 1}, colour);
    }
  }
}

// The position TA_UPDATECP leaves: past the text for left alignment, at its
// start for right alignment, unmoved when centred.
POINT PositionAfter(const DcState& state, UINT align, POINT cell, int width, POINT reference) {
  switch (align & TA_CENTER) {
    case TA_LEFT: {
      const POINT end = ToLogical(state, AddCoordinates(cell.x, width), reference.y);
      return POINT{end.x, state.position.y};
    }
    case TA_RIGHT: {
      const POINT start = ToLogical(state, cell.x, reference.y);
      return POINT{start.x, state.position.y};
    }
    default:
      return state.position;
  }
}

}  // namespace

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  if (!ValidText(text, count)) return FALSE;
  auto lock = LockGdi();
  const DrawTarget target = ResolveDrawTarget(dc);
  if (!target) return FALSE;
  DcObject& context = *target.dc;
  Surface& surface = *target.surface;
  RealizedFont* font = DcFont(context);
  if (font == nullptr) return FALSE;
  DcState& state = context.state;
  const FontMetrics& m = font->Metrics();
  const UINT align = state.textAlign;
  const bool updateCp = (align & TA_UPDATECP) != 0;
  const POINT logical = updateCp ? state.position : POINT{x, y};
  const POINT reference = ToDevice(state, logical.x, logical.y);

  const std::string_view chars(text == nullptr ? "" : text, static_cast<std::size_t>(count));
  const TextRun run = LayOutText(*font, chars, state.justification);
  state.justification = run.rest;
  const POINT cell = CellOrigin(align, reference, run.width, m);

  if (state.bkMode == OPAQUE && run.width > 0) {
    const RECT box{cell.x, cell.y - m.ascent, AddCoordinates(cell.x, run.width), cell.y + m.descent};
    Fill(context, surface, box, SolidPattern(ColourToRaw(context, surface, state.bkColour)));
  }
  const Pattern ink = SolidPattern(ColourToRaw(context, surface, state.textColour));
  POINT pen = cell;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    DrawGlyph(context, surface, font->GlyphOf(static_cast<unsigned char>(chars[i])), pen, ink);
    pen.x = AddCoordinates(pen.x, run.advances[i]);
  }
  if (SelectedLogFont(context).lfUnderline != 0 && run.width > 0) {
    const int top = cell.y + m.underlineOffset;
    Fill(context, surface, RECT{cell.x, top, pen.x, top + m.underlineThickness}, ink);
  }
  if (updateCp) state.position = PositionAfter(state, align, cell, run.width, reference);
  return TRUE;
}
