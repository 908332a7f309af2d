// Palettes on a 256-colour screen: the component's shared palette as its
// resource holds it, the palette made from a movie's colours and realized
// in the active window, realized again on request, the shared one for a
// movie without colours, and both let go when the flag is cleared.
#include <algorithm>
#include <set>
#include <tuple>

#include "controller_test_support.h"
#include "platform/testing/display.h"

namespace cinbar_test {
namespace {

using Colour = std::tuple<int, int, int>;

// Each test runs at 640 x 480 in 8 bits per pixel, where the screen has a palette; the mode found
// at start is put back afterwards.
class ControllerPalette : public ControllerWorld {
 protected:
  void SetUp() override {
    // The current mode is read first so that TearDown can restore it.
    HDC screen = GetDC(nullptr);
    width_ = GetDeviceCaps(screen, HORZRES);
    height_ = GetDeviceCaps(screen, VERTRES);
    bits_ = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    // The mode is switched before the base SetUp, so all that it opens starts in 8-bit mode.
    ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, 8));
    ControllerWorld::SetUp();
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the base first, then the display mode.
    ControllerWorld::TearDown();
    platform::test_hooks::SetDisplayMode(width_, height_, bits_);
  }

  // The colours the screen shows now.
  static std::set<Colour> SystemColours() {
    PALETTEENTRY entries[256] = {};
    HDC screen = GetDC(nullptr);
    GetSystemPaletteEntries(screen, 0, 256, entries);
    ReleaseDC(nullptr, screen);
    std::set<Colour> colours;
    // Duplicate entries collapse in the set.
    for (const PALETTEENTRY& e : entries) colours.insert({e.peRed, e.peGreen, e.peBlue});
    return colours;
  }
  // True only when every wanted colour appears in some entry.
  static bool Shows(const std::set<Colour>& shown, const std::vector<Colour>& wanted) {
    return std::all_of(wanted.begin(), wanted.end(), [&](const Colour& c) { return shown.count(c) != 0; });
  }
  // Another program's palette takes every free entry of the screen.
  void RealizeAnotherPalette() {
    // A LOGPALETTE header is two 16-bit words (4 bytes) and each entry is 4 bytes: 4 + 4 * 236 =
    // 948. The other 20 of the 256 entries are the screen's static colours.
    std::vector<std::uint8_t> block(4 + 4 * 236);
    auto* other = reinterpret_cast<LOGPALETTE*>(block.data());
    other->palVersion = 0x300;
    other->palNumEntries = 236;
    // Each entry differs by its green value, and PC_NOCOLLAPSE keeps each one in its own screen
    // entry.
    for (int i = 0; i < 236; ++i) other->palPalEntry[i] = PALETTEENTRY{1, static_cast<BYTE>(i), 7, PC_NOCOLLAPSE};
    HPALETTE palette = CreatePalette(other);
    HDC dc = GetDC(window_);
    // FALSE realizes the palette as a foreground palette. The old palette is selected back so that
    // the new one is no longer in a DC when it is deleted.
    HPALETTE previous = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, previous, FALSE);
    ReleaseDC(window_, dc);
    DeleteObject(palette);
  }
  std::uint32_t Flags() const {
    std::uint32_t flags = 0;
    Action(mcActionGetFlags, reinterpret_cast<std::uintptr_t>(&flags));
    return flags;
  }

  int width_ = 0;
  int height_ = 0;
  int bits_ = 0;
};

