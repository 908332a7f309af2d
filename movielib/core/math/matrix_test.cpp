/*
 * Tests the matrix routines through small builders that start from the identity and apply one
 * step, plus a Map helper that sends one point through TransformFixedPoints. Concatenation is
 * checked for order, for agreement with mapping through both matrices in turn, for the 2.30
 * column, for aliased outputs and for saturation. The steps, the type bits and inversion are
 * checked by mapping points and comparing exact 16.16 values.
 */
#include "core/math/matrix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "core/math/matrix_test_support.h"

namespace movielib::core {

// Declared in the matrix's namespace so EXPECT_EQ finds it by argument-dependent lookup; all nine
// values must match.
bool operator==(const Matrix& x, const Matrix& y) {
  return x.a == y.a && x.b == y.b && x.u == y.u && x.c == y.c && x.d == y.d && x.v == y.v && x.tx == y.tx &&
         x.ty == y.ty && x.w == y.w;
}
// Prints the nine values in hex with a slash between rows, then switches the stream back to
// decimal.
std::ostream& operator<<(std::ostream& out, const Matrix& m) {
  return out << std::hex << "{" << m.a << " " << m.b << " " << m.u << " / " << m.c << " " << m.d << " " << m.v
             << " / " << m.tx << " " << m.ty << " " << m.w << "}" << std::dec;
}
bool operator==(const FixedPoint& p, const FixedPoint& q) { return p.x == q.x && p.y == q.y; }
std::ostream& operator<<(std::ostream& out, const FixedPoint& p) {
  return out << "(" << p.x / 65536.0 << ", " << p.y / 65536.0 << ")";
}

namespace {

using test_support::F;
using test_support::Identity;
constexpr FixedPoint P(double x, double y) { return {F(x), F(y)}; }

Matrix Translation(double dx, double dy) {
  Matrix m = Identity();
  TranslateMatrix(&m, F(dx), F(dy));
  return m;
}
Matrix Scaling(double sx, double sy) {
  Matrix m = Identity();
  ScaleMatrix(&m, F(sx), F(sy));
  return m;
}
Matrix Rotation(double degrees) {
  Matrix m = Identity();
  RotateMatrix(&m, F(degrees));
  return m;
}
// Works on a copy, so the caller's point stays as it was.
FixedPoint Map(const Matrix& m, FixedPoint p) {
  TransformFixedPoints(&m, &p, 1);
  return p;
}

TEST(Matrix, IdentityHoldsOnesInBothFormats) {
  const Matrix m = Identity();
  EXPECT_EQ(m, (Matrix{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000}));
  EXPECT_TRUE(IsIdentityMatrix(m));
  EXPECT_EQ(GetMatrixType(&m), 0u);
}

TEST(Matrix, ConcatWithTheIdentityChangesNothing) {
  // The last sample has a 2.30 column other than (0, 0, 1.0), to show that the column survives.
  const Matrix samples[] = {
      Identity(), Translation(10, -3.5), Scaling(2, 0.5), Rotation(30),
      {F(1.5), F(-2), 0x1000000, F(0.25), F(3), -0x2000000, F(100), F(-7), 0x20000000},
  };
  const Matrix identity = Identity();
  for (const Matrix& sample : samples) {
    Matrix b = sample;
    // This computes b = b x identity. Each product with 1.0 or 0 is exact, and w stays b's own.
    ConcatMatrices(&identity, &b);
    EXPECT_EQ(b, sample);
    // The identity first keeps its own third column, so only matrices
    // without perspective come through that way unchanged.
    if ((GetMatrixType(&sample) & kMatrixPerspective) != 0) continue;
    Matrix c = identity;
    ConcatMatrices(&sample, &c);
    EXPECT_EQ(c, sample);
  }
}

TEST(Matrix, ConcatMatricesSendsPointsThroughTheSecondArgumentFirst) {
  const Matrix scale = Scaling(2, 2);
  Matrix b = Translation(10, 0);
  ConcatMatrices(&scale, &b);  // move by 10, then double
  // (1, 0) moves to (11, 0), then doubles to (22, 0).
  EXPECT_EQ(Map(b, P(1, 0)), P(22, 0));

  Matrix other = Scaling(2, 2);
  const Matrix move = Translation(10, 0);
  ConcatMatrices(&move, &other);  // double, then move by 10
  // (1, 0) doubles to (2, 0), then moves to (12, 0).
  EXPECT_EQ(Map(other, P(1, 0)), P(12, 0));
}

TEST(Matrix, ConcatMatchesMappingThroughBothInTurn) {
  Matrix a = Scaling(2, 3);
  TranslateMatrix(&a, F(5), F(-4));
  // Every value here is whole or a half, and each turn gives exact 0 and 1.0 entries. So no
  // product discards set bits, and the two paths can be compared exactly.
  const Matrix bs[] = {Rotation(90), Scaling(0.5, 4), Translation(-20, 8), Rotation(180)};
  for (const Matrix& b : bs) {
    Matrix both;
    ConcatMatrix(&both, &a, &b);
    for (const FixedPoint p : {P(0, 0), P(1, 0), P(0, 1), P(-7, 12), P(100, 50)}) {
      // Maps through a first, then b, matching A x B, where a point goes through A first.
      EXPECT_EQ(Map(both, p), Map(b, Map(a, p))) << b;
    }
  }
}

TEST(Matrix, ConcatUsesTheTwoThirtyColumnAsGiven) {
  // A has u = 0.5: its a gains u x B.tx; u scales by B's w; w stays A's.
  const Matrix A{kFixedOne, 0, 0x20000000, 0, kFixedOne, 0x10000000, 0, 0, 0x30000000};
  const Matrix B{kFixedOne, 0, 0, 0, kFixedOne, 0, F(4), F(8), 0x20000000};
  Matrix r;
  ConcatMatrix(&r, &A, &B);
  // r.a = 1 + 0.5 x 4 = 3, r.b = 0.5 x 8 = 4, r.c = 0.25 x 4 = 1 and r.d = 1 + 0.25 x 8 = 3. u and
  // v halve by B's w of 0.5, and w is A's 0.75.
  EXPECT_EQ(r, (Matrix{F(3), F(4), 0x10000000, F(1), F(3), 0x08000000, F(4), F(8), 0x30000000}));
}

TEST(Matrix, ConcatMayWriteOverEitherInput) {
  const Matrix a = Rotation(30);
  const Matrix b = Scaling(2, 3);
  Matrix expected;
  ConcatMatrix(&expected, &a, &b);
  Matrix first = a;
  ConcatMatrix(&first, &first, &b);
  EXPECT_EQ(first, expected);
  Matrix second = b;
  ConcatMatrix(&second, &a, &second);
  EXPECT_EQ(second, expected);

  Matrix square = Scaling(3, 3);
  // Passing the same matrix as both arguments squares it: 3 x 3 gives 9.
  ConcatMatrices(&square, &square);
  EXPECT_EQ(square, Scaling(9, 9));
}

TEST(Matrix, ConcatSaturatesInsteadOfWrapping) {
  // a is just under 32768.0, and tx and ty are 32767 and -32767, so doubling each passes the 16.16
  // range.
  const Matrix big{0x7FFFFFFF, 0, 0, 0, kFixedOne, 0, 0x7FFF0000, -0x7FFF0000, kFractOne};
  const Matrix twice = Scaling(2, 2);
  Matrix r;
  ConcatMatrix(&r, &big, &twice);
  // Each value clamps to its own side's limit rather than to the overflow marker, while d, still
  // in range, comes out as an exact 2.0.
  EXPECT_EQ(r.a, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(r.tx, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(r.ty, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(r.d, F(2));
}

TEST(Matrix, StepsMovePointsAsNamed) {
  struct Case {
    const char* name;
    Matrix matrix;
    FixedPoint in;
    FixedPoint out;
  };
  Matrix skewX = Identity();
  SkewMatrix(&skewX, F(0.5), 0);
  Matrix skewY = Identity();
  SkewMatrix(&skewY, 0, F(1));
  Matrix scaleThenMove = Scaling(2, 3);
  // (1, 1) scales to (2, 3), then moves to (3, 4).
  TranslateMatrix(&scaleThenMove, F(1), F(1));
  // 810 degrees reduces to 90, and -90 to 270, whose cosine rounds to exact 0 and sine to -1.0.
  const Case cases[] = {
      {"translate", Translation(10, -4), P(1, 2), P(11, -2)},
      {"scale", Scaling(2, 0.5), P(3, 8), P(6, 4)},
      {"scale, then move", scaleThenMove, P(1, 1), P(3, 4)},
      {"rotate 90", Rotation(90), P(1, 0), P(0, 1)},
      {"rotate 90 twice round", Rotation(810), P(1, 0), P(0, 1)},
      {"rotate -90", Rotation(-90), P(1, 0), P(0, -1)},
      {"rotate 180", Rotation(180), P(1, 2), P(-1, -2)},
      // cos 30 = 0.8660254 = 56756 / 65536 after rounding; sin 30 = 0.5.
      {"rotate 30", Rotation(30), P(2, 0), FixedPoint{2 * 56756, F(1)}},
      {"skew x", skewX, P(0, 2), P(1, 2)},
      {"skew y", skewY, P(3, 0), P(3, 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Map(c.matrix, c.in), c.out) << c.name;
}

TEST(Matrix, TypeNamesWhatTheMatrixDoes) {
  Matrix perspective = Identity();
  // A w of 0.5 on its own sets the perspective bit, and the scaled bit with it.
  perspective.w = 0x20000000;
  // A mirror still changes a, so it counts as scaled.
  Matrix flip = Scaling(-1, 1);
  Matrix moved = Scaling(2, 2);
  TranslateMatrix(&moved, F(1), 0);
  struct Case {
    Matrix matrix;
    std::uint32_t type;
  };
  const Case cases[] = {
      {Identity(), 0},
      {Translation(0, 3), kMatrixTranslate},
      {Scaling(2, 2), kMatrixScaled},
      {flip, kMatrixScaled},
      {moved, kMatrixScaled | kMatrixTranslate},
      // A turn or a shear with unit diagonal still maps by more than a move.
      {Rotation(90), kMatrixScaled | kMatrixRotateSkew},
      {Matrix{kFixedOne, 0, 0, F(0.5), kFixedOne, 0, 0, 0, kFractOne}, kMatrixScaled | kMatrixRotateSkew},
      {perspective, kMatrixScaled | kMatrixPerspective},
  };
  for (const Case& c : cases) EXPECT_EQ(GetMatrixType(&c.matrix), c.type) << c.matrix;
}

TEST(Matrix, InverseUndoesTheMapping) {
  // Here a = 0, b = 1, c = -1 and d = 0, so det = 1. Then tx' = c ty - d tx = (-1)(-3) = 3 and ty'
  // = b tx - a ty = 12.
  Matrix turnedAndMoved = Rotation(90);
  TranslateMatrix(&turnedAndMoved, F(12), F(-3));
  Matrix sheared = Identity();
  // det = 1 - 0.25 x 0.5 = 0.875. Then b' = -0.25 x 8/7 = -18724.57, which rounds to -18725, and
  // c' = -0.5 x 8/7 gives -37449.
  SkewMatrix(&sheared, F(0.5), F(0.25));
  struct Case {
    Matrix matrix;
    Matrix inverse;
  };
  const Case cases[] = {
      {Identity(), Identity()},
      {Scaling(2, 4), Scaling(0.5, 0.25)},
      {Translation(10, -4), Translation(-10, 4)},
      {Scaling(3, 3), Matrix{21845, 0, 0, 0, 21845, 0, 0, 0, kFractOne}},  // a third, rounded
      {turnedAndMoved, Matrix{0, F(-1), 0, F(1), 0, 0, F(3), F(12), kFractOne}},
      // 1 / (1 - 0.125) = 8 / 7: 74898.29 -> 74898.
      {sheared, Matrix{74898, -18725, 0, -37449, 74898, 0, 0, 0, kFractOne}},
  };
  for (const Case& c : cases) {
    Matrix inverse;
    ASSERT_TRUE(InvertMatrix(&c.matrix, &inverse)) << c.matrix;
    EXPECT_EQ(inverse, c.inverse) << c.matrix;
    // There and back lands within a thousandth of a unit.
    for (const FixedPoint p : {P(0, 0), P(5, 7), P(-30, 2)}) {
      const FixedPoint back = Map(inverse, Map(c.matrix, p));
      EXPECT_NEAR(back.x, p.x, 64) << c.matrix;
      EXPECT_NEAR(back.y, p.y, 64) << c.matrix;
    }
  }
}

TEST(Matrix, InverseRefusesSingularPerspectiveAndOutOfRangeMatrices) {
  Matrix perspective = Identity();
  perspective.u = 0x1000;
  // The first matrix has a = b = c = d = 0, and the second has ad - bc = 4 - 4 = 0. The third is
  // refused for its w of 0.5 alone.
  const Matrix refused[] = {
      Matrix{0, 0, 0, 0, 0, 0, F(5), F(5), kFractOne},
      Matrix{F(2), F(4), 0, F(1), F(2), 0, 0, 0, kFractOne},  // rows in proportion
      Matrix{F(2), 0, 0, 0, F(2), 0, 0, 0, 0x20000000},
      perspective,
      // A scale of 2 / 65536 undoes to 32768.0, past the 16.16 range.
      Matrix{2, 0, 0, 0, kFixedOne, 0, 0, 0, kFractOne},
      // The translation undoes to 2^31 / 0.5.
      Matrix{F(0.5), 0, 0, 0, F(0.5), 0, 0x7FFF0000, 0, kFractOne},
  };
  // Distinct marker values, so any write to the output is caught.
  const Matrix untouched{1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (const Matrix& m : refused) {
    Matrix inverse = untouched;
    EXPECT_FALSE(InvertMatrix(&m, &inverse)) << m;
    EXPECT_EQ(inverse, untouched) << m;
  }
  // Just inside the range.
  const Matrix third{3, 0, 0, 0, kFixedOne, 0, 0, 0, kFractOne};
  Matrix inverse;
  ASSERT_TRUE(InvertMatrix(&third, &inverse));
  // 2^16 x 2^32 / (3 x 2^16) = 2^32 / 3 = 1431655765.33, which rounds to 0x55555555, below 2^31.
  EXPECT_EQ(inverse.a, 0x55555555);
}

TEST(Matrix, TransformFixedPointsMapsEachPointAndSaturates) {
  const Matrix m = Scaling(2, 2);
  // The third point doubles to 65534.0 and -65534.0, far past the 16.16 range, and clamps to each
  // side's limit.
  std::vector<FixedPoint> points{P(1, 1), P(-3, 4), {0x7FFF0000, -0x7FFF0000}};
  TransformFixedPoints(&m, points.data(), static_cast<std::int32_t>(points.size()));
  EXPECT_EQ(points[0], P(2, 2));
  EXPECT_EQ(points[1], P(-6, 8));
  EXPECT_EQ(points[2], (FixedPoint{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}));
}

}  // namespace
}  // namespace movielib::core
