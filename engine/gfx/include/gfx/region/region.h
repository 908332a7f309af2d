// Regions: areas of a port as lists of disjoint rectangles (update areas of
// windows, clip areas of ports, areas to redraw), independent of GDI until
// rgnToGdiRegion turns one into a Win32 region.
//
// A region is a memory-manager handle whose block holds a header - the tag
// "RGN ", the bounds (all zero when empty), the capacity (a multiple of 16,
// at least 16) and the count of rectangles - followed by room for capacity
// rectangles: 16 + 8 x capacity bytes. A handle is accepted when the memory
// manager gives a block for it that is large enough for what its header
// says; the tag is set and cleared but not checked.
//
// After every union, difference and intersection the rectangles are
// non-empty, do not overlap, are sorted by top and then left, and any two
// that touch vertically with the same left and right are joined into one.
// rgnSetRect stores its rectangle as given, even an empty one.
//
// Calls return 0 or an error code and keep it as the region last error
// (rgnGetError); truth-valued calls give 0xFFFF for a bad handle.
#pragma once

#include <cstdint>

#include "gfx/rect.h"
#include "mem/mem.h"
#include "win/gdi.h"

using RgnErr = std::uint16_t;
using GfxRegion = MemHandle;  // 0 = none

inline constexpr RgnErr kRgnErrNoGdiRegion = 10500;  // a Win32 work region could not be made
inline constexpr RgnErr kRgnErrTooComplex = 10550;   // the result needs more rectangles than a region holds
inline constexpr RgnErr kRgnErrBadRegion = 10551;    // 0, or a handle without a fitting block
inline constexpr std::uint16_t kRgnBadHandle = 0xFFFF;

// A new empty region (room for 16 rectangles); 0 with the memory error.
GfxRegion rgnNew();
// Clears the tag and frees the handle; when freeing fails the tag is put
// back and the memory error returned.
RgnErr rgnDispose(GfxRegion region);
RgnErr rgnGetError();

std::uint16_t rgnIsEmpty(GfxRegion region);
// Count 0, bounds zero, room for 16 rectangles.
RgnErr rgnSetEmpty(GfxRegion region);
// One rectangle, stored as given.
RgnErr rgnSetRect(GfxRegion region, const Rect* rect);
// The destination becomes a copy of the whole source block.
RgnErr rgnCopy(GfxRegion destination, GfxRegion source);
// A move past the 16-bit range squeezes the area against the edge.
RgnErr rgnOffset(GfxRegion region, std::int16_t dx, std::int16_t dy);
std::uint16_t rgnContainsPoint(GfxRegion region, Point point);

// An empty rect adds or removes nothing; intersecting with one empties.
// A null rect or list counts as empty.
RgnErr rgnUnionRect(GfxRegion region, const Rect* rect);
RgnErr rgnDiffRect(GfxRegion region, const Rect* rect);
RgnErr rgnIntersectRect(GfxRegion region, const Rect* rect);
// The same with the area of a list of rectangles, which may overlap and
// come in any order; the intersection keeps what lies inside any of them.
RgnErr rgnUnionRects(GfxRegion region, std::uint16_t count, const Rect* rects);
RgnErr rgnDiffRects(GfxRegion region, std::uint16_t count, const Rect* rects);
RgnErr rgnIntersectRects(GfxRegion region, std::uint16_t count, const Rect* rects);

RgnErr rgnUnionRgn(GfxRegion region, GfxRegion other);
RgnErr rgnDiffRgn(GfxRegion region, GfxRegion other);
RgnErr rgnIntersectRgn(GfxRegion region, GfxRegion other);

// The smallest rect holding the region's area (its non-empty rectangles);
// all zero when it covers nothing.
RgnErr rgnGetBounds(GfxRegion region, Rect* bounds);
// Sets the Win32 region to the region's area moved by dx, dy.
RgnErr rgnToGdiRegion(HRGN target, GfxRegion region, std::int16_t dx, std::int16_t dy);
