// Region algebra: one table of cases, each run with the operand as a list
// of rectangles and as a region, plus a pixel-by-pixel check of random
// shapes.
#include <random>

#include "gfx/region/region_test_support.h"

namespace {

using vorlak::test_support::Describe;
using vorlak::test_support::SameRects;

// Selects which pair of calls a case runs: the list form or the region form of one operation.
enum class Op { kUnion, kDiff, kIntersect };

// One row of the table, run by both table tests. The expected rectangles are in stored order: by
// top, then left, with areas cut into horizontal bands and a rectangle directly below another of
// the same width joined to it.
struct AlgebraCase {
  const char* name;
  std::vector<Rect> start;
  std::vector<Rect> operand;
  Op op;
  std::vector<Rect> expected;  // in the region's order
};

// Thin upright strips, some taller than others: a union across them
// splits every strip.
std::vector<Rect> Comb(int strips) {
  std::vector<Rect> rects;
  // Strip i spans x from 2i to 2i+1, so strips are one unit wide with one-unit gaps, and every
  // strip spans y 0 to 100.
  for (int i = 0; i < strips; ++i) {
    rects.push_back(Rect{static_cast<std::int16_t>(2 * i), 0, static_cast<std::int16_t>(2 * i + 1), 100});
  }
  return rects;
}

// The expected result of crossing Comb(strips) with a bar over y 40..60. Each strip is cut into a
// piece above the bar and a piece below, and the bar is one rectangle from x 0 to 2*strips. For 80
// strips that is 161 rectangles, many capacity steps of 16.
std::vector<Rect> CombCrossed(int strips) {
  std::vector<Rect> rects;
  for (int i = 0; i < strips; ++i) {
    rects.push_back(Rect{static_cast<std::int16_t>(2 * i), 0, static_cast<std::int16_t>(2 * i + 1), 40});
  }
  rects.push_back(Rect{0, 40, static_cast<std::int16_t>(2 * strips), 60});
  for (int i = 0; i < strips; ++i) {
    rects.push_back(Rect{static_cast<std::int16_t>(2 * i), 60, static_cast<std::int16_t>(2 * i + 1), 100});
  }
  return rects;
}

const std::vector<AlgebraCase>& Cases() {
  // A static built once, so both table tests walk the same rows. The rows cover joining, empty and
  // inverted entries, overlapping list entries, covered and covering operands, and empty start
  // regions for each operation.
  static const std::vector<AlgebraCase> cases = {
      {"stacked rectangles join", {{0, 0, 10, 10}}, {{0, 10, 10, 20}}, Op::kUnion, {{0, 0, 10, 20}}},
      {"side by side rectangles join", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, Op::kUnion, {{0, 0, 20, 10}}},
      {"overlap",
       {{0, 0, 10, 10}},
       {{5, 5, 15, 15}},
       Op::kUnion,
       {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {"union with a covered rectangle", {{0, 0, 10, 10}}, {{2, 2, 4, 4}}, Op::kUnion, {{0, 0, 10, 10}}},
      {"union with a covering rectangle", {{2, 2, 4, 4}}, {{0, 0, 10, 10}}, Op::kUnion, {{0, 0, 10, 10}}},
      {"union into an empty region", {}, {{1, 2, 3, 4}}, Op::kUnion, {{1, 2, 3, 4}}},
      {"union of rectangles apart", {{0, 0, 2, 2}}, {{5, 0, 7, 2}}, Op::kUnion, {{0, 0, 2, 2}, {5, 0, 7, 2}}},
      {"union with empty and inverted rectangles", {{0, 0, 10, 10}}, {{5, 5, 5, 9}, {9, 9, 1, 1}}, Op::kUnion, {{0, 0, 10, 10}}},
      {"union with overlapping list",
       {},
       {{0, 0, 6, 10}, {4, 0, 10, 10}, {4, 0, 10, 10}},
       Op::kUnion,
       {{0, 0, 10, 10}}},
      {"union across many strips completes", Comb(80), {{0, 40, 160, 60}}, Op::kUnion, CombCrossed(80)},
      {"hole",
       {{0, 0, 10, 10}},
       {{2, 2, 8, 8}},
       Op::kDiff,
       {{0, 0, 10, 2}, {0, 2, 2, 8}, {8, 2, 10, 8}, {0, 8, 10, 10}}},
      {"difference rejoins the strip left beside it",
       {{0, 0, 10, 10}, {0, 10, 20, 20}},
       {{10, 10, 20, 20}},
       Op::kDiff,
       {{0, 0, 10, 20}}},
      {"difference with a covering rectangle", {{2, 2, 4, 4}}, {{0, 0, 10, 10}}, Op::kDiff, {}},
      {"difference with a rectangle touching an edge", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, Op::kDiff, {{0, 0, 10, 10}}},
      {"difference cutting a side", {{0, 0, 10, 10}}, {{5, -5, 15, 15}}, Op::kDiff, {{0, 0, 5, 10}}},
      {"difference from an empty region", {}, {{0, 0, 10, 10}}, Op::kDiff, {}},
      {"difference with an overlapping list",
       {{0, 0, 10, 10}},
       {{0, 0, 6, 4}, {4, 0, 10, 4}},
       Op::kDiff,
       {{0, 4, 10, 10}}},
      {"intersection", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, Op::kIntersect, {{5, 5, 10, 10}}},
      {"intersection of touching rectangles is empty", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, Op::kIntersect, {}},
      {"intersection with a covered rectangle", {{0, 0, 10, 10}}, {{2, 3, 4, 5}}, Op::kIntersect, {{2, 3, 4, 5}}},
      {"intersection of an empty region", {}, {{0, 0, 10, 10}}, Op::kIntersect, {}},
      // A short rectangle above the first list entry must not hide the tall
      // one beside it from the next entry.
      {"intersection keeps area below a rectangle lying above an entry",
       {{0, 0, 10, 100}, {20, 2, 30, 5}},
       {{0, 10, 40, 20}, {0, 30, 40, 40}},
       Op::kIntersect,
       {{0, 10, 10, 20}, {0, 30, 10, 40}}},
      {"intersection with an unsorted list",
       {{0, 0, 10, 100}},
       {{0, 50, 40, 60}, {0, 0, 40, 10}},
       Op::kIntersect,
       {{0, 0, 10, 10}, {0, 50, 10, 60}}},
      {"intersection with overlapping list rectangles stays disjoint",
       {{0, 0, 10, 10}},
       {{0, 0, 6, 10}, {4, 0, 10, 10}},
       Op::kIntersect,
       {{0, 0, 10, 10}}},
  };
  return cases;
}

// The fixture's RegionWith, RectsOf and HeaderOf are used by every test below.
class RegionAlgebra : public vorlak::test_support::RegionTest {};

// Each case runs with its operand as a pointer-and-count list. Every call must return 0 and leave
// exactly the expected rectangles.
TEST_F(RegionAlgebra, TableWithListOperands) {
  for (const AlgebraCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const GfxRegion region = RegionWith(c.start);
    // The list calls take a 16-bit count.
    const auto count = static_cast<std::uint16_t>(c.operand.size());
    const RgnErr result = c.op == Op::kUnion  ? rgnUnionRects(region, count, c.operand.data())
                          : c.op == Op::kDiff ? rgnDiffRects(region, count, c.operand.data())
                                              : rgnIntersectRects(region, count, c.operand.data());
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(SameRects(RectsOf(region), c.expected)) << Describe(RectsOf(region));
    rgnDispose(region);
  }
}

// The same table, with the operand first turned into a region, so the region calls must agree with
// the list calls row for row. The operand region is disposed before the target.
TEST_F(RegionAlgebra, TableWithRegionOperands) {
  for (const AlgebraCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const GfxRegion region = RegionWith(c.start);
    const GfxRegion other = RegionWith(c.operand);
    const RgnErr result = c.op == Op::kUnion  ? rgnUnionRgn(region, other)
                          : c.op == Op::kDiff ? rgnDiffRgn(region, other)
                                              : rgnIntersectRgn(region, other);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(SameRects(RectsOf(region), c.expected)) << Describe(RectsOf(region));
    rgnDispose(other);
    rgnDispose(region);
  }
}

// Random shapes on a small grid, each operation checked pixel by pixel and
// the result checked for order, disjointness and joining.
TEST_F(RegionAlgebra, RandomShapesAgreeWithPixels) {
  // A fixed seed makes a failing round repeatable. Corners are drawn in any order, so empty and
  // inverted rectangles come up too.
  std::mt19937 random(777);
  std::uniform_int_distribution<int> coordinate(-2, 18);
  auto randomRects = [&] {
    // random() % 6 gives 0 to 5 rectangles, so empty lists are also tried.
    std::vector<Rect> rects(random() % 6);
    for (Rect& r : rects) {
      r = Rect{static_cast<std::int16_t>(coordinate(random)), static_cast<std::int16_t>(coordinate(random)),
               static_cast<std::int16_t>(coordinate(random)), static_cast<std::int16_t>(coordinate(random))};
    }
    return rects;
  };
  // Reference coverage: a pixel is in a list when any of its rectangles holds it.
  // rectContainsPoint rejects empty rectangles, so they cover nothing.
  auto covers = [](const std::vector<Rect>& rects, Point p) {
    for (const Rect& r : rects) {
      if (rectContainsPoint(&r, p)) return true;
    }
    return false;
  };
  for (int round = 0; round < 200; ++round) {
    const std::vector<Rect> start = randomRects();
    const std::vector<Rect> operand = randomRects();
    for (Op op : {Op::kUnion, Op::kDiff, Op::kIntersect}) {
      const GfxRegion region = RegionWith(start);
      const auto count = static_cast<std::uint16_t>(operand.size());
      ASSERT_EQ(op == Op::kUnion  ? rgnUnionRects(region, count, operand.data())
                : op == Op::kDiff ? rgnDiffRects(region, count, operand.data())
                                  : rgnIntersectRects(region, count, operand.data()),
                0);
      const std::vector<Rect> rects = RectsOf(region);
      // The grid -3..19 reaches one step beyond every drawn coordinate (-2..18), so both sides of
      // every edge are probed.
      for (std::int16_t y = -3; y < 20; ++y) {
        for (std::int16_t x = -3; x < 20; ++x) {
          const Point p{x, y};
          const bool inA = covers(start, p), inB = covers(operand, p);
          // Expected membership comes from plain set logic on the two lists: A or B, A and not B,
          // or A and B.
          const bool want = op == Op::kUnion ? inA || inB : op == Op::kDiff ? inA && !inB : inA && inB;
          ASSERT_EQ(rgnContainsPoint(region, p), want ? 1 : 0) << "round " << round << " at " << x << "," << y;
        }
      }
      // Beyond the pixel check, the stored list must keep the region's rules. There is no empty
      // rectangle and no two overlap. The order is strictly by top, then left. No rectangle sits
      // directly below another with the same left and right, since those should have been joined.
      for (std::size_t i = 0; i < rects.size(); ++i) {
        ASSERT_EQ(rectIsEmpty(&rects[i]), 0);
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
          Rect overlap = rects[i];
          ASSERT_EQ(rectIntersect(&overlap, &rects[j]), 0) << Describe(rects);
          ASSERT_TRUE(rects[i].top < rects[j].top || (rects[i].top == rects[j].top && rects[i].left < rects[j].left));
          ASSERT_FALSE(rects[j].top == rects[i].bottom && rects[j].left == rects[i].left &&
                       rects[j].right == rects[i].right)
              << "not joined: " << Describe(rects);
        }
      }
      // The header's stored bounds must equal the union of the rectangles. The all-zero start is
      // empty, so rectUnion replaces it with the first rectangle; an empty region's bounds stay
      // all zeros.
      Rect bounds{0, 0, 0, 0};
      for (const Rect& r : rects) rectUnion(&bounds, &r);
      const Rect stored = HeaderOf(region).bounds;
      ASSERT_TRUE(stored.left == bounds.left && stored.top == bounds.top && stored.right == bounds.right &&
                  stored.bottom == bounds.bottom);
      rgnDispose(region);
    }
  }
}

}  // namespace
