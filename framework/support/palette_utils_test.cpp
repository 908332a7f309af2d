// Palettes built, copied, flagged and faded by the framework's helpers, and
// the region test, on a started graphics manager.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "app/application_test_support.h"
#include "gfx/gfx.h"
#include "gfx/region/region.h"
#include "support/palette_utils.h"
#include "support/region_utils.h"

namespace {

using Table = std::array<PaletteEntry, 256>;

// Each test starts graphics and audio through an application so the palette calls run on a started
// graphics manager. The application is destroyed before the base fixture tears down.
class PaletteUtilsTest : public framework::test_support::ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    application_ = std::make_unique<TApplication>();
    ASSERT_EQ(application_->InitGraphicsAndAudio(), 0);
  }
  void TearDown() override {
    application_.reset();
    ApplicationTest::TearDown();
  }
  // Reads all 256 entries. A read error marks the test failed but does not stop it.
  static Table Entries(GfxPalette* palette) {
    Table table{};
    EXPECT_EQ(gfxGetPaletteEntries(palette, 0, 256, table.data()), 0);
    return table;
  }

  std::unique_ptr<TApplication> application_;
};

// A palette disposed when the test ends.
struct OwnedPalette {
  explicit OwnedPalette(GfxPalette* made) : palette(made) {}
  ~OwnedPalette() {
    if (palette != nullptr) gfxDisposePalette(palette);
  }
  // This is null when CreatePalette failed, and then the destructor disposes nothing.
  GfxPalette* palette;
};

// 10 and 245 are the first and last own entries, and 128 lies between them.
TEST_F(PaletteUtilsTest, AFilledPaletteHasTheColourInItsOwnEntries) {
  OwnedPalette filled(CreatePalette(10, 20, 30, 1));
  ASSERT_NE(filled.palette, nullptr);
  const Table table = Entries(filled.palette);
  EXPECT_EQ(table[10].red, 10);
  EXPECT_EQ(table[245].blue, 30);
  EXPECT_EQ(table[128].green, 20);
}

TEST_F(PaletteUtilsTest, CopyAndFlagHelpersMarkEveryEntryTheyWrite) {
  OwnedPalette source(CreatePalette(200, 100, 50, 1));
  OwnedPalette target(CreatePalette(0, 0, 0, 1));
  ASSERT_NE(source.palette, nullptr);
  ASSERT_NE(target.palette, nullptr);
  EXPECT_EQ(CopyPalette(source.palette, target.palette), 0);
  Table copied = Entries(target.palette);
  EXPECT_EQ(copied[100].red, 200);
  EXPECT_EQ(copied[100].green, 100);
  // A null source or destination returns 0 and leaves the target palette untouched.
  EXPECT_EQ(CopyPalette(nullptr, target.palette), 0);
  EXPECT_EQ(CopyPalette(source.palette, nullptr), 0);

  // SetPaletteFlags(0) clears the low flag bit of every entry. The range write below then sets
  // that bit again only in entries 50 to 59.
  EXPECT_EQ(SetPaletteFlags(target.palette, 0), 0);
  for (int i : {10, 128, 245}) EXPECT_EQ(Entries(target.palette)[i].flags & 1, 0) << i;
  Table flags{};
  for (PaletteEntry& entry : flags) entry.flags = 1;
  // end is exclusive: 50 and 59 change, while 49 and 60 keep the cleared bit.
  EXPECT_EQ(SetPaletteFlagsFrom(target.palette, 50, 60, flags.data()), 0);
  const Table after = Entries(target.palette);
  EXPECT_EQ(after[49].flags & 1, 0);
  EXPECT_EQ(after[50].flags & 1, 1);
  EXPECT_EQ(after[59].flags & 1, 1);
  EXPECT_EQ(after[60].flags & 1, 0);
}

TEST_F(PaletteUtilsTest, TransitionStepsMoveTheColoursEvenlyToTheTarget) {
  OwnedPalette palette(CreatePalette(0, 0, 0, 1));
  ASSERT_NE(palette.palette, nullptr);
  Table from{};
  Table to{};
  for (int i = 0; i < 256; ++i) {
    from[i].Set(0, 200, 100, 0);
    to[i].Set(255, 0, 100, 0);
  }
  // Steps 0 to 4 of five: t = 0, 64, 128, 192, 256.
  const int expectedRed[] = {0, 63, 127, 191, 255};
  // Green falls by 50 each step; for example, t = 64 gives 200 + ((-200 * 64) >> 8) = 150. Red
  // reaches 255 only at t = 256, since 255 * 64 >> 8 is 63.
  const int expectedGreen[] = {200, 150, 100, 50, 0};
  for (int step = 0; step < 5; ++step) {
    // This fades all 236 own entries, 10 to 245, at each of the five steps. Blue is 100 in both
    // tables, so it stays 100.
    ASSERT_EQ(PaletteTransition(from.data(), to.data(), palette.palette, 10, 236, step, 5), 0);
    const Table now = Entries(palette.palette);
    EXPECT_EQ(now[10].red, expectedRed[step]) << step;
    EXPECT_EQ(now[245].green, expectedGreen[step]) << step;
    EXPECT_EQ(now[100].blue, 100) << step;
  }
}

// Rects that only touch do not overlap: the second rect starts at 50, where the area ends, so the
// intersection is empty. A region handle of 0 also yields 0.
TEST_F(PaletteUtilsTest, RegionMeetsRectOnlyWhereTheyOverlap) {
  const GfxRegion region = rgnNew();
  ASSERT_NE(region, 0);
  const Rect area{10, 10, 50, 50};
  ASSERT_EQ(rgnSetRect(region, &area), 0);
  const Rect overlapping{40, 40, 60, 60};
  const Rect touching{50, 10, 60, 50};
  EXPECT_EQ(rgnIntersectsRect(region, &overlapping), 1);
  EXPECT_EQ(rgnIntersectsRect(region, &touching), 0);
  EXPECT_EQ(rgnIntersectsRect(0, &overlapping), 0);
  rgnDispose(region);
}

}  // namespace
