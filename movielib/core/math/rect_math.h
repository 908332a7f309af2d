// Rectangles of the movie layout: mapping through a matrix, expressing one
// rectangle as fractions of another and back, and the bounds of a movie's
// visual media.
#pragma once

#include <cstdint>

#include "core/math/fixed_math.h"
#include "core/math/matrix.h"
#include "win/types.h"

namespace movielib::core {

// A rectangle as four 16.16 fractions of another one, in this order.
struct RectFraction {
  Fixed left;
  Fixed right;
  Fixed top;
  Fixed bottom;
};

// Maps the rectangle through the matrix in place. Each coordinate is taken
// as a 16-bit value; all four corners are mapped and the result is the
// rectangle that bounds them, each edge rounded to the nearest integer
// (halves up) and kept in the 16-bit range, sign included. The w terms are
// not divided out.
void TransformRect(RECT* rect, const Matrix* matrix);
// The same, in the argument order of the API. Null pointers change nothing.
void MapRectThroughMatrix(const Matrix* matrix, RECT* rect);

// When r is not empty: its edges as fractions of base (each difference x
// 0x10000 / width or height, rounded with RoundedMulDiv); a base width or
// height below 1 gives 0 for that pair. An empty r leaves out unchanged.
void FractionOfRect(RectFraction* out, const RECT* base, const RECT* r);
// The inverse step: out's edges lie at the fractions of r's width and
// height, from r's left and top (FixMulRound).
void MapFraction(RECT* out, const RECT* r, const RectFraction* fraction);
// Moves one vertical and one horizontal edge out to the point when it lies
// outside: left, else right; top, else bottom.
void GrowRectToPoint(RECT* rect, std::int32_t x, std::int32_t y);

// True when the rectangle encloses no pixel (right <= left or bottom <= top).
bool IsEmptyRect(const RECT& rect);
// The smallest rectangle holding both; an empty one adds nothing, and two
// empty ones give (0, 0, 0, 0).
RECT UniteRects(const RECT& first, const RECT& second);

// The natural rectangles of a movie's visible visual media; null for a
// medium that is absent or not visible.
struct VisualMediaRects {
  const RECT* video = nullptr;
  const RECT* text = nullptr;
  const RECT* mpeg = nullptr;
  const RECT* sprite = nullptr;
};
// Their union; empty rectangles contribute nothing.
void GetVisualTracksBounds(const VisualMediaRects& media, RECT* out);

}  // namespace movielib::core
