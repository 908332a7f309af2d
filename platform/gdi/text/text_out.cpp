// TextOutA: glyphs in the text colour through the clip, the cell in the
// background colour when OPAQUE, the underline, and the current position.
#include <string_view>
#include <vector>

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

// Whether logical x runs the other way from the DC's pixels.
bool MirroredX(const DcState& state) {
  return state.mapMode != MM_TEXT && ((state.windowExt.cx < 0) != (state.viewportExt.cx < 0));
}

// Where each character starts, in pixels from the reference point, for
// advances laid out in logical units; the last entry is the text's width.
// Each is mapped from its logical distance, so rounding never adds up.
std::vector<int> DeviceOffsets(const DcState& state, LONG reference, const TextRun& run) {
  const long long direction = MirroredX(state) ? -1 : 1;
  const LONG origin = ToDevice(state, reference, 0).x;
  std::vector<int> offsets{0};
  offsets.reserve(run.advances.size() + 1);
  long long logical = 0;
  for (const int advance : run.advances) {
    logical += advance;
    const LONG at = ToDevice(state, AddCoordinates(reference, direction * logical), 0).x;
    offsets.push_back(AddCoordinates(direction * (static_cast<long long>(at) - origin), 0));
  }
  return offsets;
}

// The position TA_UPDATECP leaves: past the text for left alignment, at its
// start for right alignment, unmoved when centred.
POINT PositionAfter(const DcState& state, UINT align, POINT reference, int width) {
  const long long along = MirroredX(state) ? -static_cast<long long>(width) : width;
  switch (align & TA_CENTER) {
    case TA_LEFT:
      return POINT{AddCoordinates(reference.x, along), state.position.y};
    case TA_RIGHT:
      return POINT{AddCoordinates(reference.x, -along), state.position.y};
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
  RealizedFont& layout = *LayoutFont(context);
  DcState& state = context.state;
  const FontMetrics& m = font->Metrics();
  const UINT align = state.textAlign;
  const bool updateCp = (align & TA_UPDATECP) != 0;
  const POINT logical = updateCp ? state.position : POINT{x, y};
  const POINT reference = ToDevice(state, logical.x, logical.y);

  const std::string_view chars(text == nullptr ? "" : text, static_cast<std::size_t>(count));
  const TextRun run = LayOutText(layout, chars, state.justification);
  state.justification = run.rest;
  const std::vector<int> offsets = DeviceOffsets(state, logical.x, run);
  const int width = offsets.back();
  const POINT cell = CellOrigin(align, reference, width, m);

  if (state.bkMode == OPAQUE && width > 0) {
    const RECT box{cell.x, cell.y - m.ascent, AddCoordinates(cell.x, width), cell.y + m.descent};
    Fill(context, surface, box, SolidPattern(ColourToRaw(context, surface, state.bkColour)));
  }
  const Pattern ink = SolidPattern(ColourToRaw(context, surface, state.textColour));
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const POINT pen{AddCoordinates(cell.x, offsets[i]), cell.y};
    DrawGlyph(context, surface, font->GlyphOf(static_cast<unsigned char>(chars[i])), pen, ink);
  }
  if (SelectedLogFont(context).lfUnderline != 0 && width > 0) {
    const int top = cell.y + m.underlineOffset;
    Fill(context, surface, RECT{cell.x, top, AddCoordinates(cell.x, width), top + m.underlineThickness}, ink);
  }
  if (updateCp) state.position = PositionAfter(state, align, logical, run.width);
  return TRUE;
}
