// The engine's rectangles and points, and the helpers that work on them.
//
// A rectangle covers the pixels x, y with left <= x < right and
// top <= y < bottom; it is empty when left >= right or top >= bottom.
#pragma once

#include <cstdint>

struct Point {
  std::int16_t x;
  std::int16_t y;
};

struct Rect {
  std::int16_t left;
  std::int16_t top;
  std::int16_t right;
  std::int16_t bottom;
};

// Adds dx to left and right and dy to top and bottom. A coordinate that
// would leave the 16-bit range stops at its end instead of wrapping round.
void rectOffset(Rect* rect, std::int16_t dx, std::int16_t dy);
// 1 when the rectangle is empty, else 0.
int rectIsEmpty(const Rect* rect);
// rect becomes its overlap with other; when that is empty all four fields
// become 0 and the result is 0, else 1.
int rectIntersect(Rect* rect, const Rect* other);
// rect becomes the smallest rectangle covering both; an empty one adds
// nothing, and two empty ones give all zero.
void rectUnion(Rect* rect, const Rect* other);
int rectContainsPoint(const Rect* rect, Point point);
// 1 when both are empty (whatever their fields) or all four fields match.
int rectEqual(const Rect* a, const Rect* b);
