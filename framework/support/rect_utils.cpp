/*
 * Moves rectangles relative to a limit without changing their size. The arithmetic is done in int
 * and narrowed back into the 16-bit fields. Pinning and the fit test share one size rule: a rect
 * qualifies only when it is strictly smaller, or strictly larger, than the other in both width and
 * height.
 */
#include "support/rect_utils.h"

std::int16_t CenterRect(const Rect* limit, Rect* rect, std::int16_t horizontal, std::int16_t vertical) {
  if (horizontal != 0) {
    const int width = rect->right - rect->left;
    // Centring by midpoint: a limit of 0 to 100 and width 30 gives left (100 - 30) / 2 = 35 and
    // right 65. An odd leftover rounds toward zero.
    rect->left = static_cast<std::int16_t>((limit->left + limit->right - width) / 2);
    rect->right = static_cast<std::int16_t>(rect->left + width);
  }
  if (vertical != 0) {
    const int height = rect->bottom - rect->top;
    rect->top = static_cast<std::int16_t>((limit->top + limit->bottom - height) / 2);
    rect->bottom = static_cast<std::int16_t>(rect->top + height);
  }
  return 1;
}

std::int16_t PinRect(const Rect* limit, Rect* rect) {
  const int width = rect->right - rect->left;
  const int height = rect->bottom - rect->top;
  const int limitWidth = limit->right - limit->left;
  const int limitHeight = limit->bottom - limit->top;
  const bool inside = width < limitWidth && height < limitHeight;
  const bool covering = width > limitWidth && height > limitHeight;
  if (!inside && !covering) return 0;
  // Inside: an edge past the limit's edge comes back to it. Covering: an
  // edge short of the limit's edge goes out to it. Right, bottom, left, top.
  const int sign = inside ? 1 : -1;
  // Inside case: with limit 0 to 100 and rect 90 to 120, right passes 100, so the rect moves -20
  // to 70 to 100. Covering case: with limit 10 to 50 and rect 20 to 80, the left check moves it
  // -10 to 10 to 70.
  if (sign * (rect->right - limit->right) > 0) {
    rectOffset(rect, static_cast<std::int16_t>(limit->right - rect->right), 0);
  }
  if (sign * (rect->bottom - limit->bottom) > 0) {
    rectOffset(rect, 0, static_cast<std::int16_t>(limit->bottom - rect->bottom));
  }
  if (sign * (limit->left - rect->left) > 0) rectOffset(rect, static_cast<std::int16_t>(limit->left - rect->left), 0);
  if (sign * (limit->top - rect->top) > 0) rectOffset(rect, 0, static_cast<std::int16_t>(limit->top - rect->top));
  return 1;
}

// Same size rule as PinRect: a 10 by 10 rect and a 5 by 20 other give 0.
std::int16_t RectFits(const Rect* rect, const Rect* other) {
  const int width = rect->right - rect->left;
  const int height = rect->bottom - rect->top;
  const int otherWidth = other->right - other->left;
  const int otherHeight = other->bottom - other->top;
  const bool smaller = otherWidth < width && otherHeight < height;
  const bool larger = otherWidth > width && otherHeight > height;
  return smaller || larger ? 1 : 0;
}
