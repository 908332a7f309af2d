/*
 * Produces debug output in two ways: palette indexes painted as solid cells with gfxFillRect in
 * copy mode, and palette entries or region rectangles formatted into lines for LogWrite. The chart
 * and strip work out each cell's rectangle from the grid constants and pass it, with its palette
 * index, to FillWithIndex. PrintPaletteEntries uses the main window's palette when given null.
 * DumpRegion gets its rectangles by turning the region into a Win32 region and reading back GDI's
 * rectangle data. So the listed rectangles are GDI's split of the area, and there can be more of
 * them than the region was built from.
 */
#include "support/debug_dumps.h"

#include <array>
#include <cstdio>
#include <vector>

#include "app/application.h"
#include "pages/page.h"
#include "support/debug_log.h"
#include "win/gdi.h"
#include "window/window.h"

namespace {

// The chart is 32 columns by 8 rows, which gives 256 cells, one for each palette index.
constexpr int kChartColumns = 32;
constexpr int kChartRows = 8;
// Strip squares are 4 pixels on a side in rows of 32. DrawPaletteStrip draws 32 such rows, so 1024
// squares cover the 256 indexes four times.
constexpr int kStripSquare = 4;
constexpr int kStripColumns = 32;

// Paints the cell solid in the palette colour at that index. Every caller here passes an index
// below 256, so the 16-bit cast keeps it unchanged.
void FillWithIndex(const Rect& cell, int index) {
  GfxColor colour;
  colour.SetIndex(static_cast<std::int16_t>(index));
  gfxFillRect(&cell, colour, kGfxModeCopy);
}

// Gives the edge of part `part` of `parts` equal shares of span, measured from origin. Each edge
// is computed from origin rather than by adding a width, so rounding does not build up and part
// `parts` lands exactly on origin + span. For example, origin 0, span 100, 32 parts gives edges 3,
// 6, and finally 100.
std::int16_t Scaled(int origin, int span, int part, int parts) {
  return static_cast<std::int16_t>(origin + span * part / parts);
}

// The region's rectangles, through a Win32 region of the same area.
std::vector<Rect> RectsOf(GfxRegion region) {
  std::vector<Rect> rects;
  // The holder deletes the GDI region on every early return below. It starts as an empty rectangle
  // region for rgnToGdiRegion to fill.
  struct GdiRegion {
    HRGN handle = CreateRectRgn(0, 0, 0, 0);
    ~GdiRegion() {
      if (handle != nullptr) DeleteObject(handle);
    }
  } gdi;
  // rgnToGdiRegion returns non-zero on failure. Any failure here gives an empty list, not an
  // error.
  if (gdi.handle == nullptr || rgnToGdiRegion(gdi.handle, region, 0, 0) != 0) return rects;
  // Called with no buffer, GetRegionData returns the bytes needed for the header plus the
  // rectangles.
  const DWORD bytes = GetRegionData(gdi.handle, 0, nullptr);
  if (bytes < sizeof(RGNDATAHEADER)) return rects;
  std::vector<std::uint8_t> data(bytes);
  auto* header = reinterpret_cast<RGNDATA*>(data.data());
  if (GetRegionData(gdi.handle, bytes, header) == 0) return rects;
  // The rectangle count is capped by the bytes actually returned, so the loop reads only
  // rectangles that lie in the buffer.
  const std::size_t room = (bytes - sizeof(RGNDATAHEADER)) / sizeof(RECT);
  const std::size_t count = header->rdh.nCount < room ? header->rdh.nCount : room;
  const auto* boxes = reinterpret_cast<const RECT*>(data.data() + sizeof(RGNDATAHEADER));
  for (std::size_t i = 0; i < count; ++i) {
    // GDI's coordinates are narrowed into the 16-bit Rect fields.
    rects.push_back(Rect{static_cast<std::int16_t>(boxes[i].left), static_cast<std::int16_t>(boxes[i].top),
                         static_cast<std::int16_t>(boxes[i].right), static_cast<std::int16_t>(boxes[i].bottom)});
  }
  return rects;
}

}  // namespace

// rect must be non-null. Cell size follows the rect's size: a 320 by 80 rect gives 10 by 10 cells,
// and index row * 32 + column puts index 33 at row 1, column 1.
void DrawPaletteChart(const Rect* rect) {
  const int width = rect->right - rect->left;
  const int height = rect->bottom - rect->top;
  for (int row = 0; row < kChartRows; ++row) {
    for (int column = 0; column < kChartColumns; ++column) {
      const Rect cell{Scaled(rect->left, width, column, kChartColumns), Scaled(rect->top, height, row, kChartRows),
                      Scaled(rect->left, width, column + 1, kChartColumns),
                      Scaled(rect->top, height, row + 1, kChartRows)};
      FillWithIndex(cell, row * kChartColumns + column);
    }
  }
}

void DrawPaletteStrip(std::int16_t x, std::int16_t y) {
  // Square i goes to column i % 32 and row i / 32. For example, index 33 starts at (x + 4, y + 4).
  for (int index = 0; index < kStripColumns * kStripColumns; ++index) {
    const int left = x + (index % kStripColumns) * kStripSquare;
    const int top = y + (index / kStripColumns) * kStripSquare;
    const Rect square{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                      static_cast<std::int16_t>(left + kStripSquare), static_cast<std::int16_t>(top + kStripSquare)};
    // Palette indexes run 0 to 255; the strip's later rows repeat them.
    FillWithIndex(square, index & 0xFF);
  }
}

// A null palette means the main window's palette. If there is no window, or the window has no
// palette, only the failure line is logged.
void PrintPaletteEntries(GfxPalette* palette) {
  if (palette != nullptr) {
    LogWrite("Supplied Palette...");
  } else {
    LogWrite("Current Window Palette...");
    TWindow* window = MainWindow();
    palette = window != nullptr ? window->GetPalette() : nullptr;
    if (palette == nullptr) {
      LogWrite("PrintPaletteEntries failed - no palette defined for Window...");
      return;
    }
  }
  std::array<PaletteEntry, 256> table{};
  // A failed read returns after the heading line with nothing more logged.
  if (gfxGetPaletteEntries(palette, 0, 256, table.data()) != 0) return;
  char line[64];
  for (int i = 0; i < 256; ++i) {
    // Each line gives the index and the entry's red, green, blue and flags as zero-padded
    // three-digit decimals.
    std::snprintf(line, sizeof line, "%03d: R:%03u, G:%03u, B:%03u, Flags:%03u ", i, table[i].red, table[i].green,
                  table[i].blue, table[i].flags);
    LogWrite(line);
  }
}

void DumpRegion(GfxRegion region) {
  // An empty region logs nothing, not even its bounds.
  if (rgnIsEmpty(region) != 0) return;
  const std::vector<Rect> rects = RectsOf(region);
  const Rect bounds = RegionBounds(region);
  char line[96];
  // The bounds are printed top, left, right, bottom, the same order each rectangle line uses
  // below.
  std::snprintf(line, sizeof line, "rBounds = t:%d l:%d r:%d b:%d", bounds.top, bounds.left, bounds.right,
                bounds.bottom);
  LogWrite(line);
  int number = 0;
  for (const Rect& r : rects) {
    std::snprintf(line, sizeof line, "rect %d: t:%d l:%d r:%d b:%d (%dx%d)", number++, r.top, r.left, r.right,
                  r.bottom, r.right - r.left, r.bottom - r.top);
    LogWrite(line);
  }
}
