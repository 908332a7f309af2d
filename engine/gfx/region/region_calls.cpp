// The region calls: handle checks, the last error, and the set operations
// applied to a region's block.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/tag.h"
#include "gfx/region/region.h"
#include "gfx/region/region_block.h"
#include "gfx/region/region_error.h"
#include "gfx/region/region_sweep.h"

using vorlak::gfx::CombineRects;
using vorlak::gfx::RegionHeader;
using vorlak::gfx::RegionOp;
using vorlak::gfx::ResolveRegion;

namespace {

// Written into each new block's header; rgnDispose clears it before freeing the block.
constexpr std::uint32_t kRegionTag = vorlak::MakeTag("RGN ");

// Each public call passes its outcome through here, so rgnGetError reports the most recent call.
RgnErr SetError(RgnErr code) { return vorlak::gfx::SetRegionError(code); }

// Copies a region's rectangles out, so that resizing any block afterwards
// cannot pull them away.
std::vector<Rect> RectsOf(const RegionHeader* header) {
  const auto rects = vorlak::gfx::RegionRects(header);
  return {rects.begin(), rects.end()};
}

// A null list reads as empty whatever the count.
std::span<const Rect> ListOf(std::uint16_t count, const Rect* rects) {
  return rects == nullptr ? std::span<const Rect>{} : std::span<const Rect>{rects, count};
}

// Also true for an empty list. Rectangles with no area count as nothing, so a list of only those
// takes the no-operand path.
bool AllEmpty(std::span<const Rect> rects) {
  for (const Rect& r : rects) {
    if (rectIsEmpty(&r) == 0) return false;
  }
  return true;
}

// The region's rectangles are copied out before combining, because storing the result may resize
// and move the block.
RgnErr Combine(GfxRegion region, std::span<const Rect> other, RegionOp op) {
  const RegionHeader* header = ResolveRegion(region);
  if (header == nullptr) return SetError(kRgnErrBadRegion);
  const std::vector<Rect> result = vorlak::gfx::CombineWithRegionRects(RectsOf(header), other, op);
  return SetError(vorlak::gfx::StoreRegionRects(region, result));
}

// Union and difference with nothing change nothing; intersection with
// nothing empties the region.
RgnErr CombineWithList(GfxRegion region, std::span<const Rect> rects, RegionOp op) {
  // Checked first, so a bad handle is reported even when the list is empty.
  if (ResolveRegion(region) == nullptr) return SetError(kRgnErrBadRegion);
  if (AllEmpty(rects)) {
    return op == RegionOp::kIntersection ? SetError(vorlak::gfx::ResetRegion(region, {})) : SetError(0);
  }
  return Combine(region, rects, op);
}

RgnErr CombineWithRegion(GfxRegion region, GfxRegion other, RegionOp op) {
  if (ResolveRegion(region) == nullptr) return SetError(kRgnErrBadRegion);
  const RegionHeader* otherHeader = ResolveRegion(other);
  if (otherHeader == nullptr) return SetError(kRgnErrBadRegion);
  // Combining a region with itself: union and intersection leave it as it is, and difference
  // empties it.
  if (region == other) {
    return op == RegionOp::kDifference ? SetError(vorlak::gfx::ResetRegion(region, {})) : SetError(0);
  }
  return Combine(region, RectsOf(otherHeader), op);
}

}  // namespace

GfxRegion rgnNew() {
  // A new block has room for 16 rectangles and is zeroed, so it holds no rectangles and all-zero
  // bounds.
  const GfxRegion region = memAllocHandle(vorlak::gfx::RegionBlockBytes(vorlak::gfx::kRegionCapacityStep));
  if (region == 0) {
    SetError(memGetError());
    return 0;
  }
  auto* header = static_cast<RegionHeader*>(memGetPointer(region));
  std::memset(header, 0, vorlak::gfx::RegionBlockBytes(vorlak::gfx::kRegionCapacityStep));
  header->tag = kRegionTag;
  header->capacity = vorlak::gfx::kRegionCapacityStep;
  SetError(0);
  return region;
}

RgnErr rgnDispose(GfxRegion region) {
  RegionHeader* header = ResolveRegion(region);
  if (header == nullptr) return SetError(kRgnErrBadRegion);
  // The tag is cleared before freeing. If the free fails and the block still resolves, the tag is
  // put back so the region stays usable.
  const std::uint32_t tag = header->tag;
  header->tag = 0;
  const MemErr error = memFreeHandle(region);
  if (error != 0) {
    if (RegionHeader* still = ResolveRegion(region)) still->tag = tag;
    return SetError(error);
  }
  return SetError(0);
}

RgnErr rgnGetError() { return vorlak::gfx::RegionLastError(); }

std::uint16_t rgnIsEmpty(GfxRegion region) {
  const RegionHeader* header = ResolveRegion(region);
  if (header == nullptr) {
    SetError(kRgnErrBadRegion);
    // kRgnBadHandle is returned in place of 0 or 1, so a bad handle is not read as empty or
    // non-empty.
    return kRgnBadHandle;
  }
  SetError(0);
  return header->count == 0 ? 1 : 0;
}

