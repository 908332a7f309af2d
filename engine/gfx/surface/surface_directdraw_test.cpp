#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/directdraw/directdraw.h"
#include "gfx/port/port_test_support.h"
#include "gfx/surface/surface_directdraw.h"
#include "gfx/surface/surface_port.h"
#include "platform/testing/directdraw.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxPortTest;

PortRecord& Record(GfxPort* port) { return *CheckPort(port); }

class DirectDrawTest : public GfxPortTest {
 protected:
  void SetUp() override {
    GfxPortTest::SetUp();
    platform::test_hooks::ResetDirectDraw();
  }
  void TearDown() override {
    GfxPortTest::TearDown();
    platform::test_hooks::ResetDirectDraw();
  }
  // DirectDraw on, with the given extra settings lines, on a 16-bit display.
  void StartWith(const std::string& extra) {
    WriteSettings("[DirectDraw]\nfEnable=1\n" + extra);
    StartOn(640, 480, 16);
  }
  static std::vector<std::uint32_t> Pixels(GfxPort* port) {
    std::vector<std::uint32_t> pixels;
    const Rect& r = Record(port).portRect;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right; ++x) pixels.push_back(PixelAt(port, x, y) & DepthMask(port));
    return pixels;
  }
  // Columns of distinct colours.
  static void Stripes(GfxPort* port, int width, int height) {
    for (std::int16_t x = 0; x < width; ++x) {
      Fill(port, {x, 0, static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(height)},
           Rgb(static_cast<std::uint8_t>(8 * x), 0x40, static_cast<std::uint8_t>(0xF8 - 8 * x)));
    }
  }
};

// PixelAt through a DirectDraw surface needs its pixels locked.
class Access {
 public:
  explicit Access(GfxPort* port) : surface_(*Record(port).surface) { ok_ = surface_.BeginAccess() == 0; }
  ~Access() {
    if (ok_) surface_.EndAccess();
  }
  bool ok() const { return ok_; }

 private:
  Surface& surface_;
  bool ok_ = false;
};

TEST_F(DirectDrawTest, DisabledByDefault) {
  StartOn(640, 480, 16);
  GfxPort* port = NewLockedPort(4, 4, 16);
  EXPECT_EQ(Record(port).surface->kind(), SurfaceKind::kDibSection);
  EXPECT_EQ(gfxWaitForVerticalBlank(), kGfxErrNotSupported);
  EXPECT_EQ(gfxNewDirectDrawHandler([](const GfxDirectDrawEvent*, std::uintptr_t) {}, 0), nullptr);
  EXPECT_EQ(gfxGetError(), kGfxErrNotSupported);
  GfxDirectDrawHandler* notAHandler = reinterpret_cast<GfxDirectDrawHandler*>(&port);
  EXPECT_EQ(gfxDisposeDirectDrawHandler(notAHandler), kGfxErrBusy);
  EXPECT_EQ(gfxDisposeDirectDrawHandler(nullptr), kGfxErrBusy);
}

