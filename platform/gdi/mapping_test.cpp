/*
 * Checks the mapping modes: points converted both ways for a table of origins and extents, extents
 * ignored under MM_TEXT, zero extents refused, and fills and copies landing on device pixels as
 * the mapping scales them.
 */
#include <gtest/gtest.h>

#include "gdi/gdi_test_support.h"
#include "win/gdi.h"

namespace platform::gdi::test {
namespace {

struct MappingCase {
  const char* name;
  int mode;
  POINT windowOrg;
  SIZE windowExt;
  POINT viewportOrg;
  SIZE viewportExt;
  POINT logical;
  POINT device;
};

TEST(MappingModes, LogicalAndDevicePoints) {
  // Under MM_TEXT the extents are dropped, so 15 - 10 + 1 = 6 and 25 - 20 + 2 = 7; in the scaled
  // case x is (14 - 10) * 2 / 4 + 5 = 7 and y is (12 - 10) * 4 / 2 + 5 = 9.
  const MappingCase cases[] = {
      {"text: origins only", MM_TEXT, {10, 20}, {5, 5}, {1, 2}, {7, 7}, {15, 25}, {6, 7}},
      {"anisotropic: doubled", MM_ANISOTROPIC, {0, 0}, {100, 100}, {0, 0}, {200, 200}, {30, 40}, {60, 80}},
      {"anisotropic: scaled and moved", MM_ANISOTROPIC, {10, 10}, {4, 2}, {5, 5}, {2, 4}, {14, 12}, {7, 9}},
      {"anisotropic: y flipped", MM_ANISOTROPIC, {0, 0}, {1, 1}, {0, 100}, {1, -1}, {3, 10}, {3, 90}},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HDC dc = CreateCompatibleDC(nullptr);
    // A new memory DC starts in MM_TEXT, which SetMapMode returns as the previous mode.
    ASSERT_EQ(SetMapMode(dc, c.mode), MM_TEXT);
    SetWindowOrgEx(dc, c.windowOrg.x, c.windowOrg.y, nullptr);
    SetWindowExtEx(dc, c.windowExt.cx, c.windowExt.cy, nullptr);
    SetViewportOrgEx(dc, c.viewportOrg.x, c.viewportOrg.y, nullptr);
    SetViewportExtEx(dc, c.viewportExt.cx, c.viewportExt.cy, nullptr);
    POINT p = c.logical;
    ASSERT_TRUE(LPtoDP(dc, &p, 1));
    EXPECT_EQ(p.x, c.device.x);
    EXPECT_EQ(p.y, c.device.y);
    // Converting back must give the logical point again.
    ASSERT_TRUE(DPtoLP(dc, &p, 1));
    EXPECT_EQ(p.x, c.logical.x);
    EXPECT_EQ(p.y, c.logical.y);
    DeleteDC(dc);
  }
}

TEST(MappingModes, ExtentsIgnoredUnderTextAndZeroRefused) {
  const HDC dc = CreateCompatibleDC(nullptr);
  SIZE ext{};
  EXPECT_TRUE(SetWindowExtEx(dc, 50, 50, nullptr));
  GetWindowExtEx(dc, &ext);
  // The 50 x 50 was accepted but not stored, so the extent is still 1.
  EXPECT_EQ(ext.cx, 1);
  SetMapMode(dc, MM_ANISOTROPIC);
  EXPECT_FALSE(SetWindowExtEx(dc, 0, 5, nullptr));
  EXPECT_FALSE(SetViewportExtEx(dc, 5, 0, nullptr));
  EXPECT_EQ(SetMapMode(dc, 7), 0);  // MM_ISOTROPIC is not offered
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
  DeleteDC(dc);
}

TEST(MappingModes, DrawingFollowsTheMapping) {
  // Logical 0..4 maps to device 0..8: a logical 1 x 1 fill covers 2 x 2
  // pixels and a BitBlt of 2 x 1 logical pixels stretches.
  DibDc dib(8, 4, 8);
  SetMapMode(dib.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(dib.dc(), 4, 2, nullptr);
  SetViewportExtEx(dib.dc(), 8, 4, nullptr);
  ASSERT_TRUE(PatBlt(dib.dc(), 1, 0, 1, 1, WHITENESS));
  // Logical column 1 becomes device columns 2 and 3, and logical row 0 becomes device rows 0 and
  // 1.
  EXPECT_EQ(dib.Row(0), (std::vector<std::uint32_t>{0, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(dib.Row(1), dib.Row(0));
  EXPECT_EQ(dib.Row(2), std::vector<std::uint32_t>(8, 0));

  DibDc source(2, 1, 8);
  source.SetRaw(0, 0, 5);
  source.SetRaw(1, 0, 6);
  ASSERT_TRUE(BitBlt(dib.dc(), 0, 1, 2, 1, source.dc(), 0, 0, SRCCOPY));
  // Logical (0, 1) is device (0, 2), and each source pixel spreads over two columns; GetPixel at
  // logical (1, 1) reads device (2, 2), which holds 6.
  EXPECT_EQ(dib.Row(2), (std::vector<std::uint32_t>{5, 5, 6, 6, 0, 0, 0, 0}));
  EXPECT_EQ(GetPixel(dib.dc(), 1, 1), TableColour(6));
}

}  // namespace
}  // namespace platform::gdi::test
