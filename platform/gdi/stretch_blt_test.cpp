// StretchBlt against the answers Windows gives for the same calls: which
// pixels a stretched, shrunk or mirrored copy takes, in every combination of
// top-down and bottom-up DIB sections, and how shrinking merges pixels in
// each stretch mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/gdi_test_support.h"
#include "win/gdi.h"

namespace platform::gdi::test {
namespace {

// The four source pixels every case starts from, at (0, 0), (1, 0), (0, 1)
// and (1, 1) of a 16 x 16 32-bit DIB; the rest of it is zero.
constexpr std::uint32_t kA = 0xCAFED00D, kB = 0xFEEDFACE, kC = 0xFEDCBA98, kD = 0x76543210;
constexpr int kSize = 16;

struct Area {
  int x, y, width, height;
};

struct Pixel {
  int x, y;
  std::uint32_t value;
};

// Copies `source` of the four-pixel picture to `dest` of a cleared DIB and
// compares the whole destination with `expected` (every other pixel zero).
void ExpectStretch(bool sourceTopDown, bool destTopDown, Area dest, Area source, int mode,
                   const std::vector<Pixel>& expected) {
  DibDc from(kSize, kSize, 32, false, sourceTopDown);
  DibDc to(kSize, kSize, 32, false, destTopDown);
  from.SetRaw(0, 0, kA);
  from.SetRaw(1, 0, kB);
  from.SetRaw(0, 1, kC);
  from.SetRaw(1, 1, kD);
  SetStretchBltMode(to.dc(), mode);
  ASSERT_TRUE(StretchBlt(to.dc(), dest.x, dest.y, dest.width, dest.height, from.dc(), source.x, source.y, source.width,
                         source.height, SRCCOPY));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      std::uint32_t wanted = 0;
      for (const Pixel& p : expected) {
        if (p.x == x && p.y == y) wanted = p.value;
      }
      EXPECT_EQ(to.Raw(x, y), wanted) << std::hex << "at " << std::dec << x << "," << y;
    }
  }
}

struct GeometryCase {
  const char* name;
  Area dest, source;
  std::vector<Pixel> expected;
};

// A negative extent on one side only covers the pixels from its origin
// back through origin + extent + 1 and mirrors the copy; on both sides the
// two cancel and each area lies between its corners, origin + extent up to
// origin - 1. A mirrored copy whose source runs past its bitmap draws where
// the unmirrored copy would, mirrored there.
const GeometryCase kGeometry[] = {
    {"same size", {0, 0, 2, 2}, {0, 0, 2, 2}, {{0, 0, kA}, {1, 0, kB}, {0, 1, kC}, {1, 1, kD}}},
    {"one pixel", {0, 0, 1, 1}, {0, 0, 1, 1}, {{0, 0, kA}}},
    {"one pixel stretched", {0, 0, 2, 2}, {0, 0, 1, 1}, {{0, 0, kA}, {1, 0, kA}, {0, 1, kA}, {1, 1, kA}}},
    {"mirrored through the source", {0, 0, 2, 2}, {1, 1, -2, -2}, {{0, 0, kD}, {1, 0, kC}, {0, 1, kB}, {1, 1, kA}}},
    {"mirrored through the destination",
     {1, 1, -2, -2},
     {0, 0, 2, 2},
     {{0, 0, kD}, {1, 0, kC}, {0, 1, kB}, {1, 1, kA}}},
    {"mirrored on both sides", {2, 2, -2, -2}, {2, 2, -2, -2}, {{0, 0, kA}, {1, 0, kB}, {0, 1, kC}, {1, 1, kD}}},
    {"mirrored on both sides from the last pixels", {1, 1, -2, -2}, {1, 1, -2, -2}, {{0, 0, kA}}},
    {"moved", {1, 1, 2, 2}, {0, 0, 2, 2}, {{1, 1, kA}, {2, 1, kB}, {1, 2, kC}, {2, 2, kD}}},
    {"mirrored across one axis", {0, 0, 2, 2}, {1, 0, -2, 2}, {{0, 0, kB}, {1, 0, kA}, {0, 1, kD}, {1, 1, kC}}},
    {"destination partly above and left of the bitmap",
     {-1, -1, 4, 4},
     {0, 0, 2, 2},
     {{0, 0, kA}, {1, 0, kB}, {2, 0, kB}, {0, 1, kC}, {1, 1, kD}, {2, 1, kD}, {0, 2, kC}, {1, 2, kD}, {2, 2, kD}}},
    {"destination partly past the bitmap's corner", {15, 15, 2, 2}, {0, 0, 2, 2}, {{15, 15, kA}}},
    {"mirrored destination partly past the bitmap", {0, 0, -2, -2}, {0, 0, 2, 2}, {{0, 0, kA}}},
    {"source partly above and left of the bitmap",
     {0, 0, 4, 4},
     {-1, -1, 2, 2},
     {{2, 2, kA}, {3, 2, kA}, {2, 3, kA}, {3, 3, kA}}},
    {"mirrored source partly past the bitmap", {0, 0, 2, 2}, {0, 0, -2, -2}, {{1, 1, kA}}},
    {"mirrored source, doubled, partly past the bitmap",
     {0, 0, 4, 4},
     {0, 0, -2, -2},
     {{2, 2, kA}, {3, 2, kA}, {2, 3, kA}, {3, 3, kA}}},
};

