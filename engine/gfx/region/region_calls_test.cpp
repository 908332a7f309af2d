// The region calls: block sizes, same-handle cases, bad handles, memory
// failures and the Win32 region they make.
#include <cstring>

#include "gfx/region/region_test_support.h"

namespace {

using vorlak::mem::test_hooks::SetAllocationBudget;
using vorlak::test_support::Describe;
using vorlak::test_support::SameRects;

// The block size of a region with room for 16 rectangles, as these tests expect it: a 16-byte
// header plus 8 bytes for each Rect of four int16 values, 16 + 128 = 144 bytes.
constexpr std::int32_t kSmallBlock = 16 + 8 * 16;

class RegionCalls : public vorlak::test_support::RegionTest {};

TEST_F(RegionCalls, NewRegionIsEmptyWithRoomForSixteen) {
  const GfxRegion region = rgnNew();
  ASSERT_NE(region, 0);
  // A new region already has room for 16 rectangles, so the first unions need no growth.
  EXPECT_EQ(memGetHandleSize(region), kSmallBlock);
  const auto header = HeaderOf(region);
  // The tag is compared as four raw bytes, not as a C string, since it has no terminator.
  EXPECT_EQ(std::memcmp(&header.tag, "RGN ", 4), 0);
  EXPECT_EQ(header.capacity, 16);
  EXPECT_EQ(header.count, 0);
  EXPECT_EQ(rgnIsEmpty(region), 1);
  EXPECT_EQ(rgnDispose(region), 0);
}

TEST_F(RegionCalls, BlockGrowsBySixteenAndShrinksWhenEmptied) {
  const GfxRegion region = rgnNew();
  // The rectangles sit 3 apart (x 0..1, 3..4, 6..7 and so on), so none touch and none are joined;
  // that keeps all 17, one more than the first block holds.
  for (std::int16_t i = 0; i < 17; ++i) {
    const Rect rect{static_cast<std::int16_t>(3 * i), 0, static_cast<std::int16_t>(3 * i + 1), 1};
    ASSERT_EQ(rgnUnionRect(region, &rect), 0);
  }
  EXPECT_EQ(HeaderOf(region).count, 17);
  // The 17th rectangle grows the block by 16 places, to 16 + 8 * 32 = 272 bytes.
  EXPECT_EQ(memGetHandleSize(region), 16 + 8 * 32);
  EXPECT_EQ(rgnSetEmpty(region), 0);
  // Emptying the region gives back the grown block and zeroes its bounds.
  EXPECT_EQ(memGetHandleSize(region), kSmallBlock);
  const auto header = HeaderOf(region);
  EXPECT_EQ(header.count, 0);
  EXPECT_EQ(header.bounds.left | header.bounds.top | header.bounds.right | header.bounds.bottom, 0);
}

TEST_F(RegionCalls, SetRectKeepsEvenAnEmptyRectangle) {
  const GfxRegion region = rgnNew();
  // Left and top past right and bottom: a rectangle that covers no point.
  const Rect inverted{10, 10, 0, 0};
  EXPECT_EQ(rgnSetRect(region, &inverted), 0);
  // The stored rectangle counts, so the region is not reported empty even though no point lies in
  // it.
  EXPECT_EQ(rgnIsEmpty(region), 0);
  EXPECT_EQ(rgnContainsPoint(region, Point{5, 5}), 0);
  // Any later operation drops it.
  const Rect nothing{0, 0, 0, 0};
  const Rect rect{0, 0, 2, 2};
  // A union with an empty rectangle is expected to keep the stored one; only the union with a real
  // rectangle replaces it.
  EXPECT_EQ(rgnUnionRect(region, &nothing), 0);
  EXPECT_EQ(rgnIsEmpty(region), 0);
  EXPECT_EQ(rgnUnionRect(region, &rect), 0);
  EXPECT_TRUE(SameRects(RectsOf(region), {rect})) << Describe(RectsOf(region));
}

TEST_F(RegionCalls, SameHandleTwice) {
  const GfxRegion region = RegionWith({{0, 0, 10, 10}, {20, 0, 30, 10}});
  const std::vector<Rect> before = RectsOf(region);
  // Each call gets the same handle as both operands; union, intersection and copy must leave the
  // two rectangles as they were.
  EXPECT_EQ(rgnUnionRgn(region, region), 0);
  EXPECT_EQ(rgnIntersectRgn(region, region), 0);
  EXPECT_EQ(rgnCopy(region, region), 0);
  EXPECT_TRUE(SameRects(RectsOf(region), before));
  // A difference with itself empties the region, zeroes its bounds and shrinks the block back to
  // the small size.
  EXPECT_EQ(rgnDiffRgn(region, region), 0);
  EXPECT_EQ(rgnIsEmpty(region), 1);
  const auto header = HeaderOf(region);
  EXPECT_EQ(header.bounds.left | header.bounds.top | header.bounds.right | header.bounds.bottom, 0);
  EXPECT_EQ(memGetHandleSize(region), kSmallBlock);
}

TEST_F(RegionCalls, EmptyOperands) {
  const GfxRegion region = RegionWith({{0, 0, 10, 10}});
  const GfxRegion empty = rgnNew();
  // Zero width, so this rectangle covers nothing.
  const Rect nothing{4, 4, 4, 8};
  EXPECT_EQ(rgnDiffRect(region, &nothing), 0);
  EXPECT_EQ(rgnUnionRgn(region, empty), 0);
  EXPECT_TRUE(SameRects(RectsOf(region), {{0, 0, 10, 10}}));
  // An intersection with an empty rectangle removes everything.
  EXPECT_EQ(rgnIntersectRect(region, &nothing), 0);
  EXPECT_EQ(rgnIsEmpty(region), 1);
  // A count of 3 with a null array is accepted and adds nothing.
  EXPECT_EQ(rgnUnionRects(region, 3, nullptr), 0);
  EXPECT_EQ(rgnIsEmpty(region), 1);
}

TEST_F(RegionCalls, CopyTakesTheSourcesWholeBlock) {
  // Sources of 20 and of 2 rectangles, into destinations whose blocks are
  // smaller, the same size and larger.
  auto strips = [](std::int16_t count, std::int16_t top) {
    // Each strip is one pixel wide with a gap of one, so no two can be joined; strips with top 1
    // differ from those with top 0.
    std::vector<Rect> rects;
    for (std::int16_t i = 0; i < count; ++i) {
      rects.push_back({static_cast<std::int16_t>(2 * i), top, static_cast<std::int16_t>(2 * i + 1), 5});
    }
    return rects;
  };
  struct Case {
    const char* name;
    std::vector<Rect> source;
    std::vector<Rect> destination;
  };
  // 20 or 18 rectangles need a 32-place block (272 bytes), while 1 or 2 fit the 144-byte block,
  // which gives the three size relations.
  const Case cases[] = {
      {"into a smaller block", strips(20, 0), {{0, 0, 1, 1}}},
      {"into a block of the same size", strips(20, 0), strips(18, 1)},
      {"into a same-size block of a single rectangle", {{3, 4, 5, 6}}, {{0, 0, 1, 1}}},
      {"into a larger block", strips(2, 0), strips(20, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GfxRegion source = RegionWith(c.source);
    const GfxRegion destination = RegionWith(c.destination);
    EXPECT_EQ(rgnCopy(destination, source), 0);
    // The destination's block is resized to the source's and copied byte for byte, header
    // included, so its capacity follows the source's.
    EXPECT_EQ(memGetHandleSize(destination), memGetHandleSize(source));
    EXPECT_EQ(std::memcmp(memGetPointer(destination), memGetPointer(source), memGetHandleSize(source)), 0);
    EXPECT_TRUE(SameRects(RectsOf(destination), c.source)) << Describe(RectsOf(destination));
    rgnDispose(destination);
    rgnDispose(source);
  }
}

TEST_F(RegionCalls, BoundsCoverTheAreaOnly) {
  struct Case {
    const char* name;
    std::vector<Rect> rects;  // unioned into a new region
    Rect expected;
  };
  const Case cases[] = {
      {"empty", {}, {0, 0, 0, 0}},
      {"one rectangle", {{-4, 3, 9, 12}}, {-4, 3, 9, 12}},
      {"apart", {{0, 0, 2, 2}, {10, -5, 12, 1}, {-3, 20, 1, 21}}, {-3, -5, 12, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GfxRegion region = RegionWith(c.rects);
    // Seeded with ones so that an output left unwritten cannot pass as the zero bounds of an empty
    // region.
    Rect bounds{1, 1, 1, 1};
    EXPECT_EQ(rgnGetBounds(region, &bounds), 0);
    EXPECT_TRUE(SameRects({bounds}, {c.expected})) << Describe({bounds});
    rgnDispose(region);
  }
  // An empty rectangle kept by rgnSetRect covers nothing.
  const GfxRegion region = rgnNew();
  const Rect inverted{10, 10, 0, 0};
  ASSERT_EQ(rgnSetRect(region, &inverted), 0);
  Rect bounds{1, 1, 1, 1};
  EXPECT_EQ(rgnGetBounds(region, &bounds), 0);
  EXPECT_TRUE(SameRects({bounds}, {{0, 0, 0, 0}})) << Describe({bounds});
  // A null handle and a null output pointer are both refused with the same code.
  EXPECT_EQ(rgnGetBounds(0, &bounds), kRgnErrBadRegion);
  EXPECT_EQ(rgnGetBounds(region, nullptr), kRgnErrBadRegion);
  rgnDispose(region);
}

TEST_F(RegionCalls, OffsetMovesBoundsAndRectangles) {
  const GfxRegion region = RegionWith({{0, 0, 10, 10}, {20, 20, 30, 30}});
  EXPECT_EQ(rgnOffset(region, 5, -5), 0);
  EXPECT_TRUE(SameRects(RectsOf(region), {{5, -5, 15, 5}, {25, 15, 35, 25}}));
  const Rect bounds = HeaderOf(region).bounds;
  EXPECT_TRUE(bounds.left == 5 && bounds.top == -5 && bounds.right == 35 && bounds.bottom == 25);
  // Pressed against the end of the range, the area is cut off there
  // instead of wrapping round to the far side.
  const GfxRegion edge = RegionWith({{0, 0, 10, 10}, {20, 0, 30, 10}});
  // Moved by 32750, the first rectangle ends at 32760, but the second would start at 32770, past
  // the int16 limit of 32767, so only the first is left.
  EXPECT_EQ(rgnOffset(edge, 32750, 0), 0);
  EXPECT_TRUE(SameRects(RectsOf(edge), {{32750, 0, 32760, 10}})) << Describe(RectsOf(edge));
  // Another 100 pushes the rest past the limit as well, which leaves the region empty.
  EXPECT_EQ(rgnOffset(edge, 100, 0), 0);
  EXPECT_EQ(rgnIsEmpty(edge), 1);
}

// Rectangles stored in another valid decomposition (side by side instead of
// one wide one) still end up joined to the untouched rectangle above them.
TEST_F(RegionCalls, ResultJoinsRectanglesOutsideTheOperandsRows) {
  const GfxRegion region = rgnNew();
  const Rect stored[] = {{0, 0, 10, 5}, {0, 5, 5, 20}, {5, 5, 10, 20}};
  ASSERT_EQ(rgnUnionRects(region, 1, &stored[0]), 0);
  // The rectangle array is overwritten in place: a top strip and, below it, two halves side by
  // side, with count and bounds set to match.
  auto* header = static_cast<vorlak::gfx::RegionHeader*>(memGetPointer(region));
  std::memcpy(vorlak::gfx::RegionRects(header), stored, sizeof stored);
  header->count = 3;
  header->bounds = Rect{0, 0, 10, 20};
  // This lies in rows 15..16, where it meets both lower halves but not the top strip. The union is
  // expected to merge the halves and the rectangle into one 0..10 piece from 5 to 20, and then
  // join it to the top strip above it, giving 0,0,10,20.
  const Rect inside{2, 15, 8, 16};
  EXPECT_EQ(rgnUnionRect(region, &inside), 0);
  EXPECT_TRUE(SameRects(RectsOf(region), {{0, 0, 10, 20}})) << Describe(RectsOf(region));
}

TEST_F(RegionCalls, ContainsPointAtEdges) {
  const GfxRegion region = RegionWith({{0, 0, 10, 10}, {20, 5, 30, 8}});
  EXPECT_EQ(rgnContainsPoint(region, Point{9, 9}), 1);
  // Right and bottom edges are outside, so 10 in either coordinate misses the first rectangle.
  EXPECT_EQ(rgnContainsPoint(region, Point{10, 0}), 0);
  EXPECT_EQ(rgnContainsPoint(region, Point{0, 10}), 0);
  EXPECT_EQ(rgnContainsPoint(region, Point{25, 7}), 1);
  EXPECT_EQ(rgnContainsPoint(region, Point{25, 8}), 0);
  // This point falls in the gap between the two rectangles.
  EXPECT_EQ(rgnContainsPoint(region, Point{15, 5}), 0);
}

TEST_F(RegionCalls, BadHandlesAreRefusedWithoutTouchingMemory) {
  const GfxRegion disposed = rgnNew();
  ASSERT_EQ(rgnDispose(disposed), 0);
  const MemHandle tiny = memAllocHandle(4);      // too small for a header
  const MemHandle empty = memAllocHandle(0);     // no block at all
  const MemHandle lying = memAllocHandle(32);    // header claims more than the block holds
  std::memset(memGetPointer(lying), 0, 32);
  // Capacity 16 calls for 16 + 8 * 16 = 144 bytes, but the block holds 32.
  static_cast<vorlak::gfx::RegionHeader*>(memGetPointer(lying))->capacity = 16;
  const GfxRegion good = RegionWith({{0, 0, 10, 10}});
  const Rect rect{0, 0, 5, 5};

  // Each bad handle is tried as the region and, for the two-region calls, as the operand or as the
  // destination.
  for (GfxRegion bad : {GfxRegion{0}, disposed, tiny, empty, lying}) {
    SCOPED_TRACE(bad);
    // Queries answer kRgnBadHandle, not an error code, and leave the reason in the last error.
    EXPECT_EQ(rgnIsEmpty(bad), kRgnBadHandle);
    EXPECT_EQ(rgnGetError(), kRgnErrBadRegion);
    EXPECT_EQ(rgnContainsPoint(bad, Point{0, 0}), kRgnBadHandle);
    EXPECT_EQ(rgnSetEmpty(bad), kRgnErrBadRegion);
    EXPECT_EQ(rgnSetRect(bad, &rect), kRgnErrBadRegion);
    EXPECT_EQ(rgnOffset(bad, 1, 1), kRgnErrBadRegion);
    EXPECT_EQ(rgnUnionRect(bad, &rect), kRgnErrBadRegion);
    EXPECT_EQ(rgnDiffRects(bad, 1, &rect), kRgnErrBadRegion);
    EXPECT_EQ(rgnIntersectRect(bad, &rect), kRgnErrBadRegion);
    EXPECT_EQ(rgnUnionRgn(good, bad), kRgnErrBadRegion);
    EXPECT_EQ(rgnDiffRgn(bad, good), kRgnErrBadRegion);
    EXPECT_EQ(rgnIntersectRgn(good, bad), kRgnErrBadRegion);
    EXPECT_EQ(rgnCopy(good, bad), kRgnErrBadRegion);
    EXPECT_EQ(rgnCopy(bad, good), kRgnErrBadRegion);
    EXPECT_EQ(rgnDispose(bad), kRgnErrBadRegion);
  }
  // The bad blocks keep their sizes: no call resized or freed them.
  EXPECT_EQ(memGetHandleSize(tiny), 4);
  EXPECT_EQ(memGetHandleSize(lying), 32);
  EXPECT_TRUE(SameRects(RectsOf(good), {{0, 0, 10, 10}}));
  EXPECT_EQ(rgnIsEmpty(good), 0);
  // The successful rgnIsEmpty on the good region is expected to reset the last error to 0.
  EXPECT_EQ(rgnGetError(), 0);
}

TEST_F(RegionCalls, FailedGrowthLeavesTheRegionAsItWas) {
  std::vector<Rect> strips;
  // 16 one-pixel strips two apart fill the first block exactly.
  for (std::int16_t i = 0; i < 16; ++i) strips.push_back({static_cast<std::int16_t>(2 * i), 0, static_cast<std::int16_t>(2 * i + 1), 10});
  const GfxRegion region = RegionWith(strips);
  const std::vector<Rect> before = RectsOf(region);
  // With no allocation allowed, any growth of the block must fail.
  SetAllocationBudget(0);
  // Crossing every strip needs three times as many rectangles.
  const Rect across{0, 4, 32, 6};
  // The result is 16 strips above, one 0..32 rectangle across rows 4..6 and 16 strips below: 33
  // rectangles, more than the 16 places.
  const RgnErr error = rgnUnionRect(region, &across);
  EXPECT_NE(error, 0);
  // The memory manager's error is passed through unchanged and also stored as the region's last
  // error.
  EXPECT_EQ(error, memGetError());
  EXPECT_EQ(rgnGetError(), error);
  EXPECT_TRUE(SameRects(RectsOf(region), before));
  EXPECT_EQ(HeaderOf(region).count, 16);
  EXPECT_EQ(memGetHandleSize(region), kSmallBlock);
  // A new region needs an allocation too, so it fails under the same budget and returns a null
  // handle.
  EXPECT_EQ(rgnNew(), 0);
  EXPECT_EQ(rgnGetError(), memGetError());
  // Lifting the budget lets the same union grow the block and store all 33 rectangles.
  SetAllocationBudget(std::nullopt);
  EXPECT_EQ(rgnUnionRect(region, &across), 0);
  EXPECT_EQ(HeaderOf(region).count, 16 + 1 + 16);
}

TEST_F(RegionCalls, DisposeOfALockedRegionKeepsItsTag) {
  const GfxRegion region = rgnNew();
  ASSERT_NE(memLock(region), nullptr);
  // The memory manager refuses to free a locked block, and the region's tag must still be in place
  // after that failure.
  EXPECT_EQ(rgnDispose(region), kMemErrLocked);
  const auto header = HeaderOf(region);
  EXPECT_EQ(std::memcmp(&header.tag, "RGN ", 4), 0);
  memUnlock(region);
  // Once it is unlocked, the same handle can be disposed.
  EXPECT_EQ(rgnDispose(region), 0);
}

}  // namespace
