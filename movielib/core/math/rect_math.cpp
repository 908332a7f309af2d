/*
 * Computes layout rectangles in 16.16 fixed point. Corners narrowed to 16 bits are mapped through
 * a matrix and then bounded, edges become fractions of a base rectangle and are mapped back, and
 * rectangles are grown and united. Differences and offsets go through 64-bit sums saturated to 32
 * bits.
 */
#include "core/math/rect_math.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/math/saturate.h"

namespace movielib::core {
namespace {

// A coordinate as the movie code's 16-bit value, made 16.16.
Fixed CoordinateToFixed(LONG coordinate) {
  // Keeping only the low 16 bits turns 0x10005 into 5, and the product then fits in 32 bits, with
  // -32768 giving exactly the int32 minimum.
  return static_cast<Fixed>(static_cast<std::int16_t>(coordinate) * std::int32_t{kFixedOne});
}

// The nearest integer (halves up), held to the 16-bit coordinate range.
LONG FixedToCoordinate(Fixed value) {
  // Adding half a unit and then shifting floors toward minus infinity, so halves round up for
  // negative values too: 10.5 gives 11 and -3.25 gives -3.
  const std::int64_t rounded = (std::int64_t{value} + 0x8000) >> 16;
  return static_cast<LONG>(
      std::clamp<std::int64_t>(rounded, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

std::int32_t Difference(LONG from, LONG to) { return SaturateToInt32(std::int64_t{to} - from); }

void FractionPair(Fixed* first, Fixed* second, LONG origin, LONG extent, LONG edge1, LONG edge2) {
  // A base extent of zero or less is never divided by; both fractions become 0.
  if (extent < 1) {
    *first = 0;
    *second = 0;
    return;
  }
  *first = RoundedMulDiv(Difference(origin, edge1), kFixedOne, extent);
  *second = RoundedMulDiv(Difference(origin, edge2), kFixedOne, extent);
}

LONG Offset(LONG origin, Fixed length) { return SaturateToInt32(std::int64_t{origin} + length); }

}  // namespace

void TransformRect(RECT* rect, const Matrix* matrix) {
  const Fixed left = CoordinateToFixed(rect->left);
  const Fixed top = CoordinateToFixed(rect->top);
  const Fixed right = CoordinateToFixed(rect->right);
  const Fixed bottom = CoordinateToFixed(rect->bottom);
  // Every corner is mapped because a turn or a flip moves the extremes: a 90-degree turn of {0, 0,
  // 100, 50} bounds to {-50, 0, 0, 100}.
  FixedPoint corners[4] = {{left, top}, {right, bottom}, {right, top}, {left, bottom}};
  TransformFixedPoints(matrix, corners, 4);
  Fixed minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const FixedPoint& corner : corners) {
    minX = std::min(minX, corner.x);
    maxX = std::max(maxX, corner.x);
    minY = std::min(minY, corner.y);
    maxY = std::max(maxY, corner.y);
  }
  *rect = RECT{FixedToCoordinate(minX), FixedToCoordinate(minY), FixedToCoordinate(maxX), FixedToCoordinate(maxY)};
}

void MapRectThroughMatrix(const Matrix* matrix, RECT* rect) {
  if (matrix == nullptr || rect == nullptr) return;
  TransformRect(rect, matrix);
}

void FractionOfRect(RectFraction* out, const RECT* base, const RECT* r) {
  // An empty r returns before any write, so out keeps whatever the caller put there.
  if (IsEmptyRect(*r)) return;
  FractionPair(&out->left, &out->right, base->left, Difference(base->left, base->right), r->left, r->right);
  FractionPair(&out->top, &out->bottom, base->top, Difference(base->top, base->bottom), r->top, r->bottom);
}

void MapFraction(RECT* out, const RECT* r, const RectFraction* fraction) {
  // For r {10, 20, 210, 120} and fractions 0.25, 0.75, 0.5 and 1, this gives left 60, right 160,
  // top 70 and bottom 120.
  const std::int32_t width = Difference(r->left, r->right);
  const std::int32_t height = Difference(r->top, r->bottom);
  const RECT mapped{Offset(r->left, FixMulRound(width, fraction->left)), Offset(r->top, FixMulRound(height, fraction->top)),
                    Offset(r->left, FixMulRound(width, fraction->right)),
                    Offset(r->top, FixMulRound(height, fraction->bottom))};
  *out = mapped;
}

void GrowRectToPoint(RECT* rect, std::int32_t x, std::int32_t y) {
  // Because of the else, one point moves at most one edge per axis; on an inverted rectangle the
  // left or top test wins.
  if (x < rect->left) rect->left = x;
  else if (x > rect->right) rect->right = x;
  if (y < rect->top) rect->top = y;
  else if (y > rect->bottom) rect->bottom = y;
}

bool IsEmptyRect(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

RECT UniteRects(const RECT& first, const RECT& second) {
  // Empty inputs are dropped rather than merged, so their positions never stretch the union.
  if (IsEmptyRect(first)) return IsEmptyRect(second) ? RECT{0, 0, 0, 0} : second;
  if (IsEmptyRect(second)) return first;
  return RECT{std::min(first.left, second.left), std::min(first.top, second.top), std::max(first.right, second.right),
              std::max(first.bottom, second.bottom)};
}

void GetVisualTracksBounds(const VisualMediaRects& media, RECT* out) {
  RECT bounds{0, 0, 0, 0};
  for (const RECT* rect : {media.text, media.video, media.mpeg, media.sprite}) {
    if (rect != nullptr) bounds = UniteRects(bounds, *rect);
  }
  *out = bounds;
}

}  // namespace movielib::core
