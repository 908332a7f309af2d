// Region algebra: one table of cases run through the Region class and
// through the Win32 calls, plus a pixel-by-pixel check on random shapes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gdi/region.h"
#include "gdi/region_handles.h"
#include "win/gdi.h"

namespace {

using platform::gdi::Region;

// The four binary operations; Apply runs each through Region and ModeOf maps each to its
// CombineRgn mode.
enum class Op { kUnion, kIntersect, kSubtract, kXor };

// One case: the union of rectangles a, the union of rectangles b, the operation, and the exact
// rectangles expected.
struct AlgebraCase {
  const char* name;
  std::vector<RECT> a;
  std::vector<RECT> b;
  Op op;
  std::vector<RECT> expected;  // in banded order
};

// The order must match too, so this checks the banded layout and not just the area.
bool SameRects(std::span<const RECT> got, const std::vector<RECT>& want) {
  if (got.size() != want.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (got[i].left != want[i].left || got[i].top != want[i].top || got[i].right != want[i].right ||
        got[i].bottom != want[i].bottom) {
      return false;
    }
  }
  return true;
}

std::string Describe(std::span<const RECT> rects) {
  std::string text;
  for (const RECT& r : rects) {
    text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
            std::to_string(r.bottom) + ") ";
  }
  // "(none)" makes an empty result visible in the failure message.
  return text.empty() ? "(none)" : text;
}

// Unions each rectangle into an empty region; an inverted or zero-size rectangle adds nothing, and
// overlapping ones merge.
Region RegionOf(const std::vector<RECT>& rects) {
  Region region;
  for (const RECT& r : rects) region |= Region(r);
  return region;
}

Region Apply(Op op, const Region& a, const Region& b) {
  switch (op) {
    case Op::kUnion: return Region::Union(a, b);
    case Op::kIntersect: return Region::Intersect(a, b);
    case Op::kSubtract: return Region::Subtract(a, b);
    case Op::kXor: return Region::Xor(a, b);
  }
  // Only reached for a value outside the four enumerators.
  return {};
}

int ModeOf(Op op) {
  switch (op) {
    case Op::kUnion: return RGN_OR;
    case Op::kIntersect: return RGN_AND;
    case Op::kSubtract: return RGN_DIFF;
    case Op::kXor: return RGN_XOR;
  }
  // 0 lies outside the CombineRgn mode range, so such a mode would be refused.
  return 0;
}

// A region handle that is deleted when the test leaves.
class OwnedRgn {
 public:
  // Takes over the handle; the destructor deletes it when the scope ends.
  explicit OwnedRgn(HRGN handle) : handle_(handle) {}
  ~OwnedRgn() { platform::gdi::DeleteRegionObject(handle_); }
  // Copies are deleted so two owners never delete the same handle.
  OwnedRgn(const OwnedRgn&) = delete;
  OwnedRgn& operator=(const OwnedRgn&) = delete;
  HRGN get() const { return handle_; }

 private:
  HRGN handle_;
};

// Builds the same area as RegionOf but through the Win32 calls; each piece's handle is freed at
// the end of its iteration, and the caller owns the returned one.
HRGN HandleOf(const std::vector<RECT>& rects) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rects) {
    OwnedRgn piece(CreateRectRgnIndirect(&r));
    CombineRgn(region, region, piece.get(), RGN_OR);
  }
  return region;
}

std::vector<RECT> RectsOf(HRGN region) {
  // The size query first; 0 means the handle failed.
  const DWORD size = GetRegionData(region, 0, nullptr);
  std::vector<char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  // The filling call must return the queried size, otherwise an empty list is returned.
  if (size == 0 || GetRegionData(region, size, data) != size) return {};
  std::vector<RECT> rects(data->rdh.nCount);
  // The nCount rectangles follow the header in the buffer.
  if (!rects.empty()) std::memcpy(rects.data(), buffer.data() + sizeof(RGNDATAHEADER), rects.size() * sizeof(RECT));
  return rects;
}

