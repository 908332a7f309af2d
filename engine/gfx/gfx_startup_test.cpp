/*
 * Exercises starting and stopping the graphics manager on the emulated display. The tests cover
 * taking and giving back the activation hook and the main window's procedure, depth capping on
 * WM_DISPLAYCHANGE, and the default palette's layout. They also cover a failed start that leaves
 * nothing installed, a mode switch at start, and disposal at stop. The remaining tests check the
 * codec list's parsing and order and the static colours on a palette display. Each test runs in
 * the fixture, whose TearDown stops the manager and resets the display.
 */
#include <string>
#include <vector>

#include "gfx/gfx_dc.h"
#include "gfx/gfx_test_support.h"
#include "platform/testing/display.h"

namespace vorlak::gfx::test_support {
namespace {


// Records each activation change the hook receives, written as "old>new".
std::vector<std::string> gHookCalls;
void RecordingHook(std::uint16_t oldState, std::uint16_t newState) {
  gHookCalls.push_back(std::to_string(oldState) + ">" + std::to_string(newState));
}

using GfxStartupTest = GfxTest;

TEST_F(GfxStartupTest, StartAndStopTakeAndGiveBackTheHookAndTheWindowProcedure) {
  HWND main = gOsSystemInfo.hiddenWindow;
  const LONG_PTR ownProc = GetWindowLongPtrA(main, GWL_WNDPROC);
  // The hook is installed before the start, so gfxInit chains it as the previous hook.
  osSetActivateHook(RecordingHook);
  gHookCalls.clear();

  const GfxDisplayMode any = AnyMode();
  ASSERT_EQ(gfxInit(&any, 1), 0);
  EXPECT_TRUE(platform::test_hooks::DisplayModeChanges().empty());  // all "any": nothing to change
  // The subclass has replaced the window's procedure.
  EXPECT_NE(GetWindowLongPtrA(main, GWL_WNDPROC), ownProc);
  // The subclass passes messages on: the hidden window still answers WM_USER.
  EXPECT_EQ(SendMessageA(main, WM_USER, 0, 0), static_cast<LRESULT>(kThreadManagerVersion));
  // The previous hook is still told of activation changes.
  osSetActive(0);
  // Exactly one call reached the chained hook: the change from active 1 to 0.
  EXPECT_EQ(gHookCalls, std::vector<std::string>{"1>0"});

  gfxTerm();
  EXPECT_EQ(GetWindowLongPtrA(main, GWL_WNDPROC), ownProc);
  // osSetActivateHook returns the hook it replaces, so this shows that gfxTerm reinstalled
  // RecordingHook.
  EXPECT_EQ(osSetActivateHook(nullptr), &RecordingHook);
}

TEST_F(GfxStartupTest, DisplayChangeMessageSetsTheCappedDepth) {
  StartOn(640, 480, 16);
  EXPECT_EQ(gfxGetScreenDepth(), 16);
  struct Case {
    WPARAM bits;
    std::uint16_t depth;
  } const cases[] = {{8, 8}, {16, 16}, {24, 24}, {32, 24}};
  for (const Case& c : cases) {
    SendMessageA(gOsSystemInfo.hiddenWindow, WM_DISPLAYCHANGE, c.bits, 0);
    EXPECT_EQ(gfxGetScreenDepth(), c.depth) << c.bits;
  }
  EXPECT_EQ(gfxCapDepth(32), 24);
}

TEST_F(GfxStartupTest, ThirtyTwoBitDisplayStartsAtTwentyFour) {
  StartOn(640, 480, 32);
  EXPECT_EQ(gfxGetScreenDepth(), 24);
}

TEST_F(GfxStartupTest, DefaultPaletteHoldsTheColourCubeAndGreys) {
  StartOn(640, 480, 16);
  PaletteEntry entries[256];
  ASSERT_EQ(gfxGetPaletteEntries(nullptr, 0, 256, entries), 0);
  // 236 is 256 minus the 20 static entries, which leaves the 216 cube colours and the 20 greys.
  EXPECT_EQ(gfxGetPaletteColorCount(nullptr), 236);
  auto rgb = [&](int i) {
    return std::to_string(entries[i].red) + "," + std::to_string(entries[i].green) + "," +
           std::to_string(entries[i].blue);
  };
  EXPECT_EQ(rgb(10), "36,36,36");
  // Index 61 is r = 2, g = 3, b = 4, which gives 72, 108 and 144.
  EXPECT_EQ(rgb(10 + 36 * 1 + 6 * 2 + 3), "72,108,144");
  EXPECT_EQ(rgb(225), "216,216,216");
  // The first grey follows the cube's last entry at 225.
  EXPECT_EQ(rgb(226), "12,12,12");
  EXPECT_EQ(rgb(245), "240,240,240");
  // On this 16-bit display the end entries hold the static colours taken from the stock palette.
  EXPECT_EQ(rgb(0), "0,0,0");
  EXPECT_EQ(rgb(255), "255,255,255");
}

TEST_F(GfxStartupTest, UnavailableModeFailsAndLeavesNothingInstalled) {
  HWND main = gOsSystemInfo.hiddenWindow;
  const LONG_PTR ownProc = GetWindowLongPtrA(main, GWL_WNDPROC);
  osSetActivateHook(RecordingHook);
  GfxDisplayMode huge{};
  huge.Set(4000, 3000, GfxDisplayMode::kAnyColors, 0);
  // No offered mode reaches 4000 x 3000, so the start fails before taking the window or the hook.
  EXPECT_EQ(gfxInit(&huge, 1), kGfxErrModeUnavailable);
  EXPECT_EQ(gfxGetError(), kGfxErrModeUnavailable);
  EXPECT_EQ(GetWindowLongPtrA(main, GWL_WNDPROC), ownProc);
  EXPECT_EQ(osSetActivateHook(nullptr), &RecordingHook);
  EXPECT_TRUE(platform::test_hooks::DisplayModeChanges().empty());
  // The failed start reset the state, so no default palette survives.
  EXPECT_EQ(gfxGetDefaultPalette(), nullptr);
}

TEST_F(GfxStartupTest, WantedModeIsSwitchedToAtStart) {
  GfxDisplayMode wanted{};
  wanted.Set(800, 600, 256, 1);
  ASSERT_EQ(gfxInit(&wanted, 1), 0);
  ASSERT_EQ(platform::test_hooks::DisplayModeChanges().size(), 1u);
  const auto& change = platform::test_hooks::DisplayModeChanges()[0];
  EXPECT_EQ(change.width, 800);
  EXPECT_EQ(change.height, 600);
  EXPECT_EQ(change.bitsPerPixel, 8);
  EXPECT_EQ(gfxGetScreenDepth(), 8);
}

TEST_F(GfxStartupTest, StopDisposesEveryPalette) {
  StartOn(640, 480, 16);
  GfxPalette* own = gfxNewPalette(100, nullptr);
  ASSERT_NE(own, nullptr);
  GfxPalette* standard = gfxGetDefaultPalette();
  gfxTerm();
  for (GfxPalette* palette : {own, standard}) {
    // After the stop both handles are refused, the default palette's included.
    EXPECT_EQ(gfxDisposePalette(palette), kGfxErrBadPalette);
  }
}

TEST_F(GfxStartupTest, CodecLibrariesAreLoadedFromTheSettingsAndFreedAtStop) {
  // Away from the program's folder, the library in the folder below it is
  // found only relative to the engine's system directory.
  ASSERT_EQ(fileSetCurrentDirectory(FileSpec("R:\\")), 0);
  ASSERT_EQ(LoadLibraryA("codecs\\UPCODEC.DLL"), nullptr);
  FileSpec system;
  ASSERT_EQ(fileGetSystemDirectory(&system), 0);
  char upperPath[kFilePathBufferSize];
  ASSERT_EQ(FileSpec(system, "codecs\\UPCODEC.DLL").GetFullPath(upperPath), 0);

  // Of these seven keys the test expects three entries. LONGERTAG exceeds eight characters, and
  // EMPTY has no library name.
  WriteSettings("[Graphics.Decompressors]\r\nFIRST=TESTCODEC.DLL\r\nLONGERTAG=TESTCODEC.DLL\r\n"
                "SECOND=TESTCODEC.DLL;;0x10\r\nEMPTY=,5\r\nMISSING=MISSING.DLL,1\r\nNOENTRY=NOCODEC.DLL:2\r\n"
                "EIGHTCHR=codecs\\UPCODEC.DLL: 010\r\n");
  StartOn(640, 480, 16);
  ASSERT_EQ(gfxGetCodecCount(), 3);
  struct Expected {
    const char* tag;
    const char* library;
    std::uint32_t user;
  } const expected[] = {
      {"EIGHTCHR", "codecs\\UPCODEC.DLL", 8}, {"SECOND", "TESTCODEC.DLL", 16}, {"FIRST", "TESTCODEC.DLL", 0}};
  for (std::uint16_t i = 0; i < 3; ++i) {
    const GfxCodecEntry* codec = gfxGetCodec(i);
    ASSERT_NE(codec, nullptr);
    EXPECT_STREQ(codec->tag, expected[i].tag);
    EXPECT_STREQ(codec->library, expected[i].library);
    EXPECT_EQ(codec->userValue, expected[i].user);
  }
  EXPECT_EQ(gfxGetCodec(3), nullptr);
  // A library without the entry is not kept loaded.
  EXPECT_EQ(GetModuleHandleA("NOCODEC.DLL"), nullptr);
  EXPECT_NE(GetModuleHandleA("TESTCODEC.DLL"), nullptr);
  EXPECT_NE(GetModuleHandleA(upperPath), nullptr);

  gfxTerm();
  EXPECT_EQ(gfxGetCodecCount(), 0);
  EXPECT_EQ(GetModuleHandleA("TESTCODEC.DLL"), nullptr);
  EXPECT_EQ(GetModuleHandleA(upperPath), nullptr);
}

TEST_F(GfxStartupTest, PaletteDisplayTakesStaticColoursFromTheSystemPalette) {
  StartOn(640, 480, 8);
  WindowDc screen(nullptr);
  PALETTEENTRY system[256];
  // The system palette is read after the start, so the clearing realization shows in it.
  ASSERT_EQ(GetSystemPaletteEntries(screen.get(), 0, 256, system), 256u);
  PaletteEntry ours[256];
  ASSERT_EQ(gfxGetPaletteEntries(nullptr, 0, 256, ours), 0);
  // Entries 0 and 9 are the low static end, and 246 and 255 the high end.
  for (int i : {0, 9, 246, 255}) {
    EXPECT_EQ(ours[i].red, system[i].peRed) << i;
    EXPECT_EQ(ours[i].green, system[i].peGreen) << i;
    EXPECT_EQ(ours[i].blue, system[i].peBlue) << i;
  }
  // The free entries were emptied for the first realization.
  EXPECT_EQ(system[100].peRed + system[100].peGreen + system[100].peBlue, 0);
}

}  // namespace
}  // namespace vorlak::gfx::test_support
