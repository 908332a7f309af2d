// The rectangle helpers, as one table per helper.
#include <gtest/gtest.h>

#include "gfx/rect.h"

namespace {

// Compares field by field, unlike rectEqual, so an empty result must match exactly, such as the
// all-zero rectangle left by a failed intersection.
bool Same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each pair is checked in both orders, since rectEqual must give the same answer either way round.
TEST(RectHelpers, EqualTreatsAllEmptyRectanglesAlike) {
  struct Case {
    Rect a, b;
    int equal;
  } cases[] = {
      {{5, 5, 5, 9}, {0, 0, 0, 0}, 1},
      {{10, 10, 0, 0}, {3, 3, 3, 3}, 1},
      {{0, 0, 10, 10}, {0, 0, 10, 11}, 0},
      {{0, 0, 10, 10}, {0, 0, 10, 10}, 1},
      {{0, 0, 10, 10}, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rectEqual(&c.a, &c.b), c.equal);
    EXPECT_EQ(rectEqual(&c.b, &c.a), c.equal);
  }
}

// Intersection and union each start from their own copy of a; the cover column shows an empty or
// inverted operand leaving the other rectangle as it is.
TEST(RectHelpers, IntersectAndUnion) {
  struct Case {
    Rect a, b;
    int overlaps;
    Rect overlap, cover;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, 1, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, 0, {0, 0, 0, 0}, {0, 0, 20, 10}},  // touching edges only
      {{0, 0, 10, 10}, {8, 8, 4, 4}, 0, {0, 0, 0, 0}, {0, 0, 10, 10}},     // inverted other adds nothing
      {{8, 8, 4, 4}, {1, 2, 3, 4}, 0, {0, 0, 0, 0}, {1, 2, 3, 4}},         // empty rect takes the other
      {{8, 8, 4, 4}, {5, 5, 5, 5}, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},         // both empty: all zero
      {{-20, -20, -10, -10}, {-15, -30, 0, -12}, 1, {-15, -20, -10, -12}, {-20, -30, 0, -10}},
  };
  for (const Case& c : cases) {
    Rect overlap = c.a;
    EXPECT_EQ(rectIntersect(&overlap, &c.b), c.overlaps);
    EXPECT_TRUE(Same(overlap, c.overlap));
    Rect cover = c.a;
    rectUnion(&cover, &c.b);
    EXPECT_TRUE(Same(cover, c.cover));
  }
}

// Right and bottom edges lie outside the rectangle, and an inverted rectangle is empty, so it
// holds no point at all.
TEST(RectHelpers, ContainsPointExcludesRightAndBottom) {
  const Rect rect{0, 0, 10, 10};
  EXPECT_EQ(rectContainsPoint(&rect, Point{0, 0}), 1);
  EXPECT_EQ(rectContainsPoint(&rect, Point{9, 9}), 1);
  EXPECT_EQ(rectContainsPoint(&rect, Point{10, 5}), 0);
  EXPECT_EQ(rectContainsPoint(&rect, Point{5, 10}), 0);
  EXPECT_EQ(rectContainsPoint(&rect, Point{-1, 5}), 0);
  EXPECT_EQ(rectIsEmpty(&rect), 0);
  const Rect inverted{10, 10, 0, 0};
  EXPECT_EQ(rectIsEmpty(&inverted), 1);
  EXPECT_EQ(rectContainsPoint(&inverted, Point{5, 5}), 0);
}

// The second case starts near both ends of the range: right 32700 + 100 clamps to 32767 and top
// -32000 - 1000 clamps to -32768. The other edges move normally, so the rectangle shrinks.
TEST(RectHelpers, OffsetStopsAtTheEndsOfTheRange) {
  Rect rect{0, 0, 10, 10};
  rectOffset(&rect, -5, 7);
  EXPECT_TRUE(Same(rect, Rect{-5, 7, 5, 17}));
  rect = Rect{32000, -32000, 32700, -31000};
  rectOffset(&rect, 100, -1000);
  EXPECT_TRUE(Same(rect, Rect{32100, -32768, 32767, -32000}));
}

}  // namespace
