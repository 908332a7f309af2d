/*
 * Reads and rewrites the memory block behind a region handle: a 16-byte header (tag, bounds,
 * capacity, count) followed by room for capacity rectangles. ResolveRegion checks that the block
 * really holds what its header claims. Every store goes through WriteBlock, which resizes first
 * and only then writes, so a failed resize writes nothing. A header pointer stays valid only until
 * a resize moves the block.
 */
#include "gfx/region/region_block.h"

#include <algorithm>
#include <cstring>

#include "common/tag.h"
#include "mem/handle_data.h"

namespace vorlak::gfx {
namespace {

// The bounding box of the rectangles, all zeros when there are none.
Rect BoundsOf(std::span<const Rect> rects) {
  if (rects.empty()) return Rect{0, 0, 0, 0};
  Rect bounds = rects.front();
  for (const Rect& r : rects.subspan(1)) {
    bounds.left = std::min(bounds.left, r.left);
    bounds.top = std::min(bounds.top, r.top);
    bounds.right = std::max(bounds.right, r.right);
    bounds.bottom = std::max(bounds.bottom, r.bottom);
  }
  return bounds;
}

// Resizes the block when needed, then writes header and rectangles.
RgnErr WriteBlock(GfxRegion region, std::uint16_t capacity, std::span<const Rect> rects) {
  RegionHeader* header = ResolveRegion(region);
  if (header == nullptr) return kRgnErrBadRegion;
  // Saved before a resize may move the block, then written back into the header.
  const std::uint32_t tag = header->tag;
  // The resize is skipped only when both the stored capacity and the handle's actual size already
  // match.
  if (header->capacity != capacity || static_cast<std::uint32_t>(memGetHandleSize(region)) != RegionBlockBytes(capacity)) {
    const MemErr error = memResizeHandle(region, RegionBlockBytes(capacity));
    if (error != 0) return error;
    header = static_cast<RegionHeader*>(memGetPointer(region));
  }
  header->tag = tag;
  header->bounds = BoundsOf(rects);
  header->capacity = capacity;
  header->count = static_cast<std::uint16_t>(rects.size());
  if (!rects.empty()) std::memcpy(RegionRects(header), rects.data(), rects.size_bytes());
  return 0;
}

}  // namespace

RegionHeader* ResolveRegion(GfxRegion region) {
  if (region == 0) return nullptr;
  // Asked for on every look at a region (an idle pass asks whether the
  // window's update region is empty): one look at the handle.
  std::uint32_t size = 0;
  auto* header = static_cast<RegionHeader*>(memGetPointerAndSize(region, &size));
  if (header == nullptr) return nullptr;
  if (size < sizeof(RegionHeader)) return nullptr;
  if (header->count > header->capacity || RegionBlockBytes(header->capacity) > size) {
    return nullptr;
  }
  return header;
}

RgnErr StoreRegionRects(GfxRegion region, std::span<const Rect> rects) {
  const RegionHeader* header = ResolveRegion(region);
  if (header == nullptr) return kRgnErrBadRegion;
  if (rects.size() > kRegionMaxCapacity) return kRgnErrTooComplex;
  const auto count = static_cast<std::uint32_t>(rects.size());
  std::uint32_t capacity = std::max<std::uint32_t>(header->capacity, kRegionCapacityStep);
  while (capacity < count) capacity += kRegionCapacityStep;
  // E.g. count 40 with capacity 96: growth stops at 96, then (40/16+1)*16 = 48 caps it. Count 32
  // also gives 48, since an exact multiple still gets a spare step. Count 0 gives 16.
  capacity = std::min(capacity, (count / kRegionCapacityStep + 1) * kRegionCapacityStep);
  capacity = std::min(capacity, kRegionMaxCapacity);
  return WriteBlock(region, static_cast<std::uint16_t>(capacity), rects);
}

RgnErr ResetRegion(GfxRegion region, std::span<const Rect> rects) {
  // Rectangles past the 16th are dropped.
  return WriteBlock(region, kRegionCapacityStep, rects.first(std::min<std::size_t>(rects.size(), kRegionCapacityStep)));
}

}  // namespace vorlak::gfx
