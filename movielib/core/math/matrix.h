// The movie library's 3 x 3 transformation matrix. Points are row vectors:
// (x, y) maps to (x a + y c + tx, x b + y d + ty). a, b, c, d, tx and ty are
// 16.16 values, u, v and w 2.30; movie and track headers carry the nine
// values in this order.
#pragma once

#include <cstdint>

#include "core/math/fixed_math.h"

namespace movielib::core {

struct Matrix {
  Fixed a;
  Fixed b;
  Fract u;
  Fixed c;
  Fixed d;
  Fract v;
  Fixed tx;
  Fixed ty;
  Fract w;
};
static_assert(sizeof(Matrix) == 36);

struct FixedPoint {
  Fixed x;
  Fixed y;
};

// Bits of GetMatrixType. kMatrixScaled stands for any mapping that is more
// than a move, so that code deciding between "shift by the translation" and
// "map through the matrix" maps whenever it must.
inline constexpr std::uint32_t kMatrixTranslate = 0x1;    // tx or ty is not 0
inline constexpr std::uint32_t kMatrixScaled = 0x2;       // anything beyond a translation
inline constexpr std::uint32_t kMatrixRotateSkew = 0x4;   // b or c is not 0
inline constexpr std::uint32_t kMatrixPerspective = 0x8;  // u or v is not 0, or w is not 1.0

void SetIdentityMatrix(Matrix* matrix);
bool IsIdentityMatrix(const Matrix& matrix);
// 0 for the identity, else the kMatrix* bits that describe the matrix.
std::uint32_t GetMatrixType(const Matrix* matrix);

// result = A x B: products of two 16.16 values rounded as FixMulRound
// rounds, products with a 2.30 factor as FracMulRound does; a, b, c and d
// are the full row-by-column sums, u and v are A's times B's w, tx and ty
// take A's w as 1.0, and w is A's. The products are summed at full width
// and a sum that leaves 32 bits saturates (never the multiplications'
// overflow marker: a value far out stays far out on its own side). The
// result may be either input.
void ConcatMatrix(Matrix* result, const Matrix* A, const Matrix* B);
// b = b x a: a point goes through b first, then through a. Null pointers
// change nothing.
void ConcatMatrices(const Matrix* a, Matrix* b);

// Each appends a step to the matrix: a point goes through the matrix as it
// was, then through the step. Values are 16.16.
void TranslateMatrix(Matrix* matrix, Fixed dx, Fixed dy);
void ScaleMatrix(Matrix* matrix, Fixed scaleX, Fixed scaleY);
// Turns by degrees (16.16) about the origin, the x axis toward the y axis.
void RotateMatrix(Matrix* matrix, Fixed degrees);
// Shears: x gains y x skewX, y gains x x skewY.
void SkewMatrix(Matrix* matrix, Fixed skewX, Fixed skewY);

// The matrix that undoes the mapping, rounded to the nearest values. Only
// matrices without perspective (u = v = 0, w = 1.0) are inverted; false,
// with the output untouched, for those, for singular matrices and for an
// inverse whose values do not fit.
bool InvertMatrix(const Matrix* matrix, Matrix* inverse);

// Maps count 16.16 points in place; sums that leave 32 bits saturate.
void TransformFixedPoints(const Matrix* matrix, FixedPoint* points, std::int32_t count);

}  // namespace movielib::core
