/*
 * Implements the transformation matrix. Products are rounded as the fixed-point multiplications
 * round but kept in 64 bits, and each row-by-column sum is clamped to 32 bits only after the
 * adding. Translate, scale, rotate and skew each build a step from the identity and append it
 * through ConcatMatrix. ConcatMatrix fills a local matrix first, so its output may be either
 * input. Inversion works in 128-bit integers and writes its output only once every value fits.
 */
#include "core/math/matrix.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "core/math/saturate.h"

namespace movielib::core {
namespace {

using Int128 = __int128;

// Each term is at most about 2^46 in size, so three of them add in 64 bits without wrapping before
// the clamp.
Fixed Sum(std::int64_t x, std::int64_t y, std::int64_t z = 0) { return SaturateToInt32(x + y + z); }

// a x b / 2^shift with the highest discarded bit added (FixMulRound's and
// FracMulRound's rounding), kept wide for Sum.
std::int64_t Product(std::int32_t a, std::int32_t b, int shift) {
  const std::int64_t product = std::int64_t{a} * b;
  // The arithmetic shift floors, and the added bit lifts halves: 1 x 0x8000 gives 0 + 1 = 1, while
  // -1 x 0x8000 gives -1 + 1 = 0.
  return (product >> shift) + ((product >> (shift - 1)) & 1);
}
std::int64_t Fix(std::int32_t a, std::int32_t b) { return Product(a, b, 16); }
std::int64_t Frac(std::int32_t a, std::int32_t b) { return Product(a, b, 30); }

Matrix Identity() {
  Matrix m{};
  m.a = kFixedOne;
  m.d = kFixedOne;
  m.w = kFractOne;
  return m;
}

void Append(Matrix* matrix, const Matrix& step) {
  // The matrix is both the result and the first factor, so the step acts after the existing
  // mapping.
  if (matrix != nullptr) ConcatMatrix(matrix, matrix, &step);
}

// n / d rounded to the nearest integer, halves away from zero.
Int128 DivideRounded(Int128 n, Int128 d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  // With d made positive, 7 / 2 gives (7 + 1) / 2 = 4 and -7 / 2 gives -4.
  return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

bool FitsInt32(Int128 value) {
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

Fixed ToFixed(double value) { return SaturateToInt32(std::llround(value * kFixedOne)); }

}  // namespace

void SetIdentityMatrix(Matrix* matrix) {
  if (matrix != nullptr) *matrix = Identity();
}

bool IsIdentityMatrix(const Matrix& matrix) { return GetMatrixType(&matrix) == 0; }

std::uint32_t GetMatrixType(const Matrix* m) {
  std::uint32_t type = 0;
  if (m->tx != 0 || m->ty != 0) type |= kMatrixTranslate;
  if (m->b != 0 || m->c != 0) type |= kMatrixRotateSkew;
  if (m->u != 0 || m->v != 0 || m->w != kFractOne) type |= kMatrixPerspective;
  // Any rotation, skew or perspective also sets the scaled bit, even with a and d at 1.0.
  if (m->a != kFixedOne || m->d != kFixedOne || (type & (kMatrixRotateSkew | kMatrixPerspective)) != 0) {
    type |= kMatrixScaled;
  }
  return type;
}

void ConcatMatrix(Matrix* result, const Matrix* A, const Matrix* B) {
  Matrix r;
  r.a = Sum(Fix(A->a, B->a), Fix(A->b, B->c), Frac(A->u, B->tx));
  r.b = Sum(Fix(A->a, B->b), Fix(A->b, B->d), Frac(A->u, B->ty));
  r.u = Sum(Frac(A->u, B->w), 0);
  r.c = Sum(Fix(A->c, B->a), Fix(A->d, B->c), Frac(A->v, B->tx));
  r.d = Sum(Fix(A->c, B->b), Fix(A->d, B->d), Frac(A->v, B->ty));
  r.v = Sum(Frac(A->v, B->w), 0);
  // B's translation is added unscaled, taking A's w as 1.0.
  r.tx = Sum(Fix(A->tx, B->a), Fix(A->ty, B->c), B->tx);
  r.ty = Sum(Fix(A->tx, B->b), Fix(A->ty, B->d), B->ty);
  r.w = A->w;
  *result = r;
}

void ConcatMatrices(const Matrix* a, Matrix* b) {
  if (a == nullptr || b == nullptr) return;
  ConcatMatrix(b, b, a);
}

void TranslateMatrix(Matrix* matrix, Fixed dx, Fixed dy) {
  Matrix step = Identity();
  step.tx = dx;
  step.ty = dy;
  Append(matrix, step);
}

void ScaleMatrix(Matrix* matrix, Fixed scaleX, Fixed scaleY) {
  Matrix step = Identity();
  step.a = scaleX;
  step.d = scaleY;
  Append(matrix, step);
}

void RotateMatrix(Matrix* matrix, Fixed degrees) {
  // Whole turns are taken off in integers, so large angles keep their
  // precision and multiples of 90 degrees give exact 0 and 1.0.
  constexpr std::int64_t kFullTurn = std::int64_t{360} * kFixedOne;
  // The % operator keeps the dividend's sign, so adding a turn and taking % again brings -90
  // degrees to 270 and keeps every angle in [0, 360).
  const std::int64_t reduced = ((std::int64_t{degrees} % kFullTurn) + kFullTurn) % kFullTurn;
  const double radians = static_cast<double>(reduced) / kFixedOne * std::numbers::pi / 180.0;
  const Fixed cosine = ToFixed(std::cos(radians));
  const Fixed sine = ToFixed(std::sin(radians));
  Matrix step = Identity();
  step.a = cosine;
  step.b = sine;
  // With row vectors, (1, 0) maps to (cos, sin) and (0, 1) maps to (-sin, cos).
  step.c = -sine;
  step.d = cosine;
  Append(matrix, step);
}

void SkewMatrix(Matrix* matrix, Fixed skewX, Fixed skewY) {
  Matrix step = Identity();
  step.c = skewX;
  step.b = skewY;
  Append(matrix, step);
}

bool InvertMatrix(const Matrix* m, Matrix* inverse) {
  if (m == nullptr || inverse == nullptr) return false;
  if (m->u != 0 || m->v != 0 || m->w != kFractOne) return false;
  // With every value scaled by 2^16: det = (ad - bc) / 2^32, and each new
  // value follows from the cofactors, scaled back to 16.16.
  const Int128 det = Int128{m->a} * m->d - Int128{m->b} * m->c;
  if (det == 0) return false;
  constexpr Int128 kScale32 = Int128{1} << 32;
  constexpr Int128 kScale16 = Int128{1} << 16;
  // In 16.16 terms, a' = d x 2^32 / det. For a scale of 3, det = 9 x 2^32 and a' = 2^16 / 3 =
  // 21845.33, which rounds to 21845.
  const Int128 values[6] = {
      DivideRounded(Int128{m->d} * kScale32, det),
      DivideRounded(-Int128{m->b} * kScale32, det),
      DivideRounded(-Int128{m->c} * kScale32, det),
      DivideRounded(Int128{m->a} * kScale32, det),
      DivideRounded((Int128{m->c} * m->ty - Int128{m->d} * m->tx) * kScale16, det),
      DivideRounded((Int128{m->b} * m->tx - Int128{m->a} * m->ty) * kScale16, det),
  };
  for (const Int128 value : values) {
    // Checking all six values before writing leaves the output untouched on failure. A scale of 2
    // / 65536 gives a' = 2^31, which does not fit.
    if (!FitsInt32(value)) return false;
  }
  Matrix r = Identity();
  r.a = static_cast<Fixed>(values[0]);
  r.b = static_cast<Fixed>(values[1]);
  r.c = static_cast<Fixed>(values[2]);
  r.d = static_cast<Fixed>(values[3]);
  r.tx = static_cast<Fixed>(values[4]);
  r.ty = static_cast<Fixed>(values[5]);
  *inverse = r;
  return true;
}

void TransformFixedPoints(const Matrix* m, FixedPoint* points, std::int32_t count) {
  if (m == nullptr || points == nullptr) return;
  for (std::int32_t i = 0; i < count; ++i) {
    const FixedPoint p = points[i];
    points[i].x = Sum(Fix(p.x, m->a), Fix(p.y, m->c), m->tx);
    points[i].y = Sum(Fix(p.x, m->b), Fix(p.y, m->d), m->ty);
  }
}

}  // namespace movielib::core
