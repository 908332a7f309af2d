// What the GDI's object and DC code needs of fonts. (GDI lock held.)
#pragma once

#include "gdi/gdi_objects.h"
#include "gdi/text/realized_font.h"

namespace platform::gdi::text {

// The stock font of a GetStockObject index (OEM_FIXED_FONT ... DEFAULT_GUI_FONT).
HGDIOBJ MakeStockFont(int index);
bool IsStockFontIndex(int index);

// The LOGFONT of the DC's selected font.
const LOGFONTA& SelectedLogFont(const DcObject& dc);
// The selected font made ready to draw at the size its logical height has
// in the DC's pixels; null (ERROR_INVALID_HANDLE) when its face cannot be
// found.
RealizedFont* DcFont(const DcObject& dc);
// The selected font made at its logical size, whose advances say where
// characters go: a text then measures the same in logical units whatever
// the DC's mapping, however its pixel-sized glyphs round. The DC's own font
// when the mapping is one to one or the size is left to the font.
RealizedFont* LayoutFont(const DcObject& dc);

// Distances (not positions) between logical units and the DC's pixels,
// whatever way the mapping runs.
LONG DeviceDistanceX(const DcState& state, LONG logical);
LONG DeviceDistanceY(const DcState& state, LONG logical);
LONG LogicalDistanceX(const DcState& state, LONG device);
LONG LogicalDistanceY(const DcState& state, LONG device);

}  // namespace platform::gdi::text

namespace platform::gdi::text {

// Runs `use` on the DC and its realized font under the GDI lock; `failure`
// for a bad DC or a font without a face.
template <typename Result, typename Use>
Result WithDcFont(HDC dc, Result failure, Use use) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr) return failure;
  RealizedFont* font = DcFont(*context);
  if (font == nullptr) return failure;
  return use(*context, *font);
}

}  // namespace platform::gdi::text
