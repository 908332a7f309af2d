/*
 * Tests colour records and their conversion against the default palette of a 16-bit display: the
 * nearest-index search for each kind of RGB colour, and index checks in gfxColorToIndex and
 * gfxColorToRGB. Each test starts the engine through StartOn, so a null palette handle reaches the
 * default palette.
 */
#include "gfx/gfx_test_support.h"

namespace vorlak::gfx::test_support {
namespace {

class GfxColorTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    StartOn(640, 480, 16);
  }
  // Packs red into the low byte, then green and blue, with the kind in the top byte.
  static GfxColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t kind = 0) {
    GfxColor color;
    color.value = r | g << 8 | b << 16 | static_cast<std::uint32_t>(kind) << 24;
    return color;
  }
};

TEST_F(GfxColorTest, ColourRecordsKeepTheirKind) {
  GfxColor color;
  EXPECT_TRUE(color.IsNone());
  color.SetIndex(42);
  EXPECT_TRUE(color.IsIndex());
  EXPECT_EQ(color.Index(), 42);
  color.SetIndex(-1);
  EXPECT_TRUE(color.IsNone());
  color.SetRGB(0x90112233);  // the kind byte loses its top bit
  EXPECT_EQ(color.value, 0x10112233u);
  color.SetRGB(0xFF000001);
  EXPECT_TRUE(color.IsNone());
}

// Against the default palette: statics black at 0 and white at 255, the
// cube from 10, greys from 226.
TEST_F(GfxColorTest, NearestIndexSearchesTheCandidatesTheKindAllows) {
  // (70, 110, 140) lies nearest the same entry as the exact match (72, 108, 144), index 61. The
  // own-only cases skip the statics at 0 and 255 and land in the greys.
  struct Case {
    const char* name;
    GfxColor color;
    std::uint16_t index;
  } const cases[] = {
      {"exact cube entry", Rgb(72, 108, 144), 10 + 36 + 12 + 3},
      {"nearest cube entry", Rgb(70, 110, 140), 10 + 36 + 12 + 3},
      {"black is static", Rgb(0, 0, 0), 0},
      {"black among own colours", Rgb(0, 0, 0, GfxColor::kKindOwnOnly), 226},
      {"white is static", Rgb(255, 255, 255), 255},
      {"white among own colours", Rgb(255, 255, 255, GfxColor::kKindOwnOnly), 245},
      {"grey among statics only", Rgb(36, 36, 36, GfxColor::kKindStaticOnly), 0},
      {"both bits mean all", Rgb(36, 36, 36, GfxColor::kKindStaticOnly | GfxColor::kKindOwnOnly), 10},
      {"a tie goes to the first", Rgb(6, 6, 6), 0},
  };
  for (const Case& c : cases) {
    // Every case is an RGB colour, so both calls reach the same nearest search and must return the
    // same index.
    EXPECT_EQ(gfxNearestIndex(nullptr, c.color), c.index) << c.name;
    EXPECT_EQ(gfxColorToIndex(nullptr, c.color), c.index) << c.name;
  }
}

TEST_F(GfxColorTest, IndicesOutsideTheValidEntriesAreNoColour) {
  GfxPalette* palette = gfxNewPalette(50, nullptr);  // own 10..49
  GfxColor color;
  struct Case {
    std::int16_t index;
    bool valid;
  } const cases[] = {{0, true}, {49, true}, {50, false}, {245, false}, {246, true}, {255, true}, {256, false}, {1000, false}};
  for (const Case& c : cases) {
    color.SetIndex(c.index);
    // Valid indices come back unchanged; 245 is the last unused entry before the upper statics
    // begin at 246.
    EXPECT_EQ(gfxColorToIndex(palette, color), c.valid ? c.index : kGfxFailed) << c.index;
    const PaletteEntry rgb = gfxColorToRGB(palette, color);
    EXPECT_EQ(rgb.flags, c.valid ? 0 : 255) << c.index;
    EXPECT_EQ(gfxGetError(), c.valid ? 0 : kGfxErrNoColor) << c.index;
  }
  EXPECT_EQ(gfxColorToIndex(palette, GfxColor()), kGfxFailed);
  EXPECT_EQ(gfxGetError(), kGfxErrNoColor);
  // A null handle uses the default palette, and this colour converts to 1, 2, 3 with flags 0,
  // which sum to 6.
  const PaletteEntry rgb = gfxColorToRGB(nullptr, Rgb(1, 2, 3, GfxColor::kKindAlwaysIndex));
  EXPECT_EQ(rgb.red + rgb.green + rgb.blue + rgb.flags, 6);
  color.SetIndex(10);
  // Index 10 comes from the default palette's entries, because the palette was made with a null
  // table.
  EXPECT_EQ(gfxColorToRGB(palette, color).red, 36);
}

}  // namespace
}  // namespace vorlak::gfx::test_support