// Recomputes the bounds from the stored rectangles, skipping empty ones, rather than reading the
// header; e.g. {0,0,5,5} and {10,2,20,8} give {0,0,20,8}.
RgnErr rgnGetBounds(GfxRegion region, Rect* bounds) {
  const RegionHeader* header = ResolveRegion(region);
  if (header == nullptr || bounds == nullptr) return SetError(kRgnErrBadRegion);
  Rect box{0, 0, 0, 0};
  bool any = false;
  for (const Rect& r : vorlak::gfx::RegionRects(header)) {
    if (rectIsEmpty(&r) != 0) continue;
    if (!any) {
      box = r;
      any = true;
      continue;
    }
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  *bounds = box;
  return SetError(0);
}

RgnErr rgnSetEmpty(GfxRegion region) { return SetError(vorlak::gfx::ResetRegion(region, {})); }

RgnErr rgnSetRect(GfxRegion region, const Rect* rect) {
  const Rect stored = rect != nullptr ? *rect : Rect{0, 0, 0, 0};
  return SetError(vorlak::gfx::ResetRegion(region, {&stored, 1}));
}

RgnErr rgnCopy(GfxRegion destination, GfxRegion source) {
  const RegionHeader* sourceHeader = ResolveRegion(source);
  if (sourceHeader == nullptr || ResolveRegion(destination) == nullptr) return SetError(kRgnErrBadRegion);
  // Copying a region onto itself changes nothing.
  if (destination == source) return SetError(0);
  // The whole block is copied, including the header with its tag and capacity, sized by the
  // source's capacity rather than its count.
  const std::uint32_t size = vorlak::gfx::RegionBlockBytes(sourceHeader->capacity);
  if (static_cast<std::uint32_t>(memGetHandleSize(destination)) == size) {
    // Nothing is resized, so no block moves while the bytes go across.
    std::memcpy(memGetPointer(destination), sourceHeader, size);
    return SetError(0);
  }
  // Taken out first: growing the destination may purge or move other blocks.
  const auto* bytes = reinterpret_cast<const std::byte*>(sourceHeader);
  const std::vector<std::byte> copy(bytes, bytes + size);
  const MemErr error = memResizeHandle(destination, static_cast<std::uint32_t>(copy.size()));
  if (error != 0) return SetError(error);
  std::memcpy(memGetPointer(destination), copy.data(), copy.size());
  return SetError(0);
}

// When no rectangle is clamped, the shape is unchanged and the moved rectangles are written back
// in place.
RgnErr rgnOffset(GfxRegion region, std::int16_t dx, std::int16_t dy) {
  RegionHeader* header = ResolveRegion(region);
  if (header == nullptr) return SetError(kRgnErrBadRegion);
  std::vector<Rect> moved = RectsOf(header);
  bool squeezed = false;
  for (Rect& r : moved) {
    const Rect before = r;
    rectOffset(&r, dx, dy);
    // A rectangle clamped at the int16 range changes width or height; e.g. right 32700 moved by
    // 100 stops at 32767.
    squeezed = squeezed || r.right - r.left != before.right - before.left || r.bottom - r.top != before.bottom - before.top;
  }
  if (squeezed) {
    // Rectangles pressed against the edge of the coordinate range may now
    // overlap or be empty; build the area again from them.
    return SetError(vorlak::gfx::StoreRegionRects(region, CombineRects(moved, {}, RegionOp::kUnion)));
  }
  // The bounds move by the same offset; with no clamping they stay the union of the moved
  // rectangles.
  rectOffset(&header->bounds, dx, dy);
  if (!moved.empty()) std::memcpy(vorlak::gfx::RegionRects(header), moved.data(), moved.size() * sizeof(Rect));
  return SetError(0);
}

std::uint16_t rgnContainsPoint(GfxRegion region, Point point) {
  const RegionHeader* header = ResolveRegion(region);
  if (header == nullptr) {
    SetError(kRgnErrBadRegion);
    return kRgnBadHandle;
  }
  SetError(0);
  // The bounds test rejects most points outside the region before the list is walked.
  if (header->count == 0 || rectContainsPoint(&header->bounds, point) == 0) return 0;
  for (const Rect& r : vorlak::gfx::RegionRects(header)) {
    if (point.y < r.top) break;  // sorted by top: nothing further down can hold it
    if (rectContainsPoint(&r, point) != 0) return 1;
  }
  return 0;
}

// The single-rectangle forms are lists of one.
RgnErr rgnUnionRect(GfxRegion region, const Rect* rect) { return rgnUnionRects(region, 1, rect); }
RgnErr rgnDiffRect(GfxRegion region, const Rect* rect) { return rgnDiffRects(region, 1, rect); }
RgnErr rgnIntersectRect(GfxRegion region, const Rect* rect) { return rgnIntersectRects(region, 1, rect); }

RgnErr rgnUnionRects(GfxRegion region, std::uint16_t count, const Rect* rects) {
  return CombineWithList(region, ListOf(count, rects), RegionOp::kUnion);
}
RgnErr rgnDiffRects(GfxRegion region, std::uint16_t count, const Rect* rects) {
  return CombineWithList(region, ListOf(count, rects), RegionOp::kDifference);
}
RgnErr rgnIntersectRects(GfxRegion region, std::uint16_t count, const Rect* rects) {
  return CombineWithList(region, ListOf(count, rects), RegionOp::kIntersection);
}

RgnErr rgnUnionRgn(GfxRegion region, GfxRegion other) {
  return CombineWithRegion(region, other, RegionOp::kUnion);
}
RgnErr rgnDiffRgn(GfxRegion region, GfxRegion other) {
  return CombineWithRegion(region, other, RegionOp::kDifference);
}
RgnErr rgnIntersectRgn(GfxRegion region, GfxRegion other) {
  return CombineWithRegion(region, other, RegionOp::kIntersection);
}
