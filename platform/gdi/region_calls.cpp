// The Win32 region calls over Region and the region handle table.
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "gdi/region.h"
#include "gdi/region_handles.h"
#include "win/gdi.h"
#include "win/kernel.h"

using platform::gdi::ReadRegion;
using platform::gdi::Region;
using platform::gdi::WriteRegion;

namespace {

// Callers may give the corners in either order.
RECT Ordered(int left, int top, int right, int bottom) {
  // Swapping with min and max turns (10, 20, 0, 0) into {0, 0, 10, 20}; a zero-width input such as
  // (5, 5, 5, 30) stays zero-width and, as the tests show, yields an empty Region.
  return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Emptiness is checked before IsRectangle, so an empty region always reports NULLREGION.
int Complexity(const Region& region) {
  if (region.IsEmpty()) return NULLREGION;
  return region.IsRectangle() ? SIMPLEREGION : COMPLEXREGION;
}

// Sets ERROR_INVALID_HANDLE for stale, foreign and null handles alike, so each caller only returns
// its own failure value.
std::optional<Region> ReadOrFail(HRGN handle) {
  std::optional<Region> region = ReadRegion(handle);
  if (!region) SetLastError(ERROR_INVALID_HANDLE);
  return region;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return platform::gdi::InsertRegion(Region(Ordered(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  if (!WriteRegion(region, Region(Ordered(left, top, right, bottom)))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
  // The mode is checked before any handle is read, so a bad mode fails with
  // ERROR_INVALID_PARAMETER even when the handles are bad too.
  if (mode < RGN_AND || mode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // Sources are read as copies before the destination is written, which lets the destination be
  // one of the sources.
  std::optional<Region> a = ReadOrFail(source1);
  if (!a) return ERROR;
  Region result;
  // source2 is never read for RGN_COPY, so a null second source is accepted only in this mode.
  if (mode == RGN_COPY) {
    result = std::move(*a);
  } else {
    std::optional<Region> b = ReadOrFail(source2);
    if (!b) return ERROR;
    switch (mode) {
      case RGN_AND: result = Region::Intersect(*a, *b); break;
      case RGN_OR: result = Region::Union(*a, *b); break;
      case RGN_XOR: result = Region::Xor(*a, *b); break;
      // The only in-range mode left here is RGN_DIFF: the area of a minus b.
      default: result = Region::Subtract(*a, *b); break;
    }
  }
  // On a bad destination nothing is stored, and the sources were only read, so no region changes.
  if (!WriteRegion(destination, result)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  return Complexity(result);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  std::optional<Region> first = ReadOrFail(a);
  if (!first) return FALSE;
  std::optional<Region> second = ReadOrFail(b);
  if (!second) return FALSE;
  return *first == *second ? TRUE : FALSE;
}

int OffsetRgn(HRGN handle, int dx, int dy) {
  std::optional<Region> region = ReadOrFail(handle);
  if (!region) return ERROR;
  // A move past the coordinate range would wrap the area around; refuse it.
  if (!region->Offset(dx, dy)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  if (!WriteRegion(handle, *region)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  return Complexity(*region);
}

BOOL PtInRegion(HRGN handle, int x, int y) {
  std::optional<Region> region = ReadOrFail(handle);
  // A bad handle also gives FALSE, with the error set by ReadOrFail.
  return region && region->Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN handle, const RECT* rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<Region> region = ReadOrFail(handle);
  // The rectangle is reordered as in CreateRectRgn, so inverted corners test the same area.
  return region && region->Intersects(Ordered(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE
                                                                                                 : FALSE;
}

int GetRgnBox(HRGN handle, RECT* box) {
  if (box == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  std::optional<Region> region = ReadOrFail(handle);
  if (!region) return ERROR;
  *box = region->Bounds();
  return Complexity(*region);
}

DWORD GetRegionData(HRGN handle, DWORD count, RGNDATA* data) {
  std::optional<Region> region = ReadOrFail(handle);
  if (!region) return 0;
  const std::span<const RECT> rects = region->Rects();
  const DWORD rectBytes = static_cast<DWORD>(rects.size_bytes());
  const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER)) + rectBytes;
  // With no buffer the call is a size query: the header plus every rectangle, e.g. a ten-by-ten
  // square with a hole has four rectangles and needs sizeof(RGNDATAHEADER) + 4 * sizeof(RECT); an
  // empty region needs the header alone.
  if (data == nullptr) return needed;
  // A buffer even one byte short gets nothing written.
  if (count < needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(rects.size());
  data->rdh.nRgnSize = rectBytes;
  data->rdh.rcBound = region->Bounds();
  // The rectangles follow the header; the caller sized the block for them.
  if (!rects.empty()) std::memcpy(reinterpret_cast<char*>(data) + sizeof(RGNDATAHEADER), rects.data(), rectBytes);
  return count;
}
