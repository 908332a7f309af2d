// An area of the plane as disjoint rectangles, the shape behind HRGN and the
// clip areas of device contexts.
//
// The rectangles are kept in y-x banded order: they are grouped in bands of
// equal top and bottom, bands run from top to bottom without overlapping,
// and inside a band the rectangles run from left to right without touching.
// Adjacent bands with the same horizontal spans are merged. That form is
// canonical - one area has exactly one list - so equality is a comparison
// of lists, and every operation keeps it.
//
// A rectangle covers the pixels x, y with left <= x < right and
// top <= y < bottom; a rectangle with left >= right or top >= bottom
// (empty or inverted) covers nothing.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "win/types.h"

namespace platform::gdi {

class Region {
 public:
  // An empty region.
  Region() = default;
  // The area of one rectangle (empty for an empty or inverted one).
  explicit Region(const RECT& rect);

  // One pixel row of an area built row by row: spans [left, right) in any
  // order, possibly overlapping or touching; empty spans are ignored.
  struct Span {
    LONG left;
    LONG right;
  };
  // The area whose row top + i holds the spans rows[i].
  static Region FromRows(LONG top, std::span<const std::vector<Span>> rows);

  void SetEmpty() { rects_.clear(); }
  void SetRect(const RECT& rect);

  bool IsEmpty() const { return rects_.empty(); }
  // True when the area is exactly one non-empty rectangle.
  bool IsRectangle() const { return rects_.size() == 1; }
  std::size_t RectCount() const { return rects_.size(); }
  // The rectangles in banded order; valid until the region next changes.
  std::span<const RECT> Rects() const { return rects_; }
  // The smallest rectangle covering the area; all zero when empty.
  RECT Bounds() const;

  bool Contains(LONG x, LONG y) const;
  // True when some pixel of rect lies in the area.
  bool Intersects(const RECT& rect) const;

  // Moves the area. Returns false and changes nothing when a coordinate
  // would leave the 32-bit range.
  bool Offset(LONG dx, LONG dy);

  // Set operations; the operands may be the same object.
  static Region Union(const Region& a, const Region& b);
  static Region Intersect(const Region& a, const Region& b);
  static Region Subtract(const Region& a, const Region& b);
  static Region Xor(const Region& a, const Region& b);

  Region& operator|=(const Region& other) { return *this = Union(*this, other); }
  Region& operator&=(const Region& other) { return *this = Intersect(*this, other); }
  Region& operator-=(const Region& other) { return *this = Subtract(*this, other); }
  Region& operator^=(const Region& other) { return *this = Xor(*this, other); }

  bool operator==(const Region& other) const;

 private:
  std::vector<RECT> rects_;
};

}  // namespace platform::gdi
