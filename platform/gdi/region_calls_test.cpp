// The Win32 region calls: handles, measurements, GetRegionData and bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/region_handles.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

// Compares all four edges one by one.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each handle made through Keep is deleted in TearDown, so a failed assertion does not leave
// entries in the table; handles a test deletes itself must not go through Keep.
class RegionCalls : public ::testing::Test {
 protected:
  void TearDown() override {
    for (HRGN region : made_) platform::gdi::DeleteRegionObject(region);
  }
  HRGN Keep(HRGN region) {
    made_.push_back(region);
    return region;
  }
  HRGN Make(int left, int top, int right, int bottom) { return Keep(CreateRectRgn(left, top, right, bottom)); }

 private:
  std::vector<HRGN> made_;
};

TEST_F(RegionCalls, CornersInEitherOrderMakeTheSameRectangle) {
  HRGN ordered = Make(0, 0, 10, 20);
  HRGN inverted = Make(10, 20, 0, 0);
  EXPECT_TRUE(EqualRgn(ordered, inverted));
  RECT box{};
  EXPECT_EQ(GetRgnBox(inverted, &box), SIMPLEREGION);
  EXPECT_TRUE(SameRect(box, RECT{0, 0, 10, 20}));
  // The rectangle has zero width, so the region becomes empty and its box is all zeros.
  EXPECT_EQ(SetRectRgn(inverted, 5, 5, 5, 30), TRUE);
  EXPECT_EQ(GetRgnBox(inverted, &box), NULLREGION);
  EXPECT_TRUE(SameRect(box, RECT{0, 0, 0, 0}));
  // Reordered to {1, 2, 3, 4}: (1, 2) is its top-left pixel, while (3, 4) lies on the excluded
  // right and bottom edges.
  const RECT rect{3, 4, 1, 2};
  HRGN indirect = Keep(CreateRectRgnIndirect(&rect));
  EXPECT_TRUE(PtInRegion(indirect, 1, 2));
  EXPECT_FALSE(PtInRegion(indirect, 3, 4));
}

TEST_F(RegionCalls, PointAndRectangleTests) {
  HRGN region = Make(0, 0, 10, 10);
  HRGN other = Make(20, 20, 30, 30);
  // Two disjoint squares take two rectangles, hence COMPLEXREGION; the destination doubles as the
  // first source.
  ASSERT_EQ(CombineRgn(region, region, other, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(region, 25, 25));
  EXPECT_FALSE(PtInRegion(region, 15, 15));
  // (10, 0) lies on the first square's excluded right edge.
  EXPECT_FALSE(PtInRegion(region, 10, 0));
  // between meets both squares only along excluded edges; reaching covers pixel (20, 20) of the
  // second square.
  const RECT between{10, 10, 20, 20};
  const RECT reaching{15, 15, 21, 21};
  EXPECT_FALSE(RectInRegion(region, &between));
  EXPECT_TRUE(RectInRegion(region, &reaching));
  // After moving by -20 the squares span -20..-10 and 0..10, so (5, 5) is inside and the box is
  // {-20, -20, 10, 10}.
  EXPECT_EQ(OffsetRgn(region, -20, -20), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(region, 5, 5));
  RECT box{};
  EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
  EXPECT_TRUE(SameRect(box, RECT{-20, -20, 10, 10}));
  // The right edge 10 plus 0x7FFFFFF8 passes the largest 32-bit LONG, so the offset is refused and
  // the region stays as it was.
  EXPECT_EQ(OffsetRgn(region, 0x7FFFFFF8, 0), ERROR);
  EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
  EXPECT_TRUE(SameRect(box, RECT{-20, -20, 10, 10}));
}

TEST_F(RegionCalls, CopyIgnoresTheSecondSource) {
  HRGN source = Make(1, 2, 3, 4);
  HRGN destination = Make(0, 0, 50, 50);
  // The second source is null; the copy never reads it.
  EXPECT_EQ(CombineRgn(destination, source, nullptr, RGN_COPY), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(destination, source));
}

TEST_F(RegionCalls, RegionDataRoundTrip) {
  HRGN region = Make(0, 0, 10, 10);
  HRGN hole = Make(2, 2, 8, 8);
  // Cutting the 6x6 hole from the 10x10 square leaves a top band, two side pieces and a bottom
  // band: four rectangles.
  ASSERT_EQ(CombineRgn(region, region, hole, RGN_DIFF), COMPLEXREGION);

  const DWORD size = GetRegionData(region, 0, nullptr);
  ASSERT_EQ(size, sizeof(RGNDATAHEADER) + 4 * sizeof(RECT));
  std::vector<char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  EXPECT_EQ(GetRegionData(region, size - 1, data), 0u);
  ASSERT_EQ(GetRegionData(region, size, data), size);
  EXPECT_EQ(data->rdh.dwSize, sizeof(RGNDATAHEADER));
  EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
  EXPECT_EQ(data->rdh.nCount, 4u);
  EXPECT_EQ(data->rdh.nRgnSize, 4 * sizeof(RECT));
  EXPECT_TRUE(SameRect(data->rdh.rcBound, RECT{0, 0, 10, 10}));

  // Rebuilding the region from its rectangles gives the same area.
  HRGN rebuilt = Make(0, 0, 0, 0);
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    RECT rect;
    // Each rectangle is copied out of the bytes that follow the header and unioned into the
    // initially empty region.
    std::memcpy(&rect, buffer.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), sizeof rect);
    HRGN piece = Make(rect.left, rect.top, rect.right, rect.bottom);
    CombineRgn(rebuilt, rebuilt, piece, RGN_OR);
  }
  EXPECT_TRUE(EqualRgn(rebuilt, region));

  HRGN empty = Make(0, 0, 0, 0);
  EXPECT_EQ(GetRegionData(empty, 0, nullptr), sizeof(RGNDATAHEADER));
}