const std::vector<AlgebraCase>& Cases() {
  // For "overlap makes three bands": y 0..5 holds only a (x 0..10), y 5..10 holds both, merged to
  // x 0..15, and y 10..15 holds only b (x 5..15). "shorter neighbour" splits a's band at y 5
  // because the spans differ above and below.
  static const std::vector<AlgebraCase> cases = {
      {"side by side touching join", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, Op::kUnion, {{0, 0, 20, 10}}},
      {"stacked touching join", {{0, 0, 10, 10}}, {{0, 10, 10, 20}}, Op::kUnion, {{0, 0, 10, 20}}},
      {"overlap makes three bands",
       {{0, 0, 10, 10}},
       {{5, 5, 15, 15}},
       Op::kUnion,
       {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {"shorter neighbour splits the band",
       {{0, 0, 10, 10}},
       {{20, 0, 30, 5}},
       Op::kUnion,
       {{0, 0, 10, 5}, {20, 0, 30, 5}, {0, 5, 10, 10}}},
      {"filling the gap leaves one rectangle",
       {{0, 0, 10, 10}, {20, 0, 30, 10}},
       {{10, 0, 20, 10}},
       Op::kUnion,
       {{0, 0, 30, 10}}},
      {"union with nothing", {{-5, -5, 5, 5}}, {}, Op::kUnion, {{-5, -5, 5, 5}}},
      {"overlap intersects", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, Op::kIntersect, {{5, 5, 10, 10}}},
      {"edges that only touch share nothing", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, Op::kIntersect, {}},
      {"intersect with nothing", {{0, 0, 10, 10}}, {}, Op::kIntersect, {}},
      {"intersect cuts each band",
       {{0, 0, 4, 10}, {6, 0, 10, 10}},
       {{2, 2, 8, 8}},
       Op::kIntersect,
       {{2, 2, 4, 8}, {6, 2, 8, 8}}},
      {"hole leaves four rectangles",
       {{0, 0, 10, 10}},
       {{2, 2, 8, 8}},
       Op::kSubtract,
       {{0, 0, 10, 2}, {0, 2, 2, 8}, {8, 2, 10, 8}, {0, 8, 10, 10}}},
      {"subtract itself", {{0, 0, 10, 10}, {20, 20, 30, 30}}, {{0, 0, 10, 10}, {20, 20, 30, 30}}, Op::kSubtract, {}},
      {"subtract nothing", {{0, 0, 10, 10}}, {}, Op::kSubtract, {{0, 0, 10, 10}}},
      {"subtract a covering rectangle", {{2, 2, 4, 4}}, {{0, 0, 10, 10}}, Op::kSubtract, {}},
      {"xor of overlap",
       {{0, 0, 10, 10}},
       {{5, 5, 15, 15}},
       Op::kXor,
       {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
      {"xor with itself", {{0, 0, 10, 10}}, {{0, 0, 10, 10}}, Op::kXor, {}},
      {"xor of touching pieces joins them", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, Op::kXor, {{0, 0, 20, 10}}},
  };
  return cases;
}

TEST(RegionAlgebra, TableThroughRegionClass) {
  for (const AlgebraCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Region result = Apply(c.op, RegionOf(c.a), RegionOf(c.b));
    EXPECT_TRUE(SameRects(result.Rects(), c.expected)) << Describe(result.Rects());
    // Equality with a region built from the expected rectangles shows operator== agrees with the
    // rectangle list.
    EXPECT_EQ(result, RegionOf(c.expected));
  }
}

TEST(RegionAlgebra, TableThroughCombineRgn) {
  for (const AlgebraCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    OwnedRgn a(HandleOf(c.a));
    OwnedRgn b(HandleOf(c.b));
    OwnedRgn result(CreateRectRgn(0, 0, 0, 0));
    const int complexity = CombineRgn(result.get(), a.get(), b.get(), ModeOf(c.op));
    // The complexity follows from the rectangle count: none gives NULLREGION, one gives
    // SIMPLEREGION, more give COMPLEXREGION.
    const int expectedComplexity =
        c.expected.empty() ? NULLREGION : (c.expected.size() == 1 ? SIMPLEREGION : COMPLEXREGION);
    EXPECT_EQ(complexity, expectedComplexity);
    const std::vector<RECT> rects = RectsOf(result.get());
    EXPECT_TRUE(SameRects(rects, c.expected)) << Describe(rects);
    // The destination may also be one of the sources.
    EXPECT_EQ(CombineRgn(a.get(), a.get(), b.get(), ModeOf(c.op)), expectedComplexity);
    EXPECT_TRUE(EqualRgn(a.get(), result.get()));
  }
}

// Random shapes on a small grid, checked pixel by pixel against the
// operation applied to each pixel's membership, and for banded form.
TEST(RegionAlgebra, RandomShapesAgreeWithPixels) {
  // A fixed seed makes any failing round repeatable.
  std::mt19937 random(12345);
  // Corners are drawn independently, so some rectangles come out inverted or zero-size and add
  // nothing.
  std::uniform_int_distribution<LONG> coordinate(-2, 18);
  auto randomRegion = [&] {
    std::vector<RECT> rects;
    // From 0 to 5 rectangles; 0 gives an empty region.
    const int count = static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) rects.push_back({coordinate(random), coordinate(random), coordinate(random), coordinate(random)});
    return RegionOf(rects);
  };
  for (int round = 0; round < 300; ++round) {
    const Region a = randomRegion();
    const Region b = randomRegion();
    for (Op op : {Op::kUnion, Op::kIntersect, Op::kSubtract, Op::kXor}) {
      const Region result = Apply(op, a, b);
      // The sampled grid reaches one pixel past the coordinate range on each side.
      for (LONG y = -3; y < 20; ++y) {
        for (LONG x = -3; x < 20; ++x) {
          const bool inA = a.Contains(x, y), inB = b.Contains(x, y);
          const bool want = op == Op::kUnion       ? inA || inB
                            : op == Op::kIntersect ? inA && inB
                            : op == Op::kSubtract  ? inA && !inB
                                                   : inA != inB;
          ASSERT_EQ(result.Contains(x, y), want) << "round " << round << " at " << x << "," << y;
        }
      }
      // Banded form: bands do not overlap, spans in a band do not touch,
      // and touching bands differ in their spans.
      const auto rects = result.Rects();
      for (std::size_t i = 0; i < rects.size(); ++i) {
        ASSERT_LT(rects[i].left, rects[i].right);
        ASSERT_LT(rects[i].top, rects[i].bottom);
        if (i == 0) continue;
        const RECT& p = rects[i - 1];
        // The same top means the same band: the bottoms must match, and a gap must separate the
        // spans, since touching spans would have been merged.
        if (p.top == rects[i].top) {
          ASSERT_EQ(p.bottom, rects[i].bottom);
          ASSERT_LT(p.right, rects[i].left);
        } else {
          // A new band starts at or below the previous band's bottom.
          ASSERT_LE(p.bottom, rects[i].top);
        }
      }
      // Equal areas built another way compare equal.
      if (op == Op::kXor) {
        // Xor rebuilt as (a - b) ∪ (b - a) must compare equal, though it is built another way.
        ASSERT_EQ(result, Region::Union(Region::Subtract(a, b), Region::Subtract(b, a)));
      }
    }
  }
}

TEST(RegionShape, EmptyAndInvertedRectanglesCoverNothing) {
  EXPECT_TRUE(Region(RECT{5, 5, 5, 9}).IsEmpty());
  EXPECT_TRUE(Region(RECT{10, 10, 0, 0}).IsEmpty());
  const RECT bounds = Region().Bounds();
  // The OR of the four edges is 0 only when every edge is 0.
  EXPECT_EQ(bounds.left | bounds.top | bounds.right | bounds.bottom, 0);
}

TEST(RegionShape, ContainsExcludesRightAndBottomEdges) {
  const Region region = RegionOf({{0, 0, 10, 10}, {20, 0, 30, 5}});
  EXPECT_TRUE(region.Contains(0, 0));
  EXPECT_TRUE(region.Contains(9, 9));
  // (10, 5) lies on the first rectangle's excluded right edge.
  EXPECT_FALSE(region.Contains(10, 5));
  EXPECT_FALSE(region.Contains(5, 10));
  EXPECT_TRUE(region.Contains(25, 4));
  // The second rectangle's rows end at 5, so row 5 is out.
  EXPECT_FALSE(region.Contains(25, 5));
  EXPECT_TRUE(region.Intersects(RECT{9, 9, 100, 100}));
  // This rectangle starts at the first rectangle's right edge and ends before the second begins,
  // covering only the gap.
  EXPECT_FALSE(region.Intersects(RECT{10, 5, 20, 100}));
  // A zero-size rectangle meets nothing.
  EXPECT_FALSE(region.Intersects(RECT{5, 5, 5, 5}));
}

TEST(RegionShape, OffsetRefusesToWrapAround) {
  Region region(RECT{0, 0, 10, 10});
  EXPECT_TRUE(region.Offset(-5, 7));
  EXPECT_EQ(region, Region(RECT{-5, 7, 5, 17}));
  // The right edge 5 plus 0x7FFFFFFB gives 0x80000000, one past the largest 32-bit LONG, so the
  // offset is refused and the region is unchanged.
  EXPECT_FALSE(region.Offset(0x7FFFFFFB, 0));
  EXPECT_EQ(region, Region(RECT{-5, 7, 5, 17}));
}

}  // namespace
