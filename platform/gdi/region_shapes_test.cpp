// Elliptic and polygonal regions, checked pixel by pixel against drawn
// tables ('#' inside, '.' outside).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gdi/region.h"
#include "gdi/region_handles.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

using platform::gdi::Region;

// The region's pixels in the box [0, width) x [0, height), one string a row;
// "!" when the handle does not lead to a region.
std::vector<std::string> Pixels(HRGN handle, int width, int height) {
  // Samples Contains on a copy of the region at every pixel of the box.
  const std::optional<Region> region = platform::gdi::ReadRegion(handle);
  // A single "!" row makes a bad handle fail the comparison with any drawn table instead of
  // crashing.
  if (!region) return {"!"};
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += region->Contains(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Also checks nothing lies outside the table's box.
void ExpectShape(HRGN handle, const std::vector<std::string>& expected) {
  ASSERT_NE(handle, nullptr);
  const int height = static_cast<int>(expected.size());
  // The width comes from the first row, so every row of a table must have the same length.
  const int width = height == 0 ? 0 : static_cast<int>(expected[0].size());
  EXPECT_EQ(Pixels(handle, width, height), expected);
  RECT box{};
  // Bounds inside the box prove no pixel lies outside the sampled area; an empty region has no
  // bounds to check.
  if (GetRgnBox(handle, &box) != NULLREGION) {
    EXPECT_GE(box.left, 0);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.right, width);
    EXPECT_LE(box.bottom, height);
  }
  // Freed here so each case leaves no entry behind; a null handle stops at the ASSERT_NE above and
  // never reaches this line.
  DeleteObject(handle);
}

struct EllipseCase {
  const char* name;
  RECT rect;
  std::vector<std::string> expected;
};

TEST(RegionShapes, EllipsesCoverPixelsWhoseCentresAreInside) {
  // A pixel is in when its centre lies strictly inside. In "circle 4" (centre (2, 2), radius 2),
  // pixel (0, 0) has centre (0.5, 0.5): (-0.75)² + (-0.75)² = 1.125 > 1, so it is out; pixel (1,
  // 0) gives 0.0625 + 0.5625 = 0.625, so it is in.
  const std::vector<EllipseCase> cases = {
      {"one pixel", {0, 0, 1, 1}, {"#"}},
      {"two by two", {0, 0, 2, 2}, {"##", "##"}},
      {"circle 4", {0, 0, 4, 4}, {".##.", "####", "####", ".##."}},
      {"wide 6x3", {0, 0, 6, 3}, {".####.", "######", ".####."}},
      {"circle 8",
       {0, 0, 8, 8},
       {"..####..", ".######.", "########", "########", "########", "########", ".######.", "..####.."}},
      {"offset", {1, 1, 3, 3}, {"...", ".##", ".##"}},
      {"inverted corners", {4, 4, 0, 0}, {".##.", "####", "####", ".##."}},
      {"no width", {2, 0, 2, 4}, {"....", "....", "....", "...."}},
      {"no height", {0, 2, 4, 2}, {"....", "....", "....", "...."}},
  };
  for (const EllipseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectShape(CreateEllipticRgnIndirect(&c.rect), c.expected);
  }
}

struct PolygonCase {
  const char* name;
  std::vector<POINT> points;
  int fillMode;
  std::vector<std::string> expected;
};

TEST(RegionShapes, PolygonsInBothFillModes) {
  // Every pixel centre from 0.5 to 3.5 lies inside the 0..4 square, so the pixels run 0..3 and the
  // right and bottom edges are left out.
  const std::vector<POINT> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const std::vector<POINT> squareTwice = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
  // Two squares overlapping in the middle, both drawn clockwise as one outline.
  const std::vector<POINT> overlapping = {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 4}, {0, 4}};
  const std::vector<std::string> fullSquare = {"####", "####", "####", "####"};
  // In the overlap each row crosses four edges. Alternate pairs them as inside, outside, inside,
  // so the middle is a hole; with both squares clockwise the winding count there is 2, so winding
  // fills it.
  const std::vector<PolygonCase> cases = {
      {"square excludes right and bottom", square, ALTERNATE, fullSquare},
      {"square winding", square, WINDING, fullSquare},
      {"counter-clockwise square", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, WINDING, fullSquare},
      {"right triangle", {{0, 0}, {4, 4}, {0, 4}}, ALTERNATE, {"....", "#...", "##..", "###."}},
      {"traced twice, alternate cancels", squareTwice, ALTERNATE, {"....", "....", "....", "...."}},
      {"traced twice, winding fills", squareTwice, WINDING, fullSquare},
      {"overlap, alternate leaves a hole",
       overlapping,
       ALTERNATE,
       {"####..", "####..", "##..##", "##..##", "..####", "..####"}},
      {"overlap, winding fills it",
       overlapping,
       WINDING,
       {"####..", "####..", "######", "######", "..####", "..####"}},
      {"two points make no area", {{0, 0}, {4, 4}}, WINDING, {"....", "....", "....", "...."}},
      {"flat polygon", {{0, 2}, {4, 2}, {2, 2}}, ALTERNATE, {"....", "....", "....", "...."}},
  };
  for (const PolygonCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectShape(CreatePolygonRgn(c.points.data(), static_cast<int>(c.points.size()), c.fillMode), c.expected);
  }
}

