// The set operations behind the region calls, on plain lists of rectangles.
#pragma once

#include <span>
#include <vector>

#include "gfx/rect.h"

namespace vorlak::gfx {

enum class RegionOp { kUnion, kDifference, kIntersection };

// The area of a op b as rectangles that are non-empty, do not overlap, are
// sorted by top and then left, and are joined wherever two touch vertically
// with the same left and right. The inputs may hold empty rectangles (they
// cover nothing), overlap, and come in any order: each side's area is the
// union of its rectangles.
std::vector<Rect> CombineRects(std::span<const Rect> a, std::span<const Rect> b, RegionOp op);

// The same result for a region's own rectangles (already in that form)
// with an operand, working only on the rows the operand reaches: the
// region's other rectangles are kept as they are (or, for an intersection,
// dropped).
std::vector<Rect> CombineWithRegionRects(std::span<const Rect> region, std::span<const Rect> operand, RegionOp op);

}  // namespace vorlak::gfx
