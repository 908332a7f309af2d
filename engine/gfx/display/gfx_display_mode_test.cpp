/*
 * Tests the display-mode calls against a faked display: reading the current mode, testing a demand
 * with or without a search of offered modes, and switching. Each case sets the fake display's mode
 * first, then checks both the returned mode record and the list of display changes the fake
 * recorded, so a case can tell a kept mode from a switched one. A second fixture turns DirectDraw
 * on so search and switch take that path instead of the system's.
 */
#include "gfx/gfx_test_support.h"
#include "platform/testing/directdraw.h"
#include "platform/testing/display.h"
#include "win/ddraw.h"

namespace vorlak::gfx::test_support {
namespace {

using GfxDisplayModeTest = GfxTest;

TEST_F(GfxDisplayModeTest, CurrentModeReadsTheCappedColourCount) {
  struct Case {
    int bits;
    std::uint32_t colors;
    std::uint16_t palettized;
  } const cases[] = {{8, 256, 1}, {16, 1u << 16, 0}, {24, 1u << 24, 0}, {32, 1u << 24, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::test_hooks::SetDisplayMode(800, 600, c.bits));
    GfxDisplayMode mode{};
    ASSERT_EQ(gfxGetDisplayMode(&mode), 0);
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.height, 600);
    EXPECT_EQ(mode.colors, c.colors) << c.bits;
    EXPECT_EQ(mode.palettized, c.palettized) << c.bits;
  }
}

TEST_F(GfxDisplayModeTest, TestWithoutSearchLooksAtTheCurrentModeOnly) {
  GfxDisplayMode mode{};
  // Without a search only the current mode is tested: a palettized demand needs 8 bits, so it
  // fails here.
  mode.Set(640, 480, 256, 1);  // the display is 16 bits
  EXPECT_EQ(gfxCheckDisplayMode(&mode, 0), 0);
  mode.Set(640, 480, 256, 0);
  EXPECT_EQ(gfxCheckDisplayMode(&mode, 0), 1);
  EXPECT_EQ(mode.colors, 1u << 16);  // overwritten with the current mode
  EXPECT_TRUE(platform::test_hooks::DisplayModeChanges().empty());
}

TEST_F(GfxDisplayModeTest, SearchPicksTheBestOfferedMode) {
  struct Case {
    const char* name;
    int currentBits;
    GfxDisplayMode wanted;
    std::uint16_t width;
    std::uint32_t colors;
  };
  auto mode = [](std::uint16_t w, std::uint16_t h, std::uint32_t c, std::uint16_t p) {
    GfxDisplayMode m{};
    m.Set(w, h, c, p);
    return m;
  };
  constexpr std::uint16_t kAny = GfxDisplayMode::kAnySize;
  // Offered modes are ranked by width, then height, then capped depth, lowest winning. The
  // 256-colour 700x500 demand thus takes 800 wide at 8 bits. Demands left open are settled by
  // nearness to the current mode's width or bits.
  const Case cases[] = {
      {"smallest size that fits", 16, mode(700, 500, 256, 0), 800, 256},
      {"palettized wins 8 bits", 16, mode(640, 480, GfxDisplayMode::kAnyColors, 1), 640, 256},
      {"fewest bits for true colour", 16, mode(640, 480, 1u << 24, 0), 640, 1u << 24},
      {"any colours keep the current depth", 24, mode(640, 480, GfxDisplayMode::kAnyColors, 0), 640, 1u << 24},
      {"any size keeps the current width", 16, mode(kAny, kAny, 256, 1), 800, 256},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::test_hooks::SetDisplayMode(800, 600, c.currentBits));
    GfxDisplayMode wanted = c.wanted;
    EXPECT_EQ(gfxCheckDisplayMode(&wanted, 1), 1) << c.name;
    EXPECT_EQ(wanted.width, c.width) << c.name;
    EXPECT_EQ(wanted.colors, c.colors) << c.name;
  }
  GfxDisplayMode impossible = mode(2000, 2000, GfxDisplayMode::kAnyColors, 0);
  // Neither an offered mode nor the current one is 2000 pixels wide, so the search finds nothing
  // and returns 0 rather than a failure.
  EXPECT_EQ(gfxCheckDisplayMode(&impossible, 1), 0);
}

TEST_F(GfxDisplayModeTest, SetSwitchesTheDisplay) {
  GfxDisplayMode wanted{};
  wanted.Set(1024, 768, 1u << 24, 0);
  ASSERT_EQ(gfxSetDisplayMode(&wanted), 1);
  ASSERT_EQ(platform::test_hooks::DisplayModeChanges().size(), 1u);
  EXPECT_EQ(platform::test_hooks::DisplayModeChanges()[0].bitsPerPixel, 24);
  GfxDisplayMode now{};
  gfxGetDisplayMode(&now);
  EXPECT_EQ(now.width, 1024);
  EXPECT_EQ(now.colors, 1u << 24);
}