TEST(RegionShapes, SquarePolygonEqualsTheRectangleRegion) {
  // Negative x works too: the square polygon matches the rectangle region exactly.
  const POINT points[] = {{-3, 5}, {7, 5}, {7, 9}, {-3, 9}};
  HRGN polygon = CreatePolygonRgn(points, 4, ALTERNATE);
  HRGN rect = CreateRectRgn(-3, 5, 7, 9);
  EXPECT_TRUE(EqualRgn(polygon, rect));
  DeleteObject(polygon);
  DeleteObject(rect);
}

TEST(RegionShapes, BadArgumentsAreRefused) {
  const POINT triangle[] = {{0, 0}, {4, 4}, {0, 4}};
  // 1 << 28 lies beyond the shapes' coordinate limit of 1 << 27.
  const POINT far[] = {{0, 0}, {1 << 28, 0}, {0, 4}};
  struct Refusal {
    const char* name;
    // Captureless lambdas convert to this plain function pointer, so the point arrays are passed
    // in as arguments.
    HRGN (*make)(const POINT*, const POINT*);
  };
  const Refusal refusals[] = {
      {"null points", [](const POINT*, const POINT*) { return CreatePolygonRgn(nullptr, 3, ALTERNATE); }},
      {"one point", [](const POINT* t, const POINT*) { return CreatePolygonRgn(t, 1, ALTERNATE); }},
      {"negative count", [](const POINT* t, const POINT*) { return CreatePolygonRgn(t, -3, WINDING); }},
      {"unknown fill mode", [](const POINT* t, const POINT*) { return CreatePolygonRgn(t, 3, 0); }},
      {"polygon too far", [](const POINT*, const POINT* f) { return CreatePolygonRgn(f, 3, WINDING); }},
      {"ellipse too far", [](const POINT*, const POINT*) { return CreateEllipticRgn(0, 0, 4, -(1 << 28)); }},
      {"null rect", [](const POINT*, const POINT*) { return CreateEllipticRgnIndirect(nullptr); }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // Clearing the error first makes sure the check sees the error set by this very call.
    SetLastError(0);
    EXPECT_EQ(r.make(triangle, far), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// A shape as tall as the coordinate range allows keeps only the rows any
// surface can have, so it costs a bounded amount of memory.
TEST(RegionShapes, HugeShapesKeepABoundedNumberOfRows) {
  // 1 << 27 sits exactly at the limit, which is still accepted because the range check uses <=.
  const int big = 1 << 27;
  HRGN ellipse = CreateEllipticRgn(-big, -big, big, big);
  const POINT diamond[] = {{0, -big}, {big, 0}, {0, big}, {-big, 0}};
  HRGN polygon = CreatePolygonRgn(diamond, 4, WINDING);
  for (HRGN handle : {ellipse, polygon}) {
    ASSERT_NE(handle, nullptr);
    const std::optional<Region> region = platform::gdi::ReadRegion(handle);
    ASSERT_TRUE(region);
    // Only rows -65536..65535 are rasterised, 131072 in all, and each row of these convex shapes
    // gives one span.
    EXPECT_LE(region->RectCount(), 131072u);
    EXPECT_EQ(region->Bounds().top, -65536);
    EXPECT_EQ(region->Bounds().bottom, 65536);
    EXPECT_TRUE(region->Contains(0, 0));
    // Only rows are clipped, not columns: at row 0 both shapes reach x = ±(1 << 27), far past
    // 1000000.
    EXPECT_TRUE(region->Contains(1000000, 0));
    DeleteObject(handle);
  }
}

}  // namespace
