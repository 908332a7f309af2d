// Surfaces: making them, their memory through Lock and through GetDC, what
// they refuse, and losing and restoring them.
#include "ddraw/ddraw_test_support.h"
#include "platform/testing/directdraw.h"
#include "platform/testing/display.h"
#include "win/gdi.h"

namespace platform::ddraw::test {
namespace {

using DirectDrawSurfaceTest = DirectDrawTest;

// For each depth, the surface should report a pitch rounded up to four bytes. Bytes written
// through one Lock should still be there at the next. A rect lock should point inside the same
// memory, and GDI should read and write that memory too.
TEST_F(DirectDrawSurfaceTest, OffscreenPixelsSurviveLockAndShowThroughTheirDc) {
  struct Case {
    int bits;
    DWORD raw;          // a pixel value written through Lock
    COLORREF colour;    // what GDI reads of it
  };
  const Case cases[] = {
      {8, 0, RGB(0, 0, 0)},                  // index 0 of the display's palette is black
      {16, 0x7C00, RGB(255, 0, 0)},          // 5-5-5 red
      {24, 0x0000FF, RGB(0, 0, 255)},        // 8-8-8 blue
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    Ref<IDirectDrawSurface> surface;
    ASSERT_EQ(Create(OffscreenDesc(7, 5, c.bits, DDSCAPS_SYSTEMMEMORY), surface), DD_OK);
    DDSURFACEDESC desc = SurfaceDesc();
    ASSERT_EQ(surface->GetSurfaceDesc(&desc), DD_OK);
    const int bytes = c.bits / 8;
    // Row bytes are rounded up to a multiple of four: 7 pixels give 8 bytes at 8 bits, 14 become
    // 16 at 16 bits, 21 become 24 at 24 bits.
    EXPECT_EQ(desc.lPitch, (7 * bytes + 3) & ~3);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(c.bits));
    // The reported caps are exactly offscreen plain and system memory, with no write-only since
    // none was asked for.
    EXPECT_EQ(desc.ddsCaps.dwCaps, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);

    // Every pixel a distinct value, written top-down through the pitch.
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    auto* bits = static_cast<BYTE*>(desc.lpSurface);
    for (int y = 0; y < 5; ++y) {
      // Each byte's value depends on both its row and its column, so a wrong pitch or row order
      // shows up as a mismatch. For example, row 2, byte 3 holds 2*31+3+1 = 66.
      for (int x = 0; x < 7 * bytes; ++x) bits[y * desc.lPitch + x] = static_cast<BYTE>(y * 31 + x + 1);
    }
    // Overwrites pixel (3,2) with the case's raw value, which GetPixel reads back as colour later.
    std::memcpy(bits + 2 * desc.lPitch + 3 * bytes, &c.raw, static_cast<std::size_t>(bytes));
    ASSERT_EQ(surface->Unlock(desc.lpSurface), DD_OK);

    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    bits = static_cast<BYTE*>(desc.lpSurface);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7 * bytes; ++x) {
        // Skips the bytes of pixel (3,2), which now hold the raw value instead of the pattern.
        if (y == 2 && x / bytes == 3) continue;
        ASSERT_EQ(bits[y * desc.lPitch + x], static_cast<BYTE>(y * 31 + x + 1)) << x << "," << y;
      }
    }
    // A lock of a rect points at the rect's first pixel.
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
    RECT part{3, 2, 5, 4};
    ASSERT_EQ(surface->Lock(&part, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // For rect {3,2,5,4} the offset is top*pitch + left*bytes; at 16 bits that is 2*16 + 3*2 = 38
    // bytes.
    EXPECT_EQ(desc.lpSurface, bits + 2 * desc.lPitch + 3 * bytes);
    ASSERT_EQ(surface->Unlock(desc.lpSurface), DD_OK);

    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    // The raw value written through Lock reads back through GDI as the case's colour.
    EXPECT_EQ(GetPixel(dc, 3, 2), c.colour);
    // GDI draws on the same memory Lock hands out.
    SetPixel(dc, 0, 0, c.colour);
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    // Writing the colour through GDI and reading the raw pixel back closes the round trip in the
    // other direction.
    EXPECT_EQ(ReadRaw(surface.get(), 0, 0), c.raw);
  }
}

// Only one of a lock or a device context can be out at a time. The test also checks the error
// codes for unlocking or releasing what is not out.
TEST_F(DirectDrawSurfaceTest, LockAndDcExcludeEachOther) {
  Ref<IDirectDrawSurface> surface;
  ASSERT_EQ(Create(OffscreenDesc(8, 8, 16), surface), DD_OK);
  DDSURFACEDESC desc = SurfaceDesc();
  EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);

