// The memory block behind a region handle: reading it safely and storing a
// new list of rectangles with the block's growth and shrink rules.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/rect.h"
#include "gfx/region/region.h"

namespace vorlak::gfx {

struct RegionHeader {
  std::uint32_t tag;
  Rect bounds;
  std::uint16_t capacity;
  std::uint16_t count;
};
static_assert(sizeof(RegionHeader) == 16);

inline constexpr std::uint16_t kRegionCapacityStep = 16;
// The largest multiple of 16 the capacity field holds.
inline constexpr std::uint32_t kRegionMaxCapacity = 0xFFF0;

constexpr std::uint32_t RegionBlockBytes(std::uint32_t capacity) {
  return static_cast<std::uint32_t>(sizeof(RegionHeader) + sizeof(Rect) * capacity);
}

// The header of the region's block, or null when the handle gives no block
// or the block is too small for the capacity and count its header claims.
// Valid until the block next moves.
RegionHeader* ResolveRegion(GfxRegion region);

inline Rect* RegionRects(RegionHeader* header) { return reinterpret_cast<Rect*>(header + 1); }
inline std::span<const Rect> RegionRects(const RegionHeader* header) {
  return {reinterpret_cast<const Rect*>(header + 1), header->count};
}

// Replaces the rectangles of a resolved region. The capacity first grows in
// steps of 16 until the rectangles fit, then shrinks to the next multiple of
// 16 above the count when that is smaller. The block is resized before
// anything is written, so a failure (the memory error, or
// kRgnErrTooComplex) leaves the region as it was.
RgnErr StoreRegionRects(GfxRegion region, std::span<const Rect> rects);

// Resets the block to the smallest size (room for 16) holding the given
// rectangles (at most 16), stored as they are.
RgnErr ResetRegion(GfxRegion region, std::span<const Rect> rects);

}  // namespace vorlak::gfx