TEST_F(GfxDisplayModeTest, ARefusedSwitchIsAFailureAndLeavesTheMode) {
  GfxDisplayMode before{};
  gfxGetDisplayMode(&before);
  platform::test_hooks::RefuseNextDisplayChange();
  GfxDisplayMode wanted{};
  wanted.Set(1024, 768, 1u << 24, 0);
  // 0xFFFF is the failure value; a refused switch is an error, unlike a demand no mode meets,
  // which returns 0.
  EXPECT_EQ(gfxSetDisplayMode(&wanted), 0xFFFF);
  EXPECT_EQ(gfxGetError(), kGfxErrGdiFailed);
  EXPECT_TRUE(platform::test_hooks::DisplayModeChanges().empty());
  GfxDisplayMode now{};
  gfxGetDisplayMode(&now);
  EXPECT_EQ(now.width, before.width);
  EXPECT_EQ(now.colors, before.colors);
}

TEST_F(GfxDisplayModeTest, DisplayChangeOffTestsOnlyTheCurrentMode) {
  WriteSettings("[Graphics]\r\nfEnableDisplayChange=0\r\n");
  GfxDisplayMode wanted{};
  wanted.Set(640, 480, 256, 1);
  // With display change off the offered modes are skipped, leaving only the 16-bit current mode,
  // which cannot meet a palettized demand.
  EXPECT_EQ(gfxSetDisplayMode(&wanted), 0);
  wanted.Set(640, 480, 256, 0);
  EXPECT_EQ(gfxSetDisplayMode(&wanted), 1);
  EXPECT_EQ(wanted.colors, 1u << 16);
}

TEST_F(GfxDisplayModeTest, StartingWithTheCurrentModeChangesNothing) {
  for (const bool directDraw : {false, true}) {
    WriteSettings(directDraw ? "[DirectDraw]\r\nfEnable=1\r\n" : "");
    for (const int bits : {8, 16, 24, 32}) {
      SCOPED_TRACE(::testing::Message() << bits << " bits, DirectDraw " << directDraw);
      ASSERT_TRUE(platform::test_hooks::SetDisplayMode(800, 600, bits));
      platform::test_hooks::ClearDisplayModeChanges();
      GfxDisplayMode wanted{};
      ASSERT_EQ(gfxGetDisplayMode(&wanted), 0);
      // Asking for the mode just read must switch nothing at every depth, with or without
      // DirectDraw, and ending must then restore nothing.
      ASSERT_EQ(gfxInit(&wanted, 1), 0);
      EXPECT_EQ(wanted.width, 800);
      EXPECT_TRUE(platform::test_hooks::DisplayModeChanges().empty());
      gfxTerm();
      EXPECT_TRUE(platform::test_hooks::DisplayModeChanges().empty());
    }
  }
}

class GfxDirectDrawModeTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // Reset before and after each case so failures queued by one case cannot reach the next.
    platform::test_hooks::ResetDirectDraw();
    WriteSettings("[DirectDraw]\r\nfEnable=1\r\n");
    StartOn(640, 480, 16);
  }
  void TearDown() override {
    GfxTest::TearDown();
    platform::test_hooks::ResetDirectDraw();
  }
};

TEST_F(GfxDirectDrawModeTest, SearchAndSwitchGoThroughDirectDraw) {
  GfxDisplayMode wanted{};
  wanted.Set(1024, 768, 1u << 24, 0);
  ASSERT_EQ(gfxSetDisplayMode(&wanted), 1);
  EXPECT_EQ(wanted.width, 1024);
  // The refresh comes from the rate DirectDraw reports for the chosen mode, which the system's
  // list path does not supply here.
  EXPECT_EQ(wanted.refresh, 60u);  // DirectDraw gives each mode's refresh rate
  EXPECT_EQ(platform::test_hooks::LastDirectDrawCooperativeLevel().window, gOsSystemInfo.hiddenWindow);
  ASSERT_EQ(platform::test_hooks::DisplayModeChanges().size(), 1u);
  EXPECT_EQ(platform::test_hooks::DisplayModeChanges()[0].bitsPerPixel, 24);

  // DirectDraw's own answers decide: a refused switch fails, and a failed
  // enumeration leaves only the current mode to test.
  platform::test_hooks::FailNextDirectDrawCalls("SetDisplayMode", DDERR_GENERIC);
  wanted.Set(800, 600, 256, 1);
  EXPECT_EQ(gfxSetDisplayMode(&wanted), 0xFFFF);
  EXPECT_EQ(gfxGetError(), kGfxErrDirectDraw);
  platform::test_hooks::FailNextDirectDrawCalls("EnumDisplayModes", DDERR_GENERIC);
  wanted.Set(800, 600, 256, 1);
  // A failed enumeration ends the search with no offered modes, so only the current 640x480 16-bit
  // mode is tested and the palettized demand fails.
  EXPECT_EQ(gfxCheckDisplayMode(&wanted, 1), 0);
  wanted.Set(800, 600, 256, 1);
  // The queued failure was used up by the call before, so enumeration works again and an 8-bit
  // mode is found.
  EXPECT_EQ(gfxCheckDisplayMode(&wanted, 1), 1);
  EXPECT_EQ(wanted.palettized, 1);
}

TEST_F(GfxDisplayModeTest, NoVerticalBlankWithoutDirectDraw) {
  EXPECT_EQ(gfxWaitForVerticalBlank(), kGfxErrNotSupported);
  EXPECT_EQ(gfxGetError(), kGfxErrNotSupported);
}

}  // namespace
}  // namespace vorlak::gfx::test_support