  ASSERT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DD_OK);
  HDC dc = nullptr;
  EXPECT_EQ(surface->GetDC(&dc), DDERR_SURFACEBUSY);
  EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DDERR_SURFACEBUSY);
  // A fill on the locked surface is refused as busy as well.
  EXPECT_EQ(Fill(surface.get(), nullptr, 0), DDERR_SURFACEBUSY);
  int elsewhere = 0;
  // A pointer other than the locked one is rejected and leaves the lock held, as the next Unlock
  // succeeding shows.
  EXPECT_EQ(surface->Unlock(&elsewhere), DDERR_INVALIDPARAMS);
  ASSERT_EQ(surface->Unlock(desc.lpSurface), DD_OK);
  EXPECT_EQ(surface->Unlock(desc.lpSurface), DDERR_NOTLOCKED);

  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  HDC second = nullptr;
  // A second DC cannot be taken while one is out.
  EXPECT_EQ(surface->GetDC(&second), DDERR_DCALREADYCREATED);
  EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DDERR_SURFACEBUSY);
  // A null DC is rejected without giving back the DC that is out.
  EXPECT_EQ(surface->ReleaseDC(nullptr), DDERR_INVALIDPARAMS);
  ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(surface->ReleaseDC(dc), DDERR_NODC);
  // The surface's memory outlives a DC left out at the last release.
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
}

// Each bad description must fail with its own code and hand back no surface.
TEST_F(DirectDrawSurfaceTest, BadDescriptionsAreRefused) {
  Ref<IDirectDrawSurface> surface;
  EXPECT_EQ(dd_->CreateSurface(nullptr, surface.out(), nullptr), DDERR_INVALIDPARAMS);

  struct Case {
    const char* what;
    DDSURFACEDESC desc;
    HRESULT expected;
  };
  std::vector<Case> cases;
  cases.push_back({"no size field", OffscreenDesc(4, 4, 16), DDERR_INVALIDPARAMS});
  cases.back().desc.dwSize = 0;
  cases.push_back({"zero width", OffscreenDesc(0, 4, 16), DDERR_INVALIDPARAMS});
  // 100000 exceeds the 16384 limit on a side.
  cases.push_back({"huge", OffscreenDesc(100000, 4, 16), DDERR_INVALIDPARAMS});
  cases.push_back({"no height", OffscreenDesc(4, 4, 16), DDERR_INVALIDPARAMS});
  cases.back().desc.dwFlags &= ~DDSD_HEIGHT;
  // A 4-bit format is rejected as an unsupported mode rather than as invalid parameters.
  cases.push_back({"4 bits", OffscreenDesc(4, 4, 4), DDERR_UNSUPPORTEDMODE});
  cases.push_back({"odd masks", OffscreenDesc(4, 4, 16), DDERR_UNSUPPORTEDMODE});
  // A red mask of 0x000F is not a layout the surfaces accept.
  cases.back().desc.ddpfPixelFormat.dwRBitMask = 0x000F;
  cases.push_back({"8 bits unindexed", OffscreenDesc(4, 4, 8), DDERR_UNSUPPORTEDMODE});
  // 8 bits with plain RGB and no palette-indexed flag is refused.
  cases.back().desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
  cases.push_back({"both memories", OffscreenDesc(4, 4, 16, DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY),
                   DDERR_INVALIDCAPS});
  // Flip and complex caps are outside the offered set.
  cases.push_back({"flipping chain", OffscreenDesc(4, 4, 16, DDSCAPS_FLIP | DDSCAPS_COMPLEX), DDERR_INVALIDCAPS});
  DDSURFACEDESC sizedPrimary = OffscreenDesc(4, 4, 16);
  // The primary path refuses the size and format flags that OffscreenDesc sets.
  sizedPrimary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  cases.push_back({"primary with a size", sizedPrimary, DDERR_INVALIDPARAMS});
  for (const Case& c : cases) {
    EXPECT_EQ(Create(c.desc, surface), c.expected) << c.what;
    EXPECT_EQ(surface.get(), nullptr) << c.what;
  }

  // The display's format when none is given; a second primary is refused.
  DDSURFACEDESC plain = OffscreenDesc(4, 4, 16);
  // With no pixel format flag, the surface takes the screen's format.
  plain.dwFlags &= ~DDSD_PIXELFORMAT;
  ASSERT_EQ(Create(plain, surface), DD_OK);
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  ASSERT_EQ(surface->GetPixelFormat(&format), DD_OK);
  EXPECT_EQ(format.dwRBitMask, 0x7C00u);  // the emulated 16-bit display is 5-5-5
  EXPECT_EQ(surface->GetPixelFormat(nullptr), DDERR_INVALIDPARAMS);
  Ref<IDirectDrawSurface> primary, another;
  ASSERT_EQ(CreatePrimary(primary), DD_OK);
  // A second primary is refused while the first is alive; releasing the first allows one again.
  EXPECT_EQ(CreatePrimary(another), DDERR_PRIMARYSURFACEALREADYEXISTS);
  primary.Reset();
  EXPECT_EQ(CreatePrimary(another), DD_OK);
}