TEST_F(DirectDrawTest, StartSettingsAndUsageChooseTheSurfaces) {
  struct Case {
    const char* settings;
    bool directDraw;
    DWORD memory;
  };
  const Case cases[] = {
      {"", false, 0},  // no offscreen usage allowed
      {"[DirectDraw.DefaultUsage]\nfEnableSystemSurfaces=1\n", true, DDSCAPS_SYSTEMMEMORY},
      {"[DirectDraw.DefaultUsage]\nfEnableVideoSurfaces=1\n", true, DDSCAPS_VIDEOMEMORY},
      // Both: neither cap is asked for and the driver places it.
      {"[DirectDraw.DefaultUsage]\nfEnableSystemSurfaces=1\nfEnableVideoSurfaces=1\n", true, DDSCAPS_VIDEOMEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    StartWith(c.settings);
    GfxPort* port = NewLockedPort(6, 4, 16);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(IsDirectDrawPort(Record(port)), c.directDraw);
    if (c.directDraw) {
      const DWORD caps = static_cast<DirectDrawSurface*>(Record(port).surface)->caps();
      EXPECT_EQ(caps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY), c.memory);
    }
    gfxUnlockPort(port);
    gfxTerm();
  }
  // An uncertified driver is refused when only certified ones may be used.
  auto caps = platform::test_hooks::DefaultDirectDrawDriverCaps();
  caps.caps2 &= ~DDCAPS2_CERTIFIED;
  platform::test_hooks::SetDirectDrawDriverCaps(caps);
  StartWith("fCertifiedDriversOnly=1\n[DirectDraw.DefaultUsage]\nfEnableSystemSurfaces=1\n");
  GfxPort* port = NewLockedPort(6, 4, 16);
  EXPECT_FALSE(IsDirectDrawPort(Record(port)));
  EXPECT_EQ(gfxWaitForVerticalBlank(), kGfxErrNotSupported);
}

// Drawing into DirectDraw surface ports gives the pixels DIB-section ports
// get, copies between them included (those go through DirectDraw blits).
TEST_F(DirectDrawTest, SurfacePortsDrawLikeDibSections) {
  std::vector<std::vector<std::uint32_t>> results;
  for (const char* usage : {"", "[DirectDraw.DefaultUsage]\nfEnableSystemSurfaces=1\n"}) {
    StartWith(usage);
    for (const std::int16_t depth : {std::int16_t{8}, std::int16_t{16}, std::int16_t{24}}) {
      GfxPort* source = NewLockedPort(10, 6, depth);
      GfxPort* target = NewLockedPort(10, 6, depth);
      Stripes(source, 10, 6);
      Fill(target, {0, 0, 10, 6}, Rgb(0, 0, 0));
      const Rect from{0, 0, 6, 4}, to{3, 1, 9, 5}, back{-2, 0, 5, 6}, into{1, 0, 8, 6};
      ASSERT_EQ(gfxCopyBits(target, source, &to, &from, kGfxModeCopy), 0);
      ASSERT_EQ(gfxCopyBits(source, target, &into, &back, kGfxModeCopy), 0);  // partly beyond the surface
      {
        Access a(source), b(target);
        ASSERT_TRUE(a.ok() && b.ok());
        results.push_back(Pixels(source));
        results.push_back(Pixels(target));
      }
      gfxSetPort(source);
      GfxBits bits{};
      ASSERT_EQ(gfxLockBits(&bits), 0);
      // Top-down rows for DirectDraw surfaces, bottom-up for DIB sections;
      // either way the first row in memory is the pointer.
      EXPECT_EQ(bits.pitch > 0, IsDirectDrawPort(Record(source)));
      ASSERT_EQ(gfxUnlockBits(&bits), 0);
      gfxSetPort(nullptr);
      gfxUnlockPort(source);
      gfxUnlockPort(target);
    }
    gfxTerm();
  }
  ASSERT_EQ(results.size(), 12u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(results[i + 6], results[i]) << i;
}

// A copy within one DirectDraw surface port that DirectDraw cannot blit
// (here an 8-bit xor) is drawn by GDI through the port's device context:
// the surface cannot also be locked to read it meanwhile.
TEST_F(DirectDrawTest, CopiesWithinOnePortThatDirectDrawRefusesGoThroughGdi) {
  for (const char* usage : {"", "[DirectDraw.DefaultUsage]\nfEnableSystemSurfaces=1\n"}) {
    SCOPED_TRACE(usage);
    StartWith(usage);
    GfxPort* port = NewLockedPort(16, 4, 8);
    Fill(port, {0, 0, 16, 4}, Index(0x0F));
    Fill(port, {0, 0, 8, 4}, Index(0x35));
    const Rect from{0, 0, 4, 4}, to{8, 0, 12, 4};
    EXPECT_EQ(gfxCopyBits(port, port, &to, &from, kGfxModeXor), 0);
    {
      Access access(port);
      ASSERT_TRUE(access.ok());
      EXPECT_EQ(PixelAt(port, 9, 2), 0x35u ^ 0x0Fu);
      EXPECT_EQ(PixelAt(port, 12, 2), 0x0Fu);
    }
    gfxSetPort(nullptr);
    gfxUnlockPort(port);
    gfxTerm();
  }
}

// Part of a DirectDraw surface, whose rows lie top-down, drawn unstretched
// through GDI as an image lands the rows a DIB section's drawing lands.
TEST_F(DirectDrawTest, UnstretchedImagesOfPartOfASurfaceTakeTheirOwnRows) {
  std::vector<std::vector<std::uint32_t>> results;
  for (const char* usage : {"", "[DirectDraw.DefaultUsage]\nfEnableSystemSurfaces=1\n"}) {
    SCOPED_TRACE(usage);
    StartWith(usage);
    GfxPort* source = NewLockedPort(6, 6, 16);
    GfxPort* target = NewLockedPort(6, 6, 16);
    for (std::int16_t y = 0; y < 6; ++y) {
      for (std::int16_t x = 0; x < 6; ++x) {
        Fill(source, {x, y, static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 1)},
             Rgb(static_cast<std::uint8_t>(40 * y), 0x60, static_cast<std::uint8_t>(40 * x)));
      }
    }
    Fill(target, {0, 0, 6, 6}, Rgb(0, 0, 0));
    Surface& surface = *Record(source).surface;
    ASSERT_EQ(surface.Surface::DrawToPort(Record(target), Rect{0, 2, 6, 5}, PixelRect{0, 1, 6, 4}, SRCCOPY, 0,
                                          SurfaceColors::kRgb),
              0);
    {
      Access access(target);
      ASSERT_TRUE(access.ok());
      results.push_back(Pixels(target));
    }
    gfxSetPort(nullptr);
    gfxUnlockPort(source);
    gfxUnlockPort(target);
    gfxTerm();
  }
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1], results[0]);
  EXPECT_NE(results[0][2 * 6], results[0][3 * 6]);  // the rows drawn are distinct
}

