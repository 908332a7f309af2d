/*
 * Turns a DC handle into the surface it draws on and answers what drawing calls need from that DC.
 * It converts each COLORREF form a DC accepts into the surface's raw pixel values or into plain
 * RGB. It maps points between logical and device space, clamping the results, and builds the
 * device-space clip from the DC's clip region and its window's drawable area. ResolveTarget and
 * ResolveDrawTarget are the entry points, and the colour, mapping and clip functions then take the
 * DcObject and Surface they return. Palette-based conversion uses a palette's realized system
 * indexes only while its realization epoch matches the current system palette.
 */
#include "gdi/dc_access.h"
#include "gdi/printer_device.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "gdi/display.h"
#include "gdi/system_palette.h"
#include "gdi/window_clip.h"
#include "gdi/window_surface.h"
#include "win/kernel.h"

namespace platform::gdi {

// A memory DC whose bitmap handle no longer resolves answers null, as an information context does.
Surface* DcSurface(const DcObject& dc) {
  switch (dc.dcKind) {
    case DcKind::Memory: {
      BitmapObject* bitmap = FindBitmap(dc.state.bitmap);
      return bitmap != nullptr ? &bitmap->surface : nullptr;
    }
    case DcKind::Display:
      return &ScreenSurface();
    case DcKind::Window:
      return WindowSurface(dc.window);
    case DcKind::Information:
      return nullptr;
    case DcKind::Printer:
      return &dc.printer->page;
  }
  // Reached only for a kind value outside the enumeration.
  return nullptr;
}

DrawTarget ResolveTarget(HDC dc) {
  DrawTarget target;
  target.dc = FindDc(dc);
  if (target.dc != nullptr) target.surface = DcSurface(*target.dc);
  // The bool test looks only at the surface, so a DC that exists but has no pixels is reported as
  // a bad handle too, and its dc pointer is cleared so both fields are null together.
  if (!target) {
    target.dc = nullptr;
    SetLastError(ERROR_INVALID_HANDLE);
  }
  return target;
}

DrawTarget ResolveDrawTarget(HDC dc) {
  DrawTarget target = ResolveTarget(dc);
  // The change stamp is taken only for a usable target, before any pixel is written.
  if (target) target.surface->NoteChange();
  return target;
}

PaletteObject& DcPalette(const DcObject& dc) {
  if (PaletteObject* palette = FindPalette(dc.state.palette)) return *palette;
  // A selected handle that no longer resolves falls back to the stock DEFAULT_PALETTE object.
  return *FindPalette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
}

namespace {

// A palette entry in the surface's values: through the realized mapping on
// the palette display, else by its colour.
std::uint32_t PaletteEntryToRaw(const PaletteObject& palette, std::size_t index, const Surface& surface) {
  // An empty palette gives the surface's value for black.
  if (palette.entries.empty()) return surface.RgbToRaw(0);
  // An out-of-range index reads entry 0: index 300 in a 256-entry palette reads entry 0.
  if (index >= palette.entries.size()) index = 0;
  // The realized mapping is used only if the palette was realized against the current system
  // palette epoch; a stale realization falls through to converting the entry's RGB.
  if (surface.usesSystemPalette && palette.realizedEpoch == TheSystemPalette().epoch &&
      index < palette.systemIndex.size()) {
    return palette.systemIndex[index];
  }
  const PALETTEENTRY& e = palette.entries[index];
  return surface.RgbToRaw(RGB(e.peRed, e.peGreen, e.peBlue));
}

// DIBINDEX(i) on a surface without indexes: the colour of entry i of the
// palette the program selected, else of the system palette.
COLORREF DibIndexColour(const DcObject& dc, std::uint32_t index) {
  // Selecting the stock default counts as selecting nothing, so the system palette is used.
  if (dc.state.palette != nullptr && dc.state.palette != GetStockObject(DEFAULT_PALETTE)) {
    const PaletteObject* selected = FindPalette(dc.state.palette);
    if (selected != nullptr && index < selected->entries.size()) {
      const PALETTEENTRY& e = selected->entries[index];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
  }
  const auto system = SystemPaletteColours();
  // An index past the system palette gives black.
  return index < system.size() ? QuadToRgb(system[index]) : 0;
}

}  // namespace

std::uint32_t ColourToRaw(const DcObject& dc, const Surface& surface, COLORREF colour) {
  if (IsDibIndex(colour)) {
    // A pixel value as it stands where pixels are indexes.
    if (surface.bitsPerPixel <= 8) return DibIndexOf(colour) & surface.RawMask();
    return surface.RgbToRaw(DibIndexColour(dc, DibIndexOf(colour)));
  }
  const PaletteObject& palette = DcPalette(dc);
  // The top byte picks the form: 1 is PALETTEINDEX with the entry in the low 16 bits, 2 is
  // PALETTERGB, matched to the nearest entry; any other top byte is dropped and the colour is
  // taken as plain RGB.
  switch (colour >> 24) {
    case 1:
      return PaletteEntryToRaw(palette, colour & 0xFFFF, surface);
    case 2:
      // PALETTERGB(0, 0, 255) is 0x02FF0000; its low 24 bits 0xFF0000 go to NearestIndex, and that
      // entry is then converted like a PALETTEINDEX.
      return PaletteEntryToRaw(palette, NearestIndex(palette.entries, colour & 0xFFFFFF), surface);
    default:
      break;
  }
  colour &= 0xFFFFFF;
  if (surface.usesSystemPalette) {
    // A plain colour on the palette display is the nearest static colour,
    // which no palette realization can move.
    return static_cast<std::uint32_t>(StaticIndex(static_cast<int>(NearestIndex(StaticColours(), colour))));
  }
  return surface.RgbToRaw(colour);
}

std::uint32_t ImageColourToRaw(const DcObject& dc, const Surface& surface, COLORREF colour) {
  // Only plain colours on the palette display take a different path from ColourToRaw.
  if ((colour >> 24) != 0 || !surface.usesSystemPalette) return ColourToRaw(dc, surface, colour);
  const PaletteObject& palette = DcPalette(dc);
  // With a current realization, an image colour goes to the system index of the nearest palette
  // entry; otherwise it converts straight through RgbToRaw instead of to a static colour.
  if (palette.realizedEpoch == TheSystemPalette().epoch && !palette.systemIndex.empty()) {
    return palette.systemIndex[NearestIndex(palette.entries, colour)];
  }
  return surface.RgbToRaw(colour);
}

// Mirrors ColourToRaw but answers RGB, with the same fallbacks: black for an empty palette, entry
// 0 for an index out of range.
COLORREF ResolveColour(const DcObject& dc, COLORREF colour) {
  if (IsDibIndex(colour)) {
    const std::uint32_t index = DibIndexOf(colour);
    // On an indexed surface the index is looked up in the surface's own colour table.
    if (const Surface* surface = DcSurface(dc); surface != nullptr && surface->bitsPerPixel <= 8) {
      return surface->RawToRgb(index & surface->RawMask());
    }
    return DibIndexColour(dc, index);
  }
  const PaletteObject& palette = DcPalette(dc);
  std::size_t index;
  switch (colour >> 24) {
    case 1: index = colour & 0xFFFF; break;
    case 2: index = NearestIndex(palette.entries, colour & 0xFFFFFF); break;
    default: return colour & 0xFFFFFF;
  }
  if (palette.entries.empty()) return 0;
  if (index >= palette.entries.size()) index = 0;
  const PALETTEENTRY& e = palette.entries[index];
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

namespace {

// Coordinates stay within +-(2^30 - 1), so a difference of two still fits
// an int (2^30 - -2^30 would not).
constexpr long long kCoordinateLimit = (1ll << 30) - 1;

// Every mapped coordinate passes through here, which keeps results within the limit.
LONG Clamp(long long v) { return static_cast<LONG>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); }

// One axis: (v - from origin) scaled from one extent to the other, plus
// the other origin.
LONG MapAxis(LONG v, LONG fromOrg, LONG fromExt, LONG toOrg, LONG toExt, bool scaled) {
  // The offset is taken in 64 bits so that v minus the origin cannot overflow.
  const long long offset = static_cast<long long>(v) - fromOrg;
  if (!scaled) return Clamp(offset + toOrg);
  const double mapped = static_cast<double>(offset) * toExt / fromExt;
  // The scaled value is bounded before llround so an extreme extent ratio stays convertible, and
  // the origin is added after that. For example, v=10, fromOrg=0, fromExt=1, toExt=2 and toOrg=5
  // gives 20 + 5 = 25.
  return Clamp(std::llround(std::clamp(mapped, -4.0 * kCoordinateLimit, 4.0 * kCoordinateLimit)) + toOrg);
}

}  // namespace

LONG AddCoordinates(long long a, long long b) { return Clamp(a + b); }

POINT ToDevice(const DcState& s, LONG x, LONG y) {
  // MM_TEXT is a pure translation between origins; the extents are ignored.
  const bool scaled = s.mapMode != MM_TEXT;
  return POINT{MapAxis(x, s.windowOrg.x, s.windowExt.cx, s.viewportOrg.x, s.viewportExt.cx, scaled),
               MapAxis(y, s.windowOrg.y, s.windowExt.cy, s.viewportOrg.y, s.viewportExt.cy, scaled)};
}

// Same mapping as ToDevice with the viewport and window roles swapped.
POINT ToLogical(const DcState& s, LONG x, LONG y) {
  const bool scaled = s.mapMode != MM_TEXT;
  return POINT{MapAxis(x, s.viewportOrg.x, s.viewportExt.cx, s.windowOrg.x, s.windowExt.cx, scaled),
               MapAxis(y, s.viewportOrg.y, s.viewportExt.cy, s.windowOrg.y, s.windowExt.cy, scaled)};
}

RECT ToDeviceRect(const DcState& state, const RECT& logical) {
  const POINT a = ToDevice(state, logical.left, logical.top);
  const POINT b = ToDevice(state, logical.right, logical.bottom);
  // Ordering the corners keeps flipped mappings valid. With a y scale of -1, logical top 0 and
  // bottom 10 map to 0 and -10, giving top -10 and bottom 0.
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The result may be empty (left >= right or top >= bottom); callers test it with IsEmptyRect.
RECT IntersectRects(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

namespace {

// What the DC's window leaves to it (its visible children cut out when it
// clips them); null when nothing.
const Region* WindowArea(const DcObject& dc) {
  return dc.dcKind == DcKind::Window ? WindowDrawArea(dc.window) : nullptr;
}

}  // namespace

std::vector<RECT> ClipRects(const DcObject& dc, const Surface& surface) {
  const RECT bounds{0, 0, surface.width, surface.height};
  const Region* window = WindowArea(dc);
  // With no clip and no window area, the whole surface is one rectangle.
  if (!dc.state.clip && window == nullptr) return {bounds};
  std::optional<Region> both;
  // The intersection lives in an optional so that the reference taken from it on the next line
  // stays valid.
  if (dc.state.clip && window != nullptr) both = Region::Intersect(*dc.state.clip, *window);
  const Region& area = both ? *both : dc.state.clip ? *dc.state.clip : *window;
  std::vector<RECT> rects;
  for (const RECT& r : area.Rects()) {
    const RECT clipped = IntersectRects(r, bounds);
    // Region rectangles are cut to the surface, and those left empty are dropped.
    if (!IsEmptyRect(clipped)) rects.push_back(clipped);
  }
  return rects;
}

bool InClip(const DcObject& dc, const Surface& surface, int x, int y) {
  // Applies the same three limits as ClipRects, one pixel at a time: surface bounds, then the DC
  // clip, then the window area.
  if (!surface.Contains(x, y) || (dc.state.clip && !dc.state.clip->Contains(x, y))) return false;
  const Region* window = WindowArea(dc);
  return window == nullptr || window->Contains(x, y);
}

}  // namespace platform::gdi
