/*
 * Integer helpers for half-open rectangles, where left and top are inside and right and bottom are
 * outside. A rectangle with left >= right or top >= bottom is empty, and intersection, union and
 * equality treat every empty rectangle as the same nothing. Offsetting clamps at the int16 range
 * and never wraps.
 */
#include "gfx/rect.h"

#include <algorithm>
#include <limits>

namespace {

// Adds in int so the sum cannot wrap, then clamps to int16; e.g. 32700 + 100 = 32800 becomes
// 32767.
std::int16_t SaturatedAdd(std::int16_t value, std::int16_t delta) {
  const int sum = int{value} + int{delta};
  return static_cast<std::int16_t>(
      std::clamp(sum, int{std::numeric_limits<std::int16_t>::min()}, int{std::numeric_limits<std::int16_t>::max()}));
}

}  // namespace

// Each edge clamps on its own, so a rectangle pushed past the range gets narrower instead of
// wrapping (32000..32700 moved by 100 becomes 32100..32767).
void rectOffset(Rect* rect, std::int16_t dx, std::int16_t dy) {
  rect->left = SaturatedAdd(rect->left, dx);
  rect->right = SaturatedAdd(rect->right, dx);
  rect->top = SaturatedAdd(rect->top, dy);
  rect->bottom = SaturatedAdd(rect->bottom, dy);
}

int rectIsEmpty(const Rect* rect) { return rect->left >= rect->right || rect->top >= rect->bottom ? 1 : 0; }

// With no overlap the rect becomes all zeros, not the inverted overlap. Edges that only touch
// (right 10 against left 10) give zero width, so they do not overlap.
int rectIntersect(Rect* rect, const Rect* other) {
  const Rect overlap{std::max(rect->left, other->left), std::max(rect->top, other->top),
                     std::min(rect->right, other->right), std::min(rect->bottom, other->bottom)};
  if (rectIsEmpty(&overlap)) {
    *rect = Rect{0, 0, 0, 0};
    return 0;
  }
  *rect = overlap;
  return 1;
}

// An empty operand adds nothing: both empty gives all zeros, and an empty rect takes the other as
// it is.
void rectUnion(Rect* rect, const Rect* other) {
  const bool rectEmpty = rectIsEmpty(rect) != 0;
  const bool otherEmpty = rectIsEmpty(other) != 0;
  if (rectEmpty && otherEmpty) {
    *rect = Rect{0, 0, 0, 0};
  } else if (rectEmpty) {
    *rect = *other;
  } else if (!otherEmpty) {
    *rect = Rect{std::min(rect->left, other->left), std::min(rect->top, other->top),
                 std::max(rect->right, other->right), std::max(rect->bottom, other->bottom)};
  }
}

int rectContainsPoint(const Rect* rect, Point point) {
  return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom ? 1 : 0;
}

// Any two empty rectangles are equal whatever their coordinates, e.g. {5,5,5,9} equals {0,0,0,0};
// an empty and a non-empty one never are.
int rectEqual(const Rect* a, const Rect* b) {
  const bool aEmpty = rectIsEmpty(a) != 0;
  const bool bEmpty = rectIsEmpty(b) != 0;
  if (aEmpty || bEmpty) return aEmpty && bEmpty ? 1 : 0;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? 1 : 0;
}