class DirectDrawBlitTest : public DirectDrawTest {
 protected:
  void Open(const std::string& extra = "") {
    StartWith(extra + "[DirectDraw.DefaultUsage]\nfEnableSystemSurfaces=1\n");
    source_ = NewLockedPort(16, 8, 16);
    target_ = NewLockedPort(16, 8, 16);
    ASSERT_TRUE(IsDirectDrawPort(Record(source_)) && IsDirectDrawPort(Record(target_)));
    Stripes(source_, 16, 8);
    Fill(target_, {0, 0, 16, 8}, Rgb(0, 0, 0));
  }
  // The target's clip: count separate one-pixel rectangles in a
  // checkerboard, which no two of them can be joined in.
  void ClipTarget(int count) {
    GfxRegion clip = rgnNew();
    for (int i = 0; i < count; ++i) {
      const auto y = static_cast<std::int16_t>(i / 8);
      const auto x = static_cast<std::int16_t>(2 * (i % 8) + y % 2);
      const Rect dot{x, y, static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 1)};
      rgnUnionRect(clip, &dot);
    }
    gfxSetPort(target_);
    ASSERT_EQ(gfxSetClip(clip), 0);
    rgnDispose(clip);
  }
  GfxErr Copy(const Rect& to, const Rect& from) { return gfxCopyBits(target_, source_, &to, &from, kGfxModeCopy); }
  std::uint32_t At(GfxPort* port, int x, int y) {
    Access access(port);
    return PixelAt(port, x, y);
  }
  GfxPort* source_ = nullptr;
  GfxPort* target_ = nullptr;
};

