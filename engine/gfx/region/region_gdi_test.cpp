// Turning engine regions into Win32 regions.
#include <cstring>

#include "gfx/region/region_test_support.h"

namespace {

using vorlak::test_support::Describe;
using vorlak::test_support::SameRects;

// A Win32 region deleted when the test leaves.
class OwnedRgn {
 public:
  explicit OwnedRgn(HRGN handle) : handle_(handle) {}
  ~OwnedRgn() { DeleteObject(handle_); }
  OwnedRgn(const OwnedRgn&) = delete;
  OwnedRgn& operator=(const OwnedRgn&) = delete;
  HRGN get() const { return handle_; }

 private:
  HRGN handle_;
};

std::vector<Rect> GdiRects(HRGN region) {
  // With no buffer, GetRegionData returns the number of bytes the region data needs.
  const DWORD size = GetRegionData(region, 0, nullptr);
  std::vector<char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  // A size of zero or a short second read yields an empty list.
  if (size == 0 || GetRegionData(region, size, data) != size) return {};
  std::vector<Rect> rects;
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    RECT r;
    // The rectangles follow the RGNDATAHEADER in the buffer; memcpy reads each one without relying
    // on the buffer's alignment.
    std::memcpy(&r, buffer.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), sizeof r);
    // Coordinates are narrowed to int16, so this only reads back regions within that range; the
    // far-moved case below is checked with PtInRegion instead.
    rects.push_back(Rect{static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                         static_cast<std::int16_t>(r.right), static_cast<std::int16_t>(r.bottom)});
  }
  return rects;
}

class RegionToGdi : public vorlak::test_support::RegionTest {};

TEST_F(RegionToGdi, SameAreaMoved) {
  const GfxRegion region = RegionWith({{0, 0, 10, 10}, {20, 0, 30, 5}, {0, 10, 5, 20}});
  // Seeded with a large area, so any part the call left behind would show in the result.
  OwnedRgn target(CreateRectRgn(-100, -100, 100, 100));  // replaced, not added to
  EXPECT_EQ(rgnToGdiRegion(target.get(), region, 100, 50), 0);
  const std::vector<Rect> rects = GdiRects(target.get());
  // Moved by 100,50, the engine's rectangles are 100,50,110,60, then 120,50,130,55, then
  // 100,60,105,70. GDI splits them into horizontal bands, so the first one is cut at y 55.
  EXPECT_TRUE(SameRects(rects, {{100, 50, 110, 55}, {120, 50, 130, 55}, {100, 55, 110, 60}, {100, 60, 105, 70}}))
      << Describe(rects);
  // Moving past the engine's 16-bit range is fine in Win32 coordinates.
  EXPECT_EQ(rgnToGdiRegion(target.get(), region, 32767, 0), 0);
  // The second rectangle moves to 32787..32797, so x 32796 is its last column, and y 4 lies within
  // 0..5.
  EXPECT_TRUE(PtInRegion(target.get(), 32767 + 29, 4));
}

TEST_F(RegionToGdi, EmptyRectangleStaysEmpty) {
  const GfxRegion region = rgnNew();
  const Rect inverted{10, 10, 0, 0};
  ASSERT_EQ(rgnSetRect(region, &inverted), 0);
  OwnedRgn target(CreateRectRgn(0, 0, 1, 1));
  EXPECT_EQ(rgnToGdiRegion(target.get(), region, 0, 0), 0);
  RECT box{};
  // The empty rectangle kept by rgnSetRect must become an empty GDI region, not an area between
  // its swapped corners.
  EXPECT_EQ(GetRgnBox(target.get(), &box), NULLREGION);
}

TEST_F(RegionToGdi, AtMostOneRectangleReplacesTheTarget) {
  struct Case {
    const char* name;
    std::vector<Rect> rects;  // unioned into a new region
    std::int16_t dx, dy;
    std::vector<Rect> expected;
  };
  // 1,2,5,9 moved by 10,-20 gives 11,-18,15,-11.
  const Case cases[] = {
      {"one rectangle moved", {{1, 2, 5, 9}}, 10, -20, {{11, -18, 15, -11}}},
      {"one rectangle in place", {{0, 0, 608, 436}}, 0, 0, {{0, 0, 608, 436}}},
      {"nothing", {}, 3, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GfxRegion region = RegionWith(c.rects);
    // Seeded with a large area, so the result must replace it rather than be added to it.
    OwnedRgn target(CreateRectRgn(-100, -100, 100, 100));
    EXPECT_EQ(rgnToGdiRegion(target.get(), region, c.dx, c.dy), 0);
    const std::vector<Rect> rects = GdiRects(target.get());
    EXPECT_TRUE(SameRects(rects, c.expected)) << Describe(rects);
    rgnDispose(region);
  }
}

TEST_F(RegionToGdi, BadHandles) {
  const GfxRegion region = RegionWith({{0, 0, 10, 10}});
  OwnedRgn target(CreateRectRgn(0, 0, 1, 1));
  EXPECT_EQ(rgnToGdiRegion(nullptr, region, 0, 0), kRgnErrBadRegion);
  EXPECT_EQ(rgnToGdiRegion(target.get(), 0, 0, 0), kRgnErrBadRegion);
  EXPECT_EQ(rgnGetError(), kRgnErrBadRegion);
  HRGN deleted = CreateRectRgn(0, 0, 1, 1);
  DeleteObject(deleted);
  // Win32 rejects a deleted region, and that is reported as kRgnErrBadRegion.
  EXPECT_EQ(rgnToGdiRegion(deleted, region, 0, 0), kRgnErrBadRegion);
  RECT box{};
  // The target keeps its 0,0,1,1 box: the refused calls did not change it.
  EXPECT_EQ(GetRgnBox(target.get(), &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 1);
}

}  // namespace