TEST(StretchBltGeometry, EveryOrientationOfSourceAndDestination) {
  for (const bool sourceTopDown : {true, false}) {
    for (const bool destTopDown : {true, false}) {
      SCOPED_TRACE(std::string(sourceTopDown ? "top-down" : "bottom-up") + " to " +
                   (destTopDown ? "top-down" : "bottom-up"));
      for (const GeometryCase& c : kGeometry) {
        SCOPED_TRACE(c.name);
        ExpectStretch(sourceTopDown, destTopDown, c.dest, c.source, COLORONCOLOR, c.expected);
      }
    }
  }
}

// Shrinking merges the source pixels that fall on one destination pixel:
// AND in BLACKONWHITE, OR in WHITEONBLACK, the average colour in HALFTONE;
// COLORONCOLOR keeps the one under the destination pixel's centre. An axis
// shrunk to one pixel by AND or OR merges all of its pixels but the last,
// counted from the source's low end, or all of them when the source alone
// is mirrored along it.
TEST(StretchBltGeometry, ShrinkingMergesAsTheStretchModeSays) {
  constexpr std::uint32_t kAll = kA & kB & kC & kD;  // 0x42441000
  constexpr std::uint32_t kAny = kA | kB | kC | kD;
  // Channel averages of the four colours, rounded: red (FE ED DC 54),
  // green (D0 FA BA 32), blue (0D CE 98 10).
  constexpr std::uint32_t kAverage = 0x00C7AE61;
  const struct {
    const char* name;
    int mode;
    Area dest, source;
    std::vector<Pixel> expected;
  } cases[] = {
      {"AND to one pixel", BLACKONWHITE, {0, 0, 1, 1}, {0, 0, 3, 3}, {{0, 0, kAll}}},
      {"OR to one pixel", WHITEONBLACK, {0, 0, 1, 1}, {0, 0, 3, 3}, {{0, 0, kAny}}},
      {"the pixel under the centre", COLORONCOLOR, {0, 0, 1, 1}, {0, 0, 2, 2}, {{0, 0, kD}}},
      {"the average", HALFTONE, {0, 0, 1, 1}, {0, 0, 2, 2}, {{0, 0, kAverage}}},
      {"AND of each row", BLACKONWHITE, {0, 0, 1, 2}, {0, 0, 3, 2}, {{0, 0, kA & kB}, {0, 1, kC & kD}}},
      {"OR of each column", WHITEONBLACK, {0, 0, 2, 1}, {0, 0, 2, 3}, {{0, 0, kA | kC}, {1, 0, kB | kD}}},
      {"the lower row of each column", COLORONCOLOR, {0, 0, 2, 1}, {0, 0, 2, 2}, {{0, 0, kC}, {1, 0, kD}}},
      {"the centre of a mirrored source", COLORONCOLOR, {0, 0, 1, 1}, {1, 1, -2, -2}, {{0, 0, kD}}},
      {"AND through a mirrored source, nothing left out", BLACKONWHITE, {0, 0, 1, 1}, {1, 1, -2, -2}, {{0, 0, kAll}}},
      {"AND of the pixels on the bitmap", BLACKONWHITE, {0, 0, 1, 1}, {-1, -1, 4, 4}, {{0, 0, kAll}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectStretch(true, true, c.dest, c.source, c.mode, c.expected);
  }
}

}  // namespace
}  // namespace platform::gdi::test