TEST_F(DirectDrawBlitTest, MoreThanSixtyFourClipRectanglesGoThroughGdi) {
  Open();
  const Rect all{0, 0, 16, 8};
  for (const int count : {64, 65}) {
    SCOPED_TRACE(count);
    ClipTarget(count);
    // A failing blit shows whether DirectDraw was asked at all.
    platform::test_hooks::FailNextDirectDrawCalls("Blt", DDERR_GENERIC, 1);
    const GfxErr error = Copy(all, all);
    if (count == 64) {
      EXPECT_EQ(error, kGfxErrDirectDraw);
      EXPECT_EQ(DirectDrawLastResult(), DDERR_GENERIC);
    } else {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(At(target_, 3, 3), At(source_, 3, 3));
      EXPECT_EQ(At(target_, 2, 3), 0u);  // between the dots: untouched
    }
  }
  platform::test_hooks::FailNextDirectDrawCalls("Blt", DDERR_GENERIC, 0);
}

TEST_F(DirectDrawBlitTest, APortLargerThanItsSurfaceCutsItsBlitsToIt) {
  Open();
  gfxSetPort(target_);
  const Rect larger{0, 0, 32, 16};
  ASSERT_EQ(gfxSetPortRect(&larger), 0);
  // The right half of the copy lands past the surface's 16 columns.
  ASSERT_EQ(Copy({8, 2, 24, 6}, {0, 0, 16, 4}), 0);
  EXPECT_EQ(At(target_, 8, 2), At(source_, 0, 0));
  EXPECT_EQ(At(target_, 15, 5), At(source_, 7, 3));
  EXPECT_EQ(At(target_, 7, 2), 0u);
  EXPECT_EQ(At(target_, 8, 6), 0u);
}

TEST_F(DirectDrawBlitTest, BusyDriverBlitsOnTheWorkerAndLostSurfacesComeBack) {
  Open();
  const Rect all{0, 0, 16, 8};
  platform::test_hooks::SetDirectDrawBusy(1);
  ASSERT_EQ(Copy(all, all), 0);
  EXPECT_EQ(At(target_, 5, 5), At(source_, 5, 5));

  int told = 0;
  GfxDirectDrawHandler* handler = gfxNewDirectDrawHandler(
      [](const GfxDirectDrawEvent* event, std::uintptr_t count) {
        EXPECT_EQ(event->event, 0u);
        ++*reinterpret_cast<int*>(count);
      },
      reinterpret_cast<std::uintptr_t>(&told));
  ASSERT_NE(handler, nullptr);
  platform::test_hooks::LoseDirectDrawSurfaces();
  Fill(target_, {0, 0, 16, 8}, Rgb(0, 0, 0));
  ASSERT_EQ(Copy(all, all), 0);
  EXPECT_EQ(told, 2) << "both surfaces were restored";
  EXPECT_EQ(gfxDisposeDirectDrawHandler(handler), 0);
  EXPECT_EQ(gfxDisposeDirectDrawHandler(handler), kGfxErrBusy);
}

// A handler's handle is not its address: once disposed it stays refused
// even after a new handler took its place (and, without a sanitizer's
// quarantine, its memory), and only the new handler is told.
TEST_F(DirectDrawBlitTest, ADisposedHandlersHandleStaysRefusedAfterANewHandlerTookItsPlace) {
  Open();
  const auto count = [](const GfxDirectDrawEvent*, std::uintptr_t told) { ++*reinterpret_cast<int*>(told); };
  int first = 0;
  int second = 0;
  GfxDirectDrawHandler* stale = gfxNewDirectDrawHandler(count, reinterpret_cast<std::uintptr_t>(&first));
  ASSERT_NE(stale, nullptr);
  ASSERT_EQ(gfxDisposeDirectDrawHandler(stale), 0);
  GfxDirectDrawHandler* fresh = gfxNewDirectDrawHandler(count, reinterpret_cast<std::uintptr_t>(&second));
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, stale);
  EXPECT_EQ(gfxDisposeDirectDrawHandler(stale), kGfxErrBusy);
  platform::test_hooks::LoseDirectDrawSurfaces();
  const Rect all{0, 0, 16, 8};
  ASSERT_EQ(Copy(all, all), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2) << "both surfaces were restored";
  EXPECT_EQ(gfxDisposeDirectDrawHandler(fresh), 0);
}