TEST_F(ControllerPalette, TheSharedPaletteIsTheColourCubeAndFourRamps) {
  const CinMovie movie = OpenMovie(TestMovie());
  ASSERT_NE(OpenController(movie, CinRect{0, 0, 32, 24}), 0u);
  HMODULE module = GetModuleHandleA("C:\\app\\CINBAR.CVC");
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(800), RT_RCDATA);
  ASSERT_NE(found, nullptr);
  ASSERT_GE(SizeofResource(module, found), 4u + 4 * 256);
  const auto* palette = static_cast<const LOGPALETTE*>(LockResource(LoadResource(module, found)));
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->palVersion, 0x300);
  ASSERT_EQ(palette->palNumEntries, 256);
  std::set<Colour> wanted;
  // Six levels per channel make a 6 x 6 x 6 cube of 216 colours.
  const int cube[] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0};
  for (int r : cube)
    for (int g : cube)
      for (int b : cube) wanted.insert({r, g, b});
  // Ten levels in each of four ramps (red, green, blue, grey) add 40 colours, so 216 + 40 = 256.
  for (int level : {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11}) {
    wanted.insert({level, 0, 0});
    wanted.insert({0, level, 0});
    wanted.insert({0, 0, level});
    wanted.insert({level, level, level});
  }
  // Reaching 256 shows that no ramp colour repeats a cube colour.
  ASSERT_EQ(wanted.size(), 256u);
  std::set<Colour> held;
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY& e = palette->palPalEntry[i];
    EXPECT_EQ(e.peFlags, PC_NOCOLLAPSE) << i;
    held.insert({e.peRed, e.peGreen, e.peBlue});
  }
  EXPECT_EQ(held, wanted);
  EXPECT_EQ(Colour(palette->palPalEntry[0].peRed, palette->palPalEntry[0].peGreen, palette->palPalEntry[0].peBlue),
            Colour(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(Colour(palette->palPalEntry[243].peRed, palette->palPalEntry[243].peGreen,
                   palette->palPalEntry[243].peBlue),
            Colour(0, 0, 0));
}

TEST_F(ControllerPalette, AMoviesOwnColoursAreRealizedInTheActiveWindow) {
  moview::SampleChoices choices;
  choices.palette = true;
  moview::Movie written = moview::SampleMovie(choices);
  std::vector<Colour> colours;
  std::vector<moview::ColourEntry> table;
  // 16 colours: red runs from 0x10 to 0xC4 in steps of 12, and green from 0xF0 down to 0x69 in
  // steps of 9.
  for (std::uint16_t i = 0; i < 16; ++i) {
    const int red = 0x10 + i * 12;
    const int green = 0xF0 - i * 9;
    colours.push_back({red, green, 0x5A});
    // The table holds 16-bit components; multiplying by 0x101 repeats the byte in both halves, so
    // 0x5A becomes 0x5A5A.
    table.push_back({i, static_cast<std::uint16_t>(red * 0x101), static_cast<std::uint16_t>(green * 0x101), 0x5A5A});
  }
  written.colourTable = table;
  const CinMovie movie = OpenMovie(moview::WriteMovieAtomFile(written));
  ASSERT_NE(movie, 0u);
  ASSERT_NE(OpenController(movie, CinRect{0, 0, 32, 24}), 0u);
  ASSERT_EQ(GetActiveWindow(), window_);
  UpdateWindow(window_);
  Pump();
  // This is the baseline: without the flag, the movie's colours are not on the screen.
  ASSERT_FALSE(Shows(SystemColours(), colours));

  Action(mcActionSetFlags, kMCMoviePalette);
  EXPECT_TRUE(Shows(SystemColours(), colours));
  EXPECT_EQ(Flags() & kMCMoviePalette, kMCMoviePalette);
  // Asked again after another palette took the screen, it is realized again.
  RealizeAnotherPalette();
  ASSERT_FALSE(Shows(SystemColours(), colours));
  Action(mcActionSetFlags, kMCMoviePalette);
  EXPECT_TRUE(Shows(SystemColours(), colours));
  // Without the flag the palette goes and is not realized again.
  Action(mcActionSetFlags, 0);
  EXPECT_EQ(Flags() & kMCMoviePalette, 0u);
  RealizeAnotherPalette();
  // Setting a different flag without kMCMoviePalette must not realize the released palette again.
  Action(mcActionSetFlags, kMCHideVolume);
  EXPECT_FALSE(Shows(SystemColours(), colours));
}

TEST_F(ControllerPalette, AMovieWithoutColoursTakesTheSharedPaletteWhichOutlivesIt) {
  moview::SampleChoices choices;
  choices.video = false;
  choices.soundRate = 11025;
  const CinMovie movie = OpenMovie(moview::WriteMovieAtomFile(moview::SampleMovie(choices)));
  ASSERT_NE(movie, 0u);
  ASSERT_NE(OpenController(movie, CinRect{0, 0, 160, 30}), 0u);
  // Three colours from the shared palette's cube are enough to show whether it is realized.
  const std::vector<Colour> cube{{0xFF, 0xFF, 0xCC}, {0xCC, 0x99, 0x33}, {0x99, 0x33, 0x66}};
  // The screen is taken first, so the colours can only come back through the controller.
  RealizeAnotherPalette();
  ASSERT_FALSE(Shows(SystemColours(), cube));
  Action(mcActionSetFlags, kMCMoviePalette);
  EXPECT_TRUE(Shows(SystemColours(), cube));
  // Letting it go leaves the shared palette whole for the next time.
  Action(mcActionSetFlags, 0);
  RealizeAnotherPalette();
  ASSERT_FALSE(Shows(SystemColours(), cube));
  Action(mcActionSetFlags, kMCMoviePalette);
  EXPECT_TRUE(Shows(SystemColours(), cube));
}

}  // namespace
}  // namespace cinbar_test