TEST_F(DirectDrawSurfaceTest, ModeChangeLosesSurfacesAndThePrimaryNeedsRemaking) {
  Ref<IDirectDrawSurface> offscreen, primary;
  ASSERT_EQ(Create(OffscreenDesc(8, 8, 16, DDSCAPS_VIDEOMEMORY), offscreen), DD_OK);
  ASSERT_EQ(CreatePrimary(primary), DD_OK);
  // Fills with a value that must still be there after the surface is lost and restored.
  ASSERT_EQ(Fill(offscreen.get(), nullptr, 0x1234), DD_OK);

  ASSERT_EQ(dd_->SetDisplayMode(800, 600, 24, 0, 0), DD_OK);
  DDSURFACEDESC desc = SurfaceDesc();
  HDC dc = nullptr;
  // After the mode change both surfaces refuse every use with DDERR_SURFACELOST.
  for (IDirectDrawSurface* surface : {offscreen.get(), primary.get()}) {
    EXPECT_EQ(surface->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(surface->GetDC(&dc), DDERR_SURFACELOST);
    EXPECT_EQ(Fill(surface, nullptr, 0), DDERR_SURFACELOST);
  }
  EXPECT_EQ(primary->Blt(nullptr, offscreen.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);

  // An offscreen bitmap fits any display mode, so Restore succeeds and keeps its pixels.
  EXPECT_EQ(offscreen->Restore(), DD_OK);
  EXPECT_EQ(offscreen->IsLost(), DD_OK);
  EXPECT_EQ(ReadRaw(offscreen.get(), 7, 7), 0x1234u);
  // The primary was made for the old mode: it must be made again.
  EXPECT_EQ(primary->Restore(), DDERR_WRONGMODE);
  primary.Reset();
  ASSERT_EQ(CreatePrimary(primary), DD_OK);
  ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, 800u);
  // 800 pixels at 3 bytes each make a 2400-byte pitch.
  EXPECT_EQ(desc.lPitch, 2400);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 24u);

  // A mode change while a surface is locked would pull the screen from
  // under the lock.
  ASSERT_EQ(offscreen->Lock(nullptr, &desc, 0, nullptr), DD_OK);
  // Even a lock on an offscreen surface holds the display mode.
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DDERR_SURFACEBUSY);
  ASSERT_EQ(offscreen->Unlock(nullptr), DD_OK);
}

// The display mode changed from outside DirectDraw (the display settings,
// another DirectDraw object) while the primary is locked: refused, so the
// locked pointer keeps pointing at the screen; allowed again after Unlock.
TEST_F(DirectDrawSurfaceTest, LockedPrimaryHoldsTheDisplayModeForEveryCaller) {
  Ref<IDirectDrawSurface> primary;
  ASSERT_EQ(CreatePrimary(primary), DD_OK);
  DDSURFACEDESC desc = SurfaceDesc();
  ASSERT_EQ(primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  mode.dmPelsWidth = 800;
  mode.dmPelsHeight = 600;
  mode.dmBitsPerPel = 24;
  // Clears earlier recorded changes so the emptiness check below sees only changes tried during
  // the lock.
  platform::test_hooks::ClearDisplayModeChanges();
  EXPECT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_FAILED);
  EXPECT_FALSE(platform::test_hooks::SetDisplayMode(640, 480, 8));
  EXPECT_TRUE(platform::test_hooks::DisplayModeChanges().empty());
  // The same mode again changes nothing and is no trouble.
  mode.dmPelsWidth = desc.dwWidth;
  mode.dmPelsHeight = desc.dwHeight;
  mode.dmBitsPerPel = desc.ddpfPixelFormat.dwRGBBitCount;
  // Asking for the current mode while locked is accepted, since nothing moves.
  EXPECT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL);
  // The locked memory is still the screen's (the sanitizer sees a write
  // to freed memory otherwise).
  std::memset(desc.lpSurface, 0x5A, static_cast<std::size_t>(desc.lPitch) * desc.dwHeight);
  EXPECT_EQ(primary->IsLost(), DD_OK);
  ASSERT_EQ(primary->Unlock(nullptr), DD_OK);
  // Once unlocked, the same change succeeds and the primary becomes lost.
  EXPECT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, 8));
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
}