// A handler that throws ends the notification with error 5; the current
// port is what it was before.
TEST_F(DirectDrawBlitTest, AThrowingHandlerEndsTheNotification) {
  Open();
  int later = 0;
  ASSERT_NE(gfxNewDirectDrawHandler([](const GfxDirectDrawEvent*, std::uintptr_t count) {
              ++*reinterpret_cast<int*>(count);
            }, reinterpret_cast<std::uintptr_t>(&later)),
            nullptr);
  ASSERT_NE(gfxNewDirectDrawHandler([](const GfxDirectDrawEvent*, std::uintptr_t) {
              gfxSetPort(nullptr);
              throw std::runtime_error("handler");
            }, 0),
            nullptr);
  gfxSetPort(target_);
  platform::test_hooks::LoseDirectDrawSurfaces();
  const Rect all{0, 0, 16, 8};
  EXPECT_EQ(Copy(all, all), 5);
  EXPECT_EQ(gfxGetPort(), target_);
  EXPECT_EQ(later, 0) << "the older handler is not told";
}

// A handler may dispose of others while it is told: those not yet told are
// not told any more, and the rest still are.
TEST_F(DirectDrawBlitTest, AHandlerMayDisposeOfOthersWhileTold) {
  Open();
  struct Told {
    int count = 0;
    GfxDirectDrawHandler* victim = nullptr;
  };
  const auto count = [](const GfxDirectDrawEvent*, std::uintptr_t told) { ++reinterpret_cast<Told*>(told)->count; };
  Told oldest, victim, disposer;
  ASSERT_NE(gfxNewDirectDrawHandler(count, reinterpret_cast<std::uintptr_t>(&oldest)), nullptr);
  GfxDirectDrawHandler* doomed = gfxNewDirectDrawHandler(count, reinterpret_cast<std::uintptr_t>(&victim));
  ASSERT_NE(doomed, nullptr);
  disposer.victim = doomed;
  ASSERT_NE(gfxNewDirectDrawHandler(
                [](const GfxDirectDrawEvent*, std::uintptr_t told) {
                  auto* self = reinterpret_cast<Told*>(told);
                  ++self->count;
                  if (self->victim == nullptr) return;
                  EXPECT_EQ(gfxDisposeDirectDrawHandler(self->victim), 0);
                  self->victim = nullptr;
                },
                reinterpret_cast<std::uintptr_t>(&disposer)),
            nullptr);
  platform::test_hooks::LoseDirectDrawSurfaces();
  const Rect all{0, 0, 16, 8};
  ASSERT_EQ(Copy(all, all), 0);
  EXPECT_EQ(disposer.count, 2);
  EXPECT_EQ(victim.count, 0);
  EXPECT_EQ(oldest.count, 2);
}

TEST_F(DirectDrawBlitTest, MisalignedRectsFallBackOrMoveWhenRelaxed) {
  auto caps = platform::test_hooks::DefaultDirectDrawDriverCaps();
  caps.alignBoundaryDest = 4;
  platform::test_hooks::SetDirectDrawDriverCaps(caps);
  for (const bool relaxed : {false, true}) {
    SCOPED_TRACE(relaxed);
    Open(relaxed ? "fRelaxClipping=1\n" : "");
    const Rect to{1, 0, 9, 8}, from{0, 0, 8, 8};
    ASSERT_EQ(Copy(to, from), 0);
    if (relaxed) {
      // The left edge moved to 0: the source spreads over columns 0..8.
      EXPECT_EQ(At(target_, 0, 2), At(source_, 0, 2));
      EXPECT_EQ(At(target_, 8, 2), At(source_, 7, 2));
    } else {
      // GDI drew it where asked.
      EXPECT_EQ(At(target_, 0, 2), 0u);
      EXPECT_EQ(At(target_, 1, 2), At(source_, 0, 2));
      EXPECT_EQ(At(target_, 8, 2), At(source_, 7, 2));
    }
    gfxSetPort(nullptr);
    gfxUnlockPort(source_);
    gfxUnlockPort(target_);
    gfxTerm();
  }
}

