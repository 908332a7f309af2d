/*
 * Table-driven tests of the rectangle math, using matrices and 16.16 constants from the
 * test-support helpers. Each matrix case runs through both TransformRect and MapRectThroughMatrix,
 * each fraction case goes to fractions and back, and small fixtures cover empty, flat, inverted
 * and out-of-range inputs. The equality and stream operators let EXPECT_EQ compare and print RECT
 * and RectFraction values.
 */
#include "core/math/rect_math.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/math/matrix_test_support.h"

bool operator==(const RECT& x, const RECT& y) {
  return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
}
std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace movielib::core {

bool operator==(const RectFraction& x, const RectFraction& y) {
  return x.left == y.left && x.right == y.right && x.top == y.top && x.bottom == y.bottom;
}
// Fractions print in the struct's own order (left, right, top, bottom), not in RECT order.
std::ostream& operator<<(std::ostream& out, const RectFraction& f) {
  return out << "(" << f.left << ", " << f.right << ", " << f.top << ", " << f.bottom << ")";
}

namespace {

using test_support::F;
using test_support::Identity;

TEST(RectMath, TransformRectBoundsTheMappedCorners) {
  Matrix doubled = Identity();
  ScaleMatrix(&doubled, F(2), F(2));
  Matrix moved = Identity();
  TranslateMatrix(&moved, F(10.5), F(-3.25));
  Matrix turned = Identity();
  RotateMatrix(&turned, F(90));
  Matrix turned45 = Identity();
  RotateMatrix(&turned45, F(45));
  Matrix flipped = Identity();
  ScaleMatrix(&flipped, F(-1), F(1));
  struct Case {
    const char* name;
    Matrix matrix;
    RECT in;
    RECT out;
  };
  // The expected rows follow from the rounding. 10.5 and 20.5 round to 11 and 21, and -3.25 and
  // 6.75 round to -3 and 7. The 45-degree corners reach about 7.07 and 14.14. Doubling 30000 and
  // -20000 clamps to 32767 and -32768.
  const Case cases[] = {
      {"doubled", doubled, {0, 0, 100, 50}, {0, 0, 200, 100}},
      {"moved, halves round up", moved, {0, 0, 10, 10}, {11, -3, 21, 7}},
      // A turn takes the rectangle to the left of the y axis: its bounds
      // come back signed and in order, not as two mapped corners.
      {"turned 90", turned, {0, 0, 100, 50}, {-50, 0, 0, 100}},
      {"turned 45", turned45, {0, 0, 10, 10}, {-7, 0, 7, 14}},
      {"flipped", flipped, {10, 20, 30, 40}, {-30, 20, -10, 40}},
      {"negative coordinates", Identity(), {-10, -20, -5, -1}, {-10, -20, -5, -1}},
      {"16-bit coordinates", Identity(), {0x10005, 0, 0x10010, 1}, {5, 0, 16, 1}},
      {"past the 16-bit range", doubled, {0, -20000, 30000, 10}, {0, -32768, 32767, 20}},
  };
  for (const Case& c : cases) {
    RECT rect = c.in;
    TransformRect(&rect, &c.matrix);
    EXPECT_EQ(rect, c.out) << c.name;
    RECT viaApi = c.in;
    MapRectThroughMatrix(&c.matrix, &viaApi);
    EXPECT_EQ(viaApi, c.out) << c.name;
  }
  // A null matrix must leave the rectangle as it was, and a null rectangle must simply return.
  RECT untouched{1, 2, 3, 4};
  MapRectThroughMatrix(nullptr, &untouched);
  EXPECT_EQ(untouched, (RECT{1, 2, 3, 4}));
  MapRectThroughMatrix(&doubled, nullptr);
}

TEST(RectMath, FractionsOfARectAndBack) {
  struct Case {
    RECT base;
    RECT r;
    RectFraction fraction;
  };
  // The third row puts r half outside base: (50 - 100) / 100 gives -0.5. In the last row, 65536 /
  // 3 rounds to 21845 and twice that rounds to 43691, and mapping back over width 3 still lands on
  // 1 and 2.
  const Case cases[] = {
      {{0, 0, 200, 100}, {50, 25, 150, 100}, {F(0.25), F(0.75), F(0.25), F(1)}},
      {{10, 10, 110, 60}, {10, 10, 110, 60}, {0, F(1), 0, F(1)}},
      {{100, 0, 200, 100}, {50, 0, 150, 100}, {F(-0.5), F(0.5), 0, F(1)}},
      {{0, 0, 3, 3}, {1, 1, 2, 2}, {21845, 43691, 21845, 43691}},  // thirds, rounded
  };
  for (const Case& c : cases) {
    RectFraction fraction{};
    FractionOfRect(&fraction, &c.base, &c.r);
    EXPECT_EQ(fraction, c.fraction) << c.r << " in " << c.base;
    RECT back{};
    MapFraction(&back, &c.base, &fraction);
    EXPECT_EQ(back, c.r) << c.r << " in " << c.base;
  }
}

TEST(RectMath, FractionOfRectSkipsEmptyRectsAndZeroesAFlatBase) {
  // A marker that no computation yields proves the empty case writes nothing.
  const RectFraction marker{1, 2, 3, 4};
  RectFraction out = marker;
  const RECT base{0, 0, 100, 100};
  const RECT empty{10, 10, 10, 50};
  FractionOfRect(&out, &base, &empty);
  EXPECT_EQ(out, marker);

  const RECT flat{5, 0, 5, 100};  // no width
  const RECT r{5, 50, 6, 100};
  // The flat base has width 0, so the x pair is zeroed while y still gives 50 / 100 and 100 / 100.
  FractionOfRect(&out, &flat, &r);
  EXPECT_EQ(out, (RectFraction{0, 0, F(0.5), F(1)}));
}

TEST(RectMath, MapFractionPlacesEdgesFromTheLeftAndTop) {
  const RECT r{10, 20, 210, 120};
  const RectFraction fraction{F(0.25), F(0.75), F(0.5), F(1)};
  RECT out{};
  MapFraction(&out, &r, &fraction);
  EXPECT_EQ(out, (RECT{60, 70, 160, 120}));
}

TEST(RectMath, GrowRectToPointMovesOneEdgePerAxis) {
  struct Case {
    RECT in;
    std::int32_t x;
    std::int32_t y;
    RECT out;
  };
  // In the inverted row, 15 is below left 20, so left moves, and the else skips right even though
  // 15 lies past right 10.
  const Case cases[] = {
      {{10, 10, 20, 20}, 5, 15, {5, 10, 20, 20}},
      {{10, 10, 20, 20}, 25, 15, {10, 10, 25, 20}},
      {{10, 10, 20, 20}, 15, 5, {10, 5, 20, 20}},
      {{10, 10, 20, 20}, 15, 25, {10, 10, 20, 25}},
      {{10, 10, 20, 20}, 15, 15, {10, 10, 20, 20}},
      {{10, 10, 20, 20}, 5, 25, {5, 10, 20, 25}},
      // Inverted: the left edge is tried first.
      {{20, 20, 10, 10}, 15, 15, {15, 15, 10, 10}},
  };
  for (const Case& c : cases) {
    RECT rect = c.in;
    GrowRectToPoint(&rect, c.x, c.y);
    EXPECT_EQ(rect, c.out) << c.in << " to " << c.x << ", " << c.y;
  }
}

TEST(RectMath, VisualTracksBoundsUniteTheNonEmptyRects) {
  const RECT video{0, 0, 320, 240};
  const RECT text{0, 240, 320, 280};
  const RECT sprite{400, 10, 400, 90};  // empty
  const RECT mpeg{-20, 5, 10, 15};
  struct Case {
    VisualMediaRects media;
    RECT bounds;
  };
  // The fifth row shows that an empty rectangle alone yields all zeros. In the last row, mpeg
  // extends the left edge to -20 while video's top of 0 stays the top.
  const Case cases[] = {
      {{}, {0, 0, 0, 0}},
      {{&video, nullptr, nullptr, nullptr}, video},
      {{&video, &text, nullptr, nullptr}, {0, 0, 320, 280}},
      {{&video, nullptr, nullptr, &sprite}, video},
      {{nullptr, nullptr, nullptr, &sprite}, {0, 0, 0, 0}},
      {{&video, &text, &mpeg, &sprite}, {-20, 0, 320, 280}},
  };
  for (const Case& c : cases) {
    // Seeding with 9s makes any call that leaves out untouched fail every row.
    RECT out{9, 9, 9, 9};
    GetVisualTracksBounds(c.media, &out);
    EXPECT_EQ(out, c.bounds);
  }
}

}  // namespace
}  // namespace movielib::core
