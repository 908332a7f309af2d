/*
 * Tests FillOval and FillPolygon on an 8 x 8, 24-bit port filled with a background colour, using a
 * solid ink brush that the fixture owns. Pixels renders the port as strings of '#', '.' and '?',
 * so whole shapes can be compared row by row. The tests cover an ellipse, and an XOR ellipse drawn
 * under a moved origin and a clip that must still hold afterwards. They also cover a
 * nonzero-winding polygon, and polygon blocks that are missing, too short, or hold a single point,
 * none of which may draw.
 */
#include "gfx/port/port_shapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/port/port_test_support.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxPortTest;

// A polygon block freed with the test.
class OwnedPolygon {
 public:
  // Lays the block out as FillPolygon's reader expects: the count sits at kPolygonCountOffset,
  // followed by two 2-byte coordinates per point. The leading bytes stay as allocated.
  explicit OwnedPolygon(std::initializer_list<Point> points)
      : handle_(memAllocHandle(static_cast<std::uint32_t>(kPolygonCountOffset + 2 + points.size() * 4))) {
    auto* block = static_cast<std::uint8_t*>(memLock(handle_));
    const auto count = static_cast<std::uint16_t>(points.size());
    std::memcpy(block + kPolygonCountOffset, &count, sizeof count);
    std::size_t at = kPolygonCountOffset + 2;
    for (const Point& p : points) {
      std::memcpy(block + at, &p.x, 2);
      std::memcpy(block + at + 2, &p.y, 2);
      at += 4;
    }
    memUnlock(handle_);
  }
  ~OwnedPolygon() { memFreeHandle(handle_); }
  OwnedPolygon(const OwnedPolygon&) = delete;
  OwnedPolygon& operator=(const OwnedPolygon&) = delete;
  MemHandle get() const { return handle_; }

 private:
  MemHandle handle_;
};

class GfxPortShapesTest : public GfxPortTest {
 protected:
  void SetUp() override {
    GfxPortTest::SetUp();
    StartOn(640, 480, 32);
    port_ = NewLockedPort(8, 8, 24);
    Fill(port_, {0, 0, 8, 8}, Rgb(0x0F, 0x0F, 0x0F));
    // MakeSolidBrush gives a brush that the caller owns; TearDown deletes it.
    brush_ = MakeSolidBrush(record(), Rgb(0x50, 0xA0, 0xF0));
  }
  void TearDown() override {
    DeleteObject(brush_);
    GfxPortTest::TearDown();
  }
  PortRecord& record() { return *CheckPort(port_); }

  // The port's pixels: '#' ink, '.' background, '?' anything else.
  std::vector<std::string> Pixels() {
    std::vector<std::string> rows;
    for (int y = 0; y < 8; ++y) {
      std::string row;
      for (int x = 0; x < 8; ++x) {
        const std::uint32_t pixel = PixelAt(port_, x, y);
        row += pixel == kInk ? '#' : pixel == kBack ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

  static constexpr std::uint32_t kBack = 0x0F0F0F;
  // This is Rgb(0x50, 0xA0, 0xF0) as PixelAt reads it.
  static constexpr std::uint32_t kInk = 0x50A0F0;
  GfxPort* port_ = nullptr;
  HBRUSH brush_ = nullptr;
};

TEST_F(GfxPortShapesTest, OvalFillsTheInscribedEllipse) {
  ASSERT_EQ(FillOval(record(), {1, 1, 7, 5}, brush_, kGfxModeCopy), 0);
  const std::vector<std::string> expected = {
      "........", "..####..", ".######.", ".######.", "..####..", "........", "........", "........"};
  EXPECT_EQ(Pixels(), expected);
}

TEST_F(GfxPortShapesTest, OvalWithXorTouchesOnlyTheShapeAndKeepsTheClip) {
  ASSERT_EQ(gfxSetOrigin(10, 20), 0);
  const Rect clip{10, 20, 14, 28};  // the left half
  ASSERT_EQ(gfxClipRect(&clip), 0);
  // The corners are given in reverse order and map to device (8, 8) and (0, 0). This is the full 8
  // x 8 circle, and XOR turns each pixel inside the clip into kInk ^ kBack.
  ASSERT_EQ(FillOval(record(), {18, 28, 10, 20}, brush_, kGfxModeXor), 0);
  const std::vector<std::string> circle = {"..####..", ".######.", "########", "########",
                                           "########", "########", ".######.", "..####.."};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x < 4 && circle[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
      EXPECT_EQ(PixelAt(port_, x, y), inside ? (kInk ^ kBack) : kBack) << x << "," << y;
    }
  }
  // The port clip is still the left half.
  Fill(port_, {10, 20, 18, 28}, Rgb(0x50, 0xA0, 0xF0));
  EXPECT_EQ(PixelAt(port_, 3, 3), kInk);
  EXPECT_EQ(PixelAt(port_, 4, 3), kBack);
}

TEST_F(GfxPortShapesTest, PolygonFillsWithNonzeroWinding) {
  // Two overlapping squares traced as one clockwise outline: the overlap
  // is wound twice and still filled.
  OwnedPolygon polygon({{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 4}, {0, 4}});
  ASSERT_EQ(FillPolygon(record(), polygon.get(), brush_, kGfxModeCopy), 0);
  const std::vector<std::string> expected = {
      "####....", "####....", "######..", "######..", "..####..", "..####..", "........", "........"};
  EXPECT_EQ(Pixels(), expected);
}

TEST_F(GfxPortShapesTest, BadPolygonBlocksDrawNothing) {
  const std::vector<std::string> untouched(8, "........");
  struct Case {
    const char* name;
    MemHandle handle;
    GfxErr expected;
  };
  OwnedPolygon onePoint({{3, 3}});
  // This block holds only the count and no points. A claim of 1000 points needs 12 + 2 + 4000
  // bytes, so the points are not read.
  const MemHandle shortBlock = memAllocHandle(kPolygonCountOffset + 2);
  auto* block = static_cast<std::uint8_t*>(memLock(shortBlock));
  const std::uint16_t claimed = 1000;  // more points than the block holds
  std::memcpy(block + kPolygonCountOffset, &claimed, sizeof claimed);
  memUnlock(shortBlock);
  const Case cases[] = {
      {"no handle", 0, kGfxErrGdiFailed},
      {"count beyond the block", shortBlock, kGfxErrGdiFailed},
      {"one point", onePoint.get(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FillPolygon(record(), c.handle, brush_, kGfxModeCopy), c.expected);
    EXPECT_EQ(Pixels(), untouched);
  }
  // This block is not an OwnedPolygon, so it is freed here.
  memFreeHandle(shortBlock);
}

}  // namespace
}  // namespace vorlak::gfx