TEST_F(RegionCalls, DeletedAndForeignHandlesFail) {
  HRGN good = Make(0, 0, 10, 10);
  // Not kept, because the test deletes it itself and TearDown would delete it a second time.
  HRGN gone = CreateRectRgn(0, 0, 10, 10);
  ASSERT_TRUE(platform::gdi::IsRegionHandle(gone));
  ASSERT_TRUE(platform::gdi::DeleteRegionObject(gone));
  EXPECT_FALSE(platform::gdi::DeleteRegionObject(gone));
  // A new region may take the freed slot; the old handle still fails.
  HRGN successor = Make(0, 0, 1, 1);
  // Even if the freed slot is reused, the new handle must differ from the deleted one.
  EXPECT_NE(successor, gone);

  int stackValue = 0;
  HRGN foreign = reinterpret_cast<HRGN>(&stackValue);
  EXPECT_FALSE(platform::gdi::IsRegionHandle(foreign));
  RECT box{};
  // Every stale, foreign or null handle must fail each call, whether it is a source or the
  // destination.
  for (HRGN bad : {gone, foreign, static_cast<HRGN>(nullptr)}) {
    SetLastError(0);
    EXPECT_EQ(CombineRgn(good, good, bad, RGN_OR), ERROR);
    // CombineRgn reads the good first source, then fails on the bad second one and sets
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(CombineRgn(bad, good, good, RGN_OR), ERROR);
    EXPECT_EQ(SetRectRgn(bad, 0, 0, 1, 1), FALSE);
    EXPECT_EQ(OffsetRgn(bad, 1, 1), ERROR);
    EXPECT_EQ(GetRgnBox(bad, &box), ERROR);
    EXPECT_EQ(GetRegionData(bad, 0, nullptr), 0u);
    // Even a bad handle compared with itself gives FALSE.
    EXPECT_FALSE(EqualRgn(bad, bad));
    EXPECT_FALSE(PtInRegion(bad, 0, 0));
  }
  // 0 and 6 fall outside the accepted range of modes.
  EXPECT_EQ(CombineRgn(good, good, good, 0), ERROR);
  EXPECT_EQ(CombineRgn(good, good, good, 6), ERROR);
  EXPECT_EQ(GetRgnBox(good, nullptr), ERROR);
  EXPECT_EQ(CreateRectRgnIndirect(nullptr), nullptr);
  EXPECT_FALSE(RectInRegion(good, nullptr));
  // None of the failed calls above touched the good region.
  EXPECT_EQ(GetRgnBox(good, &box), SIMPLEREGION);  // untouched by the failures
  EXPECT_TRUE(SameRect(box, RECT{0, 0, 10, 10}));
}

}  // namespace