// The display port hands out the primary surface's pixels; a memory
// port's pixels are not the screen's, so it has none to hand out.
TEST_F(DirectDrawTest, DisplayBitsAreThePrimarySurface) {
  for (const bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    if (enabled) {
      StartWith("");
    } else {
      StartOn(640, 480, 16);
    }
    PortRecord* display = NewDisplayPort();
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(gfxLockPort(HandleOf(display)), 0);
    GfxPort* memory = NewLockedPort(4, 4, kGfxPlainMemoryPort);
    GfxBits bits{};
    gfxSetPort(memory);
    EXPECT_EQ(gfxLockBits(&bits), kGfxErrNotSupported);
    gfxSetPort(HandleOf(display));
    if (!enabled) {
      EXPECT_EQ(gfxLockBits(&bits), kGfxErrNotSupported);
    } else {
      ASSERT_EQ(gfxLockBits(&bits), 0);
      EXPECT_EQ(bits.surfaceBounds.right, 640);
      EXPECT_EQ(bits.surfaceBounds.bottom, 480);
      EXPECT_EQ(bits.depth, 16);
      EXPECT_GE(bits.pitch, 640 * 2);
      EXPECT_NE(bits.pixels, nullptr);
      EXPECT_EQ(gfxUnlockBits(&bits), 0);
      EXPECT_EQ(gfxUnlockBits(&bits), kGfxErrPortNotLocked);
    }
    gfxSetPort(nullptr);
    gfxUnlockPort(HandleOf(display));
    gfxTerm();
  }
}

// Once the manager has stopped, nothing takes the display through
// DirectDraw again: there would be no stop left to let go of it.
TEST_F(DirectDrawTest, NothingStartsDirectDrawAfterTheStop) {
  StartWith("");
  platform::test_hooks::SetVerticalBlankAvailable(false);
  EXPECT_EQ(gfxWaitForVerticalBlank(), kGfxErrNotSupported);
  ASSERT_NE(platform::test_hooks::LastDirectDrawCooperativeLevel().window, nullptr);
  gfxTerm();
  platform::test_hooks::ResetDirectDraw();
  platform::test_hooks::SetVerticalBlankAvailable(false);
  EXPECT_EQ(gfxNewDirectDrawHandler([](const GfxDirectDrawEvent*, std::uintptr_t) {}, 0), nullptr);
  EXPECT_EQ(gfxGetError(), kGfxErrNotSupported);
  EXPECT_EQ(gfxWaitForVerticalBlank(), kGfxErrNotSupported);
  EXPECT_EQ(platform::test_hooks::LastDirectDrawCooperativeLevel().window, nullptr);
}

TEST_F(DirectDrawTest, VerticalBlankWithoutOneIsNotSupported) {
  StartWith("");
  platform::test_hooks::SetVerticalBlankAvailable(false);
  EXPECT_EQ(gfxWaitForVerticalBlank(), kGfxErrNotSupported);
  platform::test_hooks::FailNextDirectDrawCalls("GetVerticalBlankStatus", DDERR_GENERIC, 1);
  platform::test_hooks::SetVerticalBlankAvailable(true);
  EXPECT_EQ(gfxWaitForVerticalBlank(), kGfxErrDirectDraw);
}

}  // namespace
}  // namespace vorlak::gfx
