// What drawing calls need of a DC: its surface, its palette, colours in the
// surface's pixel values, its mapping and its clip. (GDI lock held.)
#pragma once

#include <span>
#include <vector>

#include "gdi/gdi_objects.h"

namespace platform::gdi {

// The pixels the DC draws into (the selected bitmap, the screen or the
// window's backing surface); null for an information context or a window
// that is gone.
Surface* DcSurface(const DcObject& dc);
// A DC that can be drawn on, with its surface; both null (and the last
// error set) for a bad handle or a DC without pixels.
struct DrawTarget {
  DcObject* dc = nullptr;
  Surface* surface = nullptr;
  explicit operator bool() const { return surface != nullptr; }
};
DrawTarget ResolveTarget(HDC dc);
// As ResolveTarget, for a call about to draw: the surface takes a new
// change stamp.
DrawTarget ResolveDrawTarget(HDC dc);

// The selected palette (the stock default palette when none was selected).
PaletteObject& DcPalette(const DcObject& dc);

// DIBINDEX(i): pixel value i itself on surfaces of indexes (8 bits and
// fewer); elsewhere the colour of entry i of the selected palette (or of
// the system palette when the program selected none).
inline constexpr bool IsDibIndex(COLORREF colour) { return (colour & 0xFFFF0000u) == DIBINDEX(0); }
inline constexpr std::uint32_t DibIndexOf(COLORREF colour) { return colour & 0xFFFFu; }

// A colour as the DC means it (RGB, PALETTEINDEX, PALETTERGB, DIBINDEX) in
// the surface's pixel values.
std::uint32_t ColourToRaw(const DcObject& dc, const Surface& surface, COLORREF colour);
// A colour of an image (a bitmap's pixel, a DIB's colour table). On the
// palette display plain colours go to the nearest colour of the DC's
// realized palette, as pictures are drawn through their palette; elsewhere
// as ColourToRaw.
std::uint32_t ImageColourToRaw(const DcObject& dc, const Surface& surface, COLORREF colour);
// The plain RGB colour a COLORREF names in this DC.
COLORREF ResolveColour(const DcObject& dc, COLORREF colour);

// a + b kept inside the range coordinates are drawn in, so sums of
// caller-given positions and sizes cannot overflow.
LONG AddCoordinates(long long a, long long b);

// Logical to device coordinates and back, rounded to the nearest pixel.
POINT ToDevice(const DcState& state, LONG x, LONG y);
POINT ToLogical(const DcState& state, LONG x, LONG y);
// A logical rectangle in device coordinates, corners put in order.
RECT ToDeviceRect(const DcState& state, const RECT& logical);

// The device rectangles drawing may touch: the clip (if any) within the
// surface.
std::vector<RECT> ClipRects(const DcObject& dc, const Surface& surface);
bool InClip(const DcObject& dc, const Surface& surface, int x, int y);

RECT IntersectRects(const RECT& a, const RECT& b);
inline bool IsEmptyRect(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace platform::gdi
