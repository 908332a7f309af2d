/*
 * Tests ReadPixel on locked memory ports. It checks that a drawn pixel reads back as its RGB
 * colour at depths 24 and 16, and as its palette index at depth 8. It also checks that the read
 * follows the logical origin and ignores the clip, without leaving the clip changed. Points
 * outside the logical rect must read as black, and an unlocked port must read as no colour with
 * kGfxErrPortNotLocked. The last test uses an 8-bit display and shows that a plain memory port
 * keeps its indices while its palette's colours change.
 */
#include <gtest/gtest.h>

#include "gfx/port/port_test_support.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxPortTest;

class GfxPortPixelTest : public GfxPortTest {
 protected:
  static PortRecord& Record(GfxPort* port) { return *CheckPort(port); }
};

TEST_F(GfxPortPixelTest, ReadsWhatWasDrawnAtEachDepth) {
  StartOn(640, 480, 32);
  struct Case {
    std::int16_t depth;
    GfxColor drawn;
    GfxColor read;
  };
  // For the 16-bit case, each component is a multiple of 8, so it survives a 5-bit channel
  // unchanged: 0x18 >> 3 = 3, and 3 << 3 = 0x18.
  const Case cases[] = {
      {24, Rgb(0x12, 0x34, 0x56), Rgb(0x12, 0x34, 0x56)},
      {16, Rgb(0x08, 0x10, 0x18), Rgb(0x08, 0x10, 0x18)},  // 5-5-5 values that read back unwidened
      {8, Index(37), Index(37)},
      {8, Index(250), Index(250)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    GfxPort* port = NewLockedPort(6, 4, c.depth);
    ASSERT_EQ(Record(port).depth, c.depth);
    Fill(port, {0, 0, 6, 4}, Rgb(0, 0, 0));
    // Only pixel (2, 1) gets the drawn colour; its neighbour (3, 1) keeps the black fill.
    Fill(port, {2, 1, 3, 2}, c.drawn);
    EXPECT_EQ(ReadPixel(Record(port), {2, 1}).value, c.read.value);
    EXPECT_EQ(gfxGetError(), 0);
    // The neighbour must read differently, which shows that the read took the right pixel.
    EXPECT_NE(ReadPixel(Record(port), {3, 1}).value, c.read.value);
    gfxSetPort(nullptr);
    EXPECT_EQ(gfxUnlockPort(port), 0);
    EXPECT_EQ(gfxDisposePort(port), 0);
  }
}

TEST_F(GfxPortPixelTest, FollowsTheOriginAndSeesThroughTheClip) {
  StartOn(640, 480, 32);
  for (const std::int16_t depth : {24, 8}) {
    SCOPED_TRACE(depth);
    GfxPort* port = NewLockedPort(8, 8, depth);
    Fill(port, {0, 0, 8, 8}, Index(3));
    Fill(port, {5, 6, 6, 7}, Index(9));
    // Logical (105, 206) is device (5, 6) once the origin moves.
    ASSERT_EQ(gfxSetOrigin(100, 200), 0);
    // The clip covers only device pixels (0, 0) to (2, 2), so the pixel that is read lies outside
    // it.
    const Rect visible{100, 200, 102, 202};
    ASSERT_EQ(gfxClipRect(&visible), 0);
    const GfxColor read = ReadPixel(Record(port), {105, 206});
    EXPECT_EQ(gfxGetError(), 0);
    // At depth 24, the Index(9) fill is stored as its RGB colour, so the expected value comes from
    // gfxColorToRGB. At depth 8, the index itself is expected.
    const PaletteEntry nine = gfxColorToRGB(nullptr, Index(9));
    EXPECT_EQ(read.value, (depth == 8 ? Index(9) : Rgb(nine.red, nine.green, nine.blue)).value);
    // The clip still holds for drawing afterwards.
    Fill(port, {100, 200, 108, 208}, Index(4));
    EXPECT_EQ(ReadPixel(Record(port), {105, 206}).value, read.value);
    gfxSetPort(nullptr);
    EXPECT_EQ(gfxUnlockPort(port), 0);
  }
}

TEST_F(GfxPortPixelTest, OutsideTheLogicalRectIsBlackAndUnlockedFails) {
  StartOn(640, 480, 32);
  GfxPort* port = NewLockedPort(4, 4, 8);
  Fill(port, {0, 0, 4, 4}, Index(7));
  // These are the points one step outside each edge; the right and bottom bounds of {0, 0, 4, 4}
  // are exclusive, so 4 is already outside.
  for (const Point outside : {Point{-1, 0}, Point{0, -1}, Point{4, 0}, Point{0, 4}}) {
    // Black comes back as RGB even though the port is 8-bit.
    EXPECT_EQ(ReadPixel(Record(port), outside).value, Rgb(0, 0, 0).value) << outside.x << "," << outside.y;
  }
  gfxSetPort(nullptr);
  ASSERT_EQ(gfxUnlockPort(port), 0);
  EXPECT_TRUE(ReadPixel(Record(port), {1, 1}).IsNone());
  EXPECT_EQ(gfxGetError(), kGfxErrPortNotLocked);
}

// A plain memory port on a palette display holds palette indices: once the
// palette is realized with new colours, copies show them and reading the
// pixel still gives its index.
TEST_F(GfxPortPixelTest, PlainMemoryPortsFollowTheirPalette) {
  StartOn(640, 480, 8);
  PaletteEntry table[256];
  ASSERT_EQ(gfxGetPaletteEntries(nullptr, 0, 256, table), 0);
  // Cleared flags make the new palette hold plain colours taken from the display's entries.
  for (PaletteEntry& entry : table) entry.flags = 0;
  GfxPalette* palette = gfxNewPalette(256, table);
  ASSERT_NE(palette, nullptr);
  GfxPort* port = gfxCreateMemoryPort(4, 4, kGfxPlainMemoryPort, palette);
  ASSERT_NE(port, nullptr);
  ASSERT_EQ(gfxLockPort(port), 0);
  ASSERT_EQ(Record(port).depth, 8);
  // The 24-bit port receives copies, so the colour behind index 50 can be seen as RGB.
  GfxPort* copy = NewLockedPort(4, 4, 24);
  ASSERT_EQ(gfxRealizePalette(palette, 1), 1);
  Fill(port, {0, 0, 4, 4}, Index(50));
  EXPECT_EQ(ReadPixel(Record(port), {1, 1}).value, Index(50).value);

  PaletteEntry changed;
  changed.Set(0x04, 0xF0, 0x08, 0);
  ASSERT_EQ(gfxSetPaletteEntries(palette, 50, 1, &changed), 0);
  ASSERT_EQ(gfxRealizePalette(palette, 1), 1);
  const Rect all{0, 0, 4, 4};
  ASSERT_EQ(gfxCopyBits(copy, port, &all, &all, kGfxModeCopy), 0);
  // Set(0x04, 0xF0, 0x08) is red 0x04, green 0xF0 and blue 0x08, so it reads as 0x04F008.
  EXPECT_EQ(PixelAt(copy, 2, 2) & 0xFFFFFF, 0x04F008u);  // blue, green, red in memory
  EXPECT_EQ(ReadPixel(Record(port), {1, 1}).value, Index(50).value);

  // The same after the port was unlocked while the palette changed.
  ASSERT_EQ(gfxUnlockPort(port), 0);
  // This palette change is made while the port is unlocked; the lock that follows must pick it up:
  // 0x80, 0x08, 0xF8 becomes 0x8008F8.
  changed.Set(0x80, 0x08, 0xF8, 0);
  ASSERT_EQ(gfxSetPaletteEntries(palette, 50, 1, &changed), 0);
  ASSERT_EQ(gfxRealizePalette(palette, 1), 1);
  ASSERT_EQ(gfxLockPort(port), 0);
  ASSERT_EQ(gfxCopyBits(copy, port, &all, &all, kGfxModeCopy), 0);
  EXPECT_EQ(PixelAt(copy, 2, 2) & 0xFFFFFF, 0x8008F8u);
  EXPECT_EQ(ReadPixel(Record(port), {1, 1}).value, Index(50).value);
  gfxSetPort(nullptr);
  ASSERT_EQ(gfxUnlockPort(port), 0);
  ASSERT_EQ(gfxDisposePort(port), 0);
}

}  // namespace
}  // namespace vorlak::gfx
