/*
 * Runs ProbeDisplayMode against a fake display device built to read back a given layout, and
 * checks both the chosen mode and the tables it hands back. BuildPlaneSplitTable is checked byte
 * by byte. The fake services installed by ScopedImagingServices expose their live blocks and an
 * allocation limit. The tests use them to check that every block is gone once an outcome goes out
 * of scope, and that a failed allocation falls back to mode 1.
 */
#include <gtest/gtest.h>

#include "imaging/display_device_test_support.h"
#include "imaging/display_probe.h"
#include "imaging/inverse_table.h"
#include "imaging/services_test_support.h"

namespace movielib::imaging {
namespace {

using test_support::FakeDisplayDevice;
using test_support::ScreenCaps;
using M = DisplayMode;

// Colour i is i * 0x11 placed in the byte chosen by i % 3: i = 4 gives 0x44 << 8 = 0x4400, and 15
// is set to white. All 16 colours differ, so each should map back to its own index.
std::array<std::uint32_t, 16> SixteenColours() {
  std::array<std::uint32_t, 16> colours{};
  for (std::uint32_t i = 0; i < 16; ++i) colours[i] = (i * 0x11u) << ((i % 3) * 8);
  colours[15] = 0xFFFFFF;
  return colours;
}

TEST(ProbeDisplayMode, TellsEachScreenLayoutByItsReadBack) {
  struct Case {
    const char* name;
    DisplayCaps caps;
    DisplayMode layout;
    bool roundUp;
    DisplayMode expected;
    bool strayBits = false;
  };
  const Case cases[] = {
      {"5-5-5", ScreenCaps(16), M::k555, false, M::k555},
      // A ramp's other channels must read 0: a bit beside the ramp is no 5-5-5.
      {"5-5-5 with stray bits", ScreenCaps(16), M::k555, false, M::kDib, true},
      {"5-5-5 rounding up with stray bits", ScreenCaps(16), M::k555, true, M::kDib, true},
      {"two planes with stray bits", ScreenCaps(8, 2), M::k555TwoPlanes, false, M::kDib, true},
      {"5-5-5 rounding up", ScreenCaps(16), M::k555, true, M::k555},
      {"5-6-5", ScreenCaps(16), M::k565, false, M::k565},
      // 5-6-5 must be exact: a screen that rounds fails 7, then 12.
      {"5-6-5 rounding up", ScreenCaps(16), M::k565, true, M::kDib},
      {"5-6-5 swapped", ScreenCaps(16), M::k565Swapped, false, M::k565Swapped},
      {"RGB", ScreenCaps(24), M::kRgb24, false, M::kRgb24},
      {"BGR", ScreenCaps(24), M::kBgr24, false, M::kBgr24},
      {"xRGB", ScreenCaps(32), M::kXrgb32, false, M::kXrgb32},
      {"RGBx", ScreenCaps(32), M::kRgbx32, false, M::kRgbx32},
      {"xBGR", ScreenCaps(32), M::kXbgr32, false, M::kXbgr32},
      {"BGRx", ScreenCaps(32), M::kBgrx32, false, M::kBgrx32},
      {"two planes", ScreenCaps(8, 2), M::k555TwoPlanes, false, M::k555TwoPlanes},
      {"two planes rounding up", ScreenCaps(8, 2), M::k555TwoPlanes, true, M::k555TwoPlanes},
      // Wrong sizes and refusals fall back to 1.
      {"24-bit layout on a 32-bit screen", ScreenCaps(32), M::kRgb24, false, M::kDib},
      {"16 bits that cannot convert", ScreenCaps(16), M::kDib, false, M::kDib},
      {"12 bits", ScreenCaps(12), M::k555, false, M::kDib},
      {"monochrome screen reading back 16 bits", ScreenCaps(1), M::k555, false, M::kDib},
      {"palette of 16 entries", ScreenCaps(8, 1, 16), M::kPalette8, false, M::kDib},
      {"4 bits without the driver's colours", ScreenCaps(4), M::kPacked16Colour, false, M::kDib},
  };
  // Each case gets a fresh device built for its layout and rounding.
  for (const Case& c : cases) {
    FakeDisplayDevice device(c.layout, c.roundUp);
    device.caps = c.caps;
    device.strayBits = c.strayBits;
    EXPECT_EQ(ProbeDisplayMode(device, c.caps).mode, c.expected) << c.name;
  }
}

TEST(ProbeDisplayMode, PaletteScreensGetTheInverseTableOfTheSystemPalette) {
  test_support::FakeServices services;
  ScopedImagingServices scoped(services);
  FakeDisplayDevice device(M::kPalette8);
  device.caps = ScreenCaps(8, 1, 256);
  // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7, and a flags byte 0x04 sits on top,
  // so entry 200 is (200, 55, 100).
  for (std::uint32_t i = 0; i < 256; ++i) device.palette[i] = 0x04000000u | (i << 16) | ((255 - i) << 8) | (i / 2);
  {
    const ProbeOutcome outcome = ProbeDisplayMode(device, device.caps);
    ASSERT_EQ(outcome.mode, M::kPalette8);
    ASSERT_NE(outcome.systemPalettes, nullptr);
    EXPECT_EQ(outcome.systemPalettes.get()[7], device.palette[7]);  // read as it came, flags and all
    // Entry 200 (200, 55, 100) finds itself; the flags byte kept nothing out.
    ASSERT_NE(outcome.colourLookup, nullptr);
    EXPECT_EQ(outcome.colourLookup.get()[ColourCell(200, 55, 100)], 200);
  }
  // Once the outcome has left its scope, every block it held must have been released.
  EXPECT_TRUE(services.blocks.empty());

  device.paletteReadable = false;
  // An unreadable palette gives kDib before any memory is taken.
  EXPECT_EQ(ProbeDisplayMode(device, device.caps).mode, M::kDib);
  device.paletteReadable = true;
  services.allocationsLeft = 1;  // the copies, but not the 64 KB block
  EXPECT_EQ(ProbeDisplayMode(device, device.caps).mode, M::kDib);
  // The copies taken before the lookup block failed must be released too.
  EXPECT_TRUE(services.blocks.empty());
}

TEST(ProbeDisplayMode, SixteenColourScreensByTheirPackedOrPlanarReadBack) {
  test_support::FakeServices services;
  ScopedImagingServices scoped(services);
  struct Case {
    DisplayCaps caps;
    DisplayMode layout;
    DisplayMode expected;
  };
  // Packed and planar layouts are crossed with packed and planar caps; a read-back that does not
  // match the caps' form gives kDib.
  const Case cases[] = {
      {ScreenCaps(4), M::kPacked16Colour, M::kPacked16Colour},
      {ScreenCaps(1, 4), M::kPlanar16Colour, M::kPlanar16Colour},
      {ScreenCaps(4), M::kPlanar16Colour, M::kDib},
      {ScreenCaps(1, 4), M::kPacked16Colour, M::kDib},
  };
  for (const Case& c : cases) {
    FakeDisplayDevice device(c.layout);
    device.caps = c.caps;
    device.colours16 = SixteenColours();
    const ProbeOutcome outcome = ProbeDisplayMode(device, c.caps);
    EXPECT_EQ(outcome.mode, c.expected);
    if (c.expected == M::kDib) continue;
    ASSERT_NE(outcome.colourLookup, nullptr);
    for (int i = 0; i < 16; ++i) {
      // Each driver colour's cell must map back to that colour's index.
      EXPECT_EQ(outcome.colourLookup.get()[ColourCell((*device.colours16)[i])], i) << i;
    }
    // Only the planar mode gets a plane-split table.
    EXPECT_EQ(outcome.planeSplit != nullptr, c.expected == M::kPlanar16Colour);
  }
}

TEST(ProbeDisplayMode, MonochromeScreensGetTheMonochromeDitherTable) {
  test_support::FakeServices services;
  ScopedImagingServices scoped(services);
  FakeDisplayDevice device(M::kMonochrome);
  device.caps = ScreenCaps(1);
  {
    const ProbeOutcome outcome = ProbeDisplayMode(device, device.caps);
    ASSERT_EQ(outcome.mode, M::kMonochrome);
    ASSERT_NE(outcome.colourLookup, nullptr);
    // White cells dither to all white, black ones to all black, in each plane.
    for (std::size_t plane = 0; plane < 4; ++plane) {
      // In every plane, white cells must read 0xF0 and black cells 0x00.
      EXPECT_EQ(outcome.colourLookup.get()[plane * kCellCount + ColourCell(0xFFFFFF)], 0xF0);
      EXPECT_EQ(outcome.colourLookup.get()[plane * kCellCount + ColourCell(0x000000)], 0x00);
    }
  }
  EXPECT_TRUE(services.blocks.empty());

  // Without the 64 KB block the screen is drawn through the graphics system.
  services.allocationsLeft = 0;
  EXPECT_EQ(ProbeDisplayMode(device, device.caps).mode, M::kDib);
  EXPECT_TRUE(services.blocks.empty());
}

TEST(PlaneSplitTable, SpreadsTwoPixelsBitsOverFourPlaneBytes) {
  std::array<std::uint8_t, 1024> table{};
  BuildPlaneSplitTable(table.data());
  // 0xA5: first pixel 1010, second 0101; byte k holds bit 3 - k of each.
  EXPECT_EQ(table[4 * 0xA5 + 0], 1);
  EXPECT_EQ(table[4 * 0xA5 + 1], 2);
  EXPECT_EQ(table[4 * 0xA5 + 2], 1);
  EXPECT_EQ(table[4 * 0xA5 + 3], 2);
  for (int k = 0; k < 4; ++k) {
    // Entry 0xFF puts both pixels' bits in every byte, giving 3; entry 0 gives 0 throughout.
    EXPECT_EQ(table[4 * 0xFF + k], 3);
    EXPECT_EQ(table[k], 0);
  }
}

}  // namespace
}  // namespace movielib::imaging
