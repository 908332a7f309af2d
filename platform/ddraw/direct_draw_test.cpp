// The DirectDraw object: reached by name, its interfaces and references,
// the driver's capabilities, cooperative levels, display modes and the
// vertical blank.
#include <future>
#include <thread>
#include <vector>

#include "ddraw/ddraw_test_support.h"
#include "platform/testing/clock.h"
#include "platform/testing/directdraw.h"
#include "platform/testing/display.h"
#include "win/gdi.h"
#include "win/winmm.h"

namespace platform::ddraw::test {
namespace {

// The library is found by its file name, and only DirectDrawCreate is exported: asking for
// DirectDrawCreateEx has to give null.
TEST(DirectDrawModule, IsFoundByNameAndHandsOutBothInterfaceVersions) {
  HMODULE module = LoadLibraryA("ddraw.dll");
  ASSERT_NE(module, nullptr);
  const auto create = reinterpret_cast<LPDIRECTDRAWCREATE>(GetProcAddress(module, "DirectDrawCreate"));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(GetProcAddress(module, "DirectDrawCreateEx"), nullptr);

  Ref<IDirectDraw> first;
  // A null GUID asks for the display's own driver; the third argument, the outer unknown, is null
  // because aggregation is refused further down.
  ASSERT_EQ(create(nullptr, first.out(), nullptr), DD_OK);
  Ref<IDirectDraw2> second;
  // The IDirectDraw2 pointer is a second reference on the same object, so the shared count is two
  // before the AddRef below.
  ASSERT_EQ(first->QueryInterface(IID_IDirectDraw2, second.outVoid()), DD_OK);
  // Both versions share one count: three references now, two after the
  // first is let go, and the object lives on through the second.
  EXPECT_EQ(first->AddRef(), 3u);
  EXPECT_EQ(first->Release(), 2u);
  // Dropping the first pointer leaves one reference, held by second, which must still answer
  // calls.
  first.Reset();
  DDSURFACEDESC mode = SurfaceDesc();
  EXPECT_EQ(second->GetDisplayMode(&mode), DD_OK);
  // The display starts this test 640 wide, the same width RestoreDisplayMode and the last release
  // go back to in the mode test.
  EXPECT_EQ(mode.dwWidth, 640u);

  Ref<IUnknown> other;
  // A surface interface is not one the DirectDraw object hands out, and the out pointer is cleared
  // on refusal.
  EXPECT_EQ(second->QueryInterface(IID_IDirectDrawSurface, other.outVoid()), E_NOINTERFACE);
  EXPECT_EQ(other.get(), nullptr);

  // Only the display's own driver, no aggregation, somewhere to put it.
  GUID driver{1, 2, 3, {4}};
  // The three refused calls below each check one argument: a non-null GUID that names no driver of
  // the display, a non-null outer unknown, and a null place for the result.
  Ref<IDirectDraw> refused;
  EXPECT_EQ(create(&driver, refused.out(), nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  EXPECT_EQ(create(nullptr, refused.out(), second.get()), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(create(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
  // None of the refused calls may leave an object behind.
  EXPECT_EQ(refused.get(), nullptr);
}

// With the default hooks, the caps hold blits from system memory and the certified flag, no queued
// blits, and no alignment bits, because every default alignment value is zero.
TEST_F(DirectDrawTest, DriverCapsFollowTheTestHooks) {
  DDCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(dd_->GetCaps(&caps, nullptr), DD_OK);
  EXPECT_TRUE(caps.dwCaps & DDCAPS_CANBLTSYSMEM);
  EXPECT_TRUE(caps.dwCaps2 & DDCAPS2_CERTIFIED);
  EXPECT_FALSE(caps.dwCaps & DDCAPS_BLTQUEUE);
  EXPECT_EQ(caps.dwCaps & (DDCAPS_ALIGNBOUNDARYDEST | DDCAPS_ALIGNSIZEDEST | DDCAPS_ALIGNBOUNDARYSRC |
                           DDCAPS_ALIGNSIZESRC),
            0u);
  // SRCCOPY is offered, PATCOPY (needs a brush) is not.
  EXPECT_TRUE(caps.dwRops[0xCC / 32] & (1u << (0xCC % 32)));
  // Each ROP code is bit code % 32 of word code / 32: 0xCC is bit 12 of word 6, and 0xF0 is bit 16
  // of word 7.
  EXPECT_FALSE(caps.dwRops[0xF0 / 32] & (1u << (0xF0 % 32)));

  // Replacing the hooked caps changes what the next GetCaps reports, on the same object, without
  // creating it again.
  auto hooked = platform::test_hooks::DefaultDirectDrawDriverCaps();
  hooked.caps = DDCAPS_BLT | DDCAPS_BLTQUEUE;
  hooked.caps2 = 0;
  hooked.alignBoundaryDest = 4;
  hooked.alignSizeSrc = 8;
  platform::test_hooks::SetDirectDrawDriverCaps(hooked);
  ASSERT_EQ(dd_->GetCaps(&caps, nullptr), DD_OK);
  // The two alignment bits are added to the hooked caps because alignBoundaryDest and alignSizeSrc
  // are non-zero; the two zero alignments add nothing.
  EXPECT_EQ(caps.dwCaps, DDCAPS_BLT | DDCAPS_BLTQUEUE | DDCAPS_ALIGNBOUNDARYDEST | DDCAPS_ALIGNSIZESRC);
  EXPECT_EQ(caps.dwCaps2, 0u);
  EXPECT_EQ(caps.dwAlignBoundaryDest, 4u);
  EXPECT_EQ(caps.dwAlignSizeSrc, 8u);

  DDCAPS wrongSize{};
  // dwSize must be exactly sizeof(DDCAPS): four bytes short is refused, and so is a null driver
  // caps pointer.
  wrongSize.dwSize = sizeof wrongSize - 4;
  EXPECT_EQ(dd_->GetCaps(&wrongSize, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd_->GetCaps(nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, CooperativeLevelNeedsAWindowToTakeTheDisplay) {
  // The level recorded before this test's own calls is expected to be on window_ with flags 0x17.
  const auto last = platform::test_hooks::LastDirectDrawCooperativeLevel();
  EXPECT_EQ(last.window, window_);
  EXPECT_EQ(last.flags, 0x17u);

  struct Case {
    bool withWindow;
    DWORD flags;
    HRESULT expected;
  };
  // Fullscreen and exclusive are refused without a window, and each one is refused without the
  // other; normal cannot be mixed with them, and no flags at all is refused. Normal works with or
  // without a window.
  const Case cases[] = {
      {false, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
      {true, DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
      {true, DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
      {true, DDSCL_NORMAL | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
      {true, 0, DDERR_INVALIDPARAMS},
      {false, DDSCL_NORMAL, DD_OK},
      {true, DDSCL_NORMAL, DD_OK},
  };
  for (const Case& c : cases) {
    // The flags are streamed into the failure message so that a failing case can be told apart.
    EXPECT_EQ(dd_->SetCooperativeLevel(c.withWindow ? window_ : nullptr, c.flags), c.expected) << c.flags;
  }

  // Surfaces need a level first.
  Ref<IDirectDraw> fresh;
  // A second object made here has had no SetCooperativeLevel, unlike dd_.
  ASSERT_EQ(LookUpDirectDrawCreate()(nullptr, fresh.out(), nullptr), DD_OK);
  DDSURFACEDESC desc = OffscreenDesc(4, 4, 16);
  Ref<IDirectDrawSurface> surface;
  EXPECT_EQ(fresh->CreateSurface(&desc, surface.out(), nullptr), DDERR_NOCOOPERATIVELEVELSET);
}

TEST_F(DirectDrawTest, DisplayModeChangesTheEmulatedDisplayAndComesBack) {
  ASSERT_EQ(dd_->SetDisplayMode(800, 600, 8, 0, 0), DD_OK);
  DDSURFACEDESC mode = SurfaceDesc();
  ASSERT_EQ(dd_->GetDisplayMode(&mode), DD_OK);
  EXPECT_EQ(mode.dwWidth, 800u);
  EXPECT_EQ(mode.dwHeight, 600u);
  // The pitch of 800 at 8 bits is 800 * 8 / 8 = 800 bytes, already a multiple of 4.
  EXPECT_EQ(mode.lPitch, 800);
  EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 8u);
  EXPECT_TRUE(mode.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8);
  // The system metrics follow the emulated display, so the mode change shows outside DirectDraw
  // too.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);

  EXPECT_EQ(dd_->SetDisplayMode(1024, 768, 24, 0, 0), DD_OK);
  // A size the display does not offer, or a bit count it does not offer, gives DDERR_INVALIDMODE.
  EXPECT_EQ(dd_->SetDisplayMode(123, 456, 16, 0, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 12, 0, 0), DDERR_INVALIDMODE);
  // The hook makes the display refuse the next change, which reaches the caller as
  // DDERR_UNSUPPORTEDMODE.
  platform::test_hooks::RefuseNextDisplayChange();
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 32, 0, 0), DDERR_UNSUPPORTEDMODE);

  // Back to the mode before the first change, and only once.
  EXPECT_EQ(dd_->RestoreDisplayMode(), DD_OK);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  ASSERT_EQ(dd_->GetDisplayMode(&mode), DD_OK);
  EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 16u);
  EXPECT_EQ(mode.ddpfPixelFormat.dwGBitMask, 0x03E0u);  // the emulated 16-bit display is 5-5-5
  const auto& changes = platform::test_hooks::DisplayModeChanges();
  // Three changes are recorded: 800x600x8, 1024x768x24, and the restore to 16 bits. The invalid
  // and refused attempts leave no entry.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].bitsPerPixel, 8);
  EXPECT_EQ(changes[1].width, 1024);
  EXPECT_EQ(changes[2].bitsPerPixel, 16);

  // The last release also puts the display back.
  ASSERT_EQ(dd_->SetDisplayMode(800, 600, 32, 0, 0), DD_OK);
  dd_.Reset();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
}

TEST_F(DirectDrawTest, EnumeratesTheModesTheDisplayOffers) {
  struct Seen {
    std::vector<DDSURFACEDESC> modes;
    std::size_t stopAfter = 0;
  };
  // The lambda captures nothing, so it converts to the plain function pointer that the callback
  // type needs.
  const LPDDENUMMODESCALLBACK collect = [](DDSURFACEDESC* mode, void* context) -> HRESULT {
    auto* seen = static_cast<Seen*>(context);
    seen->modes.push_back(*mode);
    // A stopAfter of 0 never equals a size of one or more, so such a Seen collects every mode.
    return seen->modes.size() == seen->stopAfter ? DDENUMRET_CANCEL : DDENUMRET_OK;
  };
  Seen all;
  ASSERT_EQ(dd_->EnumDisplayModes(0, nullptr, &all, collect), DD_OK);
  // Every mode the display offers, each one a mode it can be switched to.
  DEVMODEA offered{};
  offered.dmSize = sizeof offered;
  DWORD count = 0;
  while (EnumDisplaySettingsA(nullptr, count, &offered)) ++count;
  ASSERT_EQ(all.modes.size(), count);
  bool sawPalette = false;
  for (const DDSURFACEDESC& mode : all.modes) {
    const DWORD bits = mode.ddpfPixelFormat.dwRGBBitCount;
    sawPalette = sawPalette || (bits == 8 && (mode.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) != 0);
    EXPECT_EQ(mode.dwRefreshRate, 60u);
    // Rows are rounded up to 4 bytes: a 24-bit row of 1366 pixels is 4098 bytes, and (4098 + 3) &
    // ~3 makes it 4100.
    EXPECT_EQ(mode.lPitch, static_cast<LONG>((mode.dwWidth * bits / 8 + 3) & ~3u));
  }
  EXPECT_TRUE(sawPalette);

  // A filter on the width and bit count, and a callback that stops early.
  DDSURFACEDESC filter = SurfaceDesc();
  // Only width and pixel format are flagged, so the height is free; one 800-wide 16-bit mode
  // exists, at 600 high.
  filter.dwFlags = DDSD_WIDTH | DDSD_PIXELFORMAT;
  filter.dwWidth = 800;
  filter.ddpfPixelFormat.dwRGBBitCount = 16;
  Seen some;
  ASSERT_EQ(dd_->EnumDisplayModes(0, &filter, &some, collect), DD_OK);
  ASSERT_EQ(some.modes.size(), 1u);
  EXPECT_EQ(some.modes[0].dwHeight, 600u);
  EXPECT_EQ(some.modes[0].ddpfPixelFormat.dwGBitMask, 0x03E0u);
  Seen first;
  // The callback cancels after the second mode. Enumeration still returns DD_OK, and no further
  // mode is delivered.
  first.stopAfter = 2;
  ASSERT_EQ(dd_->EnumDisplayModes(0, nullptr, &first, collect), DD_OK);
  EXPECT_EQ(first.modes.size(), 2u);
  // A missing callback is refused, even though nothing filters the modes.
  EXPECT_EQ(dd_->EnumDisplayModes(0, nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, VerticalBlankFollowsTheLayerClockAt60Hz) {
  // At 60 Hz, frame n starts at n * 1000 / 60 ms, so 1000 ms is frame 60 and the blank is on at
  // that moment.
  platform::test_hooks::UseManualClock(1000);  // 1000 ms: frame 60 starts exactly here
  BOOL inBlank = FALSE;
  ASSERT_EQ(dd_->GetVerticalBlankStatus(&inBlank), DD_OK);
  EXPECT_TRUE(inBlank);
  // At 1005 ms the clock is 5 ms into frame 60, past the blank.
  platform::test_hooks::SetClock(1005);
  ASSERT_EQ(dd_->GetVerticalBlankStatus(&inBlank), DD_OK);
  EXPECT_FALSE(inBlank);

  // The next blank begins at 1017 ms (frame 61 at 1016.7 ms): the wait
  // ends no earlier, whichever clock step it sees first.
  auto waited = std::async(std::launch::async, [&] {
    const HRESULT result = dd_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    return std::pair{result, timeGetTime()};
  });
  // 1016 ms still falls before frame 61's blank, so the waiting thread must not return on this
  // step.
  platform::test_hooks::SetClock(1016);
  platform::test_hooks::SetClock(1017);
  const auto [result, endedAt] = waited.get();
  EXPECT_EQ(result, DD_OK);
  // timeGetTime in the waiting thread reads the manual clock, so the end time shows which step
  // released the wait.
  EXPECT_EQ(endedAt, 1017u);
  ASSERT_EQ(dd_->GetVerticalBlankStatus(&inBlank), DD_OK);
  EXPECT_TRUE(inBlank);

  // The event form of the wait is not offered, even while the blank itself is available.
  EXPECT_EQ(dd_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGINEVENT, nullptr), DDERR_UNSUPPORTED);
  // With the blank switched off, both the status query and the wait answer E_NOTIMPL.
  platform::test_hooks::SetVerticalBlankAvailable(false);
  EXPECT_EQ(dd_->GetVerticalBlankStatus(&inBlank), E_NOTIMPL);
  EXPECT_EQ(dd_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), E_NOTIMPL);
}

TEST_F(DirectDrawTest, InjectedFailuresAreUsedUpInOrder) {
  // Failures are queued per method name. CreateSurface fails twice with DDERR_OUTOFMEMORY, and
  // then the third call succeeds because the count is used up.
  platform::test_hooks::FailNextDirectDrawCalls("CreateSurface", DDERR_OUTOFMEMORY, 2);
  platform::test_hooks::FailNextDirectDrawCalls("DirectDrawCreate", DDERR_GENERIC);
  Ref<IDirectDrawSurface> surface;
  EXPECT_EQ(Create(OffscreenDesc(4, 4, 16), surface), DDERR_OUTOFMEMORY);
  EXPECT_EQ(Create(OffscreenDesc(4, 4, 16), surface), DDERR_OUTOFMEMORY);
  EXPECT_EQ(Create(OffscreenDesc(4, 4, 16), surface), DD_OK);
  Ref<IDirectDraw> other;
  // The injected failure also covers the create entry point, and it leaves the out pointer null.
  EXPECT_EQ(LookUpDirectDrawCreate()(nullptr, other.out(), nullptr), DDERR_GENERIC);
  EXPECT_EQ(other.get(), nullptr);
}

}  // namespace
}  // namespace platform::ddraw::test