// Losing surfaces without a mode change leaves both restorable, and each must be restored before a
// blit between them works.
TEST_F(DirectDrawSurfaceTest, SurfacesLostWithoutModeChangeAllRestore) {
  Ref<IDirectDrawSurface> offscreen, primary;
  ASSERT_EQ(Create(OffscreenDesc(8, 8, 8), offscreen), DD_OK);
  ASSERT_EQ(CreatePrimary(primary), DD_OK);
  platform::test_hooks::LoseDirectDrawSurfaces();
  EXPECT_EQ(primary->Blt(nullptr, offscreen.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(primary->Restore(), DD_OK);
  // The primary is back, but the still-lost source makes the blit fail.
  EXPECT_EQ(primary->Blt(nullptr, offscreen.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(offscreen->Restore(), DD_OK);
  RECT small{0, 0, 8, 8};
  // An 8x8 destination over the whole 8x8 source succeeds once both are restored.
  EXPECT_EQ(primary->Blt(&small, offscreen.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
}

// Once the DirectDraw object is released, its surfaces answer every call with DDERR_INVALIDOBJECT.
// A lock taken earlier can still be given back.
TEST_F(DirectDrawSurfaceTest, SurfacesOutlivingTheirObjectRefuseEveryCall) {
  Ref<IDirectDrawSurface> offscreen, primary;
  ASSERT_EQ(Create(OffscreenDesc(8, 8, 16), offscreen), DD_OK);
  ASSERT_EQ(CreatePrimary(primary), DD_OK);
  DDSURFACEDESC desc = SurfaceDesc();
  ASSERT_EQ(offscreen->Lock(nullptr, &desc, 0, nullptr), DD_OK);
  EXPECT_EQ(dd_->Release(), 0u);
  // The object is already released, so the Ref is made to forget it rather than release it again.
  dd_.release();

  HDC dc = nullptr;
  DDSCAPS caps{};
  for (IDirectDrawSurface* surface : {offscreen.get(), primary.get()}) {
    EXPECT_EQ(surface->IsLost(), DDERR_INVALIDOBJECT);
    EXPECT_EQ(surface->GetCaps(&caps), DDERR_INVALIDOBJECT);
    EXPECT_EQ(surface->GetDC(&dc), DDERR_INVALIDOBJECT);
    EXPECT_EQ(surface->Restore(), DDERR_INVALIDOBJECT);
    EXPECT_EQ(Fill(surface, nullptr, 0), DDERR_INVALIDOBJECT);
  }
  // A lock taken before can still be given back.
  EXPECT_EQ(offscreen->Unlock(desc.lpSurface), DD_OK);
}

// While the driver is busy, an asynchronous blit or a Lock without DDLOCK_WAIT is refused with
// DDERR_WASSTILLDRAWING. A blit with DDBLT_WAIT goes through.
TEST_F(DirectDrawSurfaceTest, BusyDriverRefusesCallsThatDoNotWait) {
  Ref<IDirectDrawSurface> surface;
  ASSERT_EQ(Create(OffscreenDesc(8, 8, 16), surface), DD_OK);
  platform::test_hooks::SetDirectDrawBusy(2);
  DDBLTFX effects = Effects();
  effects.dwFillColor = 0x7FFF;
  EXPECT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_ASYNC, &effects), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects), DD_OK);
  DDSURFACEDESC desc = SurfaceDesc();
  EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DDERR_WASSTILLDRAWING);
  // A repeated Lock without waiting goes through after the first refusal.
  EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DD_OK);
  EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
  // The fill from the waited blit is in the pixels.
  EXPECT_EQ(ReadRaw(surface.get(), 3, 3), 0x7FFFu);
}

}  // namespace
}  // namespace platform::ddraw::test
