// Blt between surfaces and onto the primary surface: copies, stretches,
// raster operations, fills, clippers, and what the primary shares with the
// windows on the screen.
#include <climits>

#include "ddraw/ddraw_test_support.h"
#include "platform/testing/directdraw.h"
#include "win/gdi.h"

namespace platform::ddraw::test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr DWORD kRed555 = 0x7C00;
constexpr DWORD kBlue555 = 0x001F;

class DirectDrawBltTest : public DirectDrawTest {
 protected:
  // A 16-bit 5-5-5 surface whose pixel (x, y) holds x + 16 * y.
  void MakeNumbered(Ref<IDirectDrawSurface>& surface, int width, int height) {
    ASSERT_EQ(Create(OffscreenDesc(width, height, 16, DDSCAPS_SYSTEMMEMORY), surface), DD_OK);
    DDSURFACEDESC desc = SurfaceDesc();
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<WORD*>(static_cast<BYTE*>(desc.lpSurface) + y * desc.lPitch);
      for (int x = 0; x < width; ++x) row[x] = static_cast<WORD>(x + 16 * y);
    }
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  }

  static HRESULT Copy(IDirectDrawSurface* to, RECT* toRect, IDirectDrawSurface* from, RECT* fromRect,
                      DWORD rop = SRCCOPY) {
    DDBLTFX effects = Effects();
    effects.dwROP = rop;
    return to->Blt(toRect, from, fromRect, DDBLT_ROP | DDBLT_WAIT, &effects);
  }

  static COLORREF ScreenPixel(int x, int y) {
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    const COLORREF colour = GetPixel(dc, x, y);
    DeleteDC(dc);
    return colour;
  }
};

TEST_F(DirectDrawBltTest, CopiesStretchesAndCombinesBetweenSurfaces) {
  Ref<IDirectDrawSurface> source, dest;
  MakeNumbered(source, 8, 8);
  ASSERT_EQ(Create(OffscreenDesc(16, 16, 16), dest), DD_OK);
  ASSERT_EQ(Fill(dest.get(), nullptr, 0), DD_OK);

  // A plain copy of a part, to another place.
  RECT from{2, 3, 5, 6};
  RECT to{10, 1, 13, 4};
  ASSERT_EQ(Copy(dest.get(), &to, source.get(), &from), DD_OK);
  EXPECT_EQ(ReadRaw(dest.get(), 10, 1), 2u + 16 * 3);
  EXPECT_EQ(ReadRaw(dest.get(), 12, 3), 4u + 16 * 5);
  EXPECT_EQ(ReadRaw(dest.get(), 13, 1), 0u);
  EXPECT_EQ(ReadRaw(dest.get(), 9, 1), 0u);

  // Twice the size: each source pixel covers two by two.
  RECT whole{0, 0, 16, 16};
  ASSERT_EQ(dest->Blt(&whole, source.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {6, 9}, {15, 15}}) {
    EXPECT_EQ(ReadRaw(dest.get(), x, y), static_cast<DWORD>(x / 2 + 16 * (y / 2))) << x << "," << y;
  }

  // Raster operations combine with what is there.
  ASSERT_EQ(Fill(dest.get(), nullptr, 0x0F0F), DD_OK);
  RECT corner{0, 0, 8, 8};
  ASSERT_EQ(Copy(dest.get(), &corner, source.get(), nullptr, SRCINVERT), DD_OK);
  EXPECT_EQ(ReadRaw(dest.get(), 5, 6), (5u + 16 * 6) ^ 0x0F0Fu);
  ASSERT_EQ(Copy(dest.get(), &corner, nullptr, nullptr, DSTINVERT), DD_OK);
  // (the unused top bit of 5-5-5 pixels is not looked at)
  EXPECT_EQ(ReadRaw(dest.get(), 5, 6) & 0x7FFFu, ~((5u + 16 * 6) ^ 0x0F0Fu) & 0x7FFFu);
  EXPECT_EQ(ReadRaw(dest.get(), 8, 8), 0x0F0Fu);

  // A copy into a deeper format converts each colour.
  Ref<IDirectDrawSurface> deep;
  ASSERT_EQ(Create(OffscreenDesc(4, 4, 24), deep), DD_OK);
  ASSERT_EQ(Fill(source.get(), nullptr, kRed555), DD_OK);
  ASSERT_EQ(deep->Blt(nullptr, source.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(ReadRaw(deep.get(), 3, 3), 0xFF0000u);
}

TEST_F(DirectDrawBltTest, RefusesWhatTheDriverCannotDo) {
  Ref<IDirectDrawSurface> source, dest;
  MakeNumbered(source, 8, 8);
  ASSERT_EQ(Create(OffscreenDesc(16, 16, 16), dest), DD_OK);
  DDBLTFX effects = Effects();
  RECT outside{10, 10, 20, 12};
  RECT inverted{5, 5, 2, 6};
  RECT tooBig{0, 0, 9, 8};
  struct Case {
    const char* what;
    HRESULT result;
    HRESULT expected;
  };
  DDBLTFX wrongSize{};
  effects.dwROP = PATCOPY;
  const Case cases[] = {
      {"pattern", dest->Blt(nullptr, nullptr, nullptr, DDBLT_ROP, &effects), DDERR_NORASTEROPHW},
      {"no effects", dest->Blt(nullptr, source.get(), nullptr, DDBLT_ROP, nullptr), DDERR_INVALIDPARAMS},
      {"effects unsized", dest->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &wrongSize), DDERR_INVALIDPARAMS},
      {"copy without source", dest->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS},
      {"colour keys", dest->Blt(nullptr, source.get(), nullptr, DDBLT_KEYSRC, nullptr), DDERR_UNSUPPORTED},
      {"off the surface", dest->Blt(&outside, source.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT},
      {"inverted", dest->Blt(&inverted, source.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT},
      {"source too big", dest->Blt(nullptr, source.get(), &tooBig, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;

  // Alignment demands the driver reports are kept.
  auto caps = platform::test_hooks::DefaultDirectDrawDriverCaps();
  caps.alignBoundaryDest = 4;
  caps.alignSizeSrc = 2;
  platform::test_hooks::SetDirectDrawDriverCaps(caps);
  RECT at2{2, 0, 6, 4};
  RECT at4{4, 0, 8, 4};
  RECT odd{0, 0, 3, 4};
  EXPECT_EQ(dest->Blt(&at2, source.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_XALIGN);
  EXPECT_EQ(dest->Blt(&at4, source.get(), &odd, DDBLT_WAIT, nullptr), DDERR_XALIGN);
  RECT even{0, 0, 4, 4};
  EXPECT_EQ(dest->Blt(&at4, source.get(), &even, DDBLT_WAIT, nullptr), DD_OK);
}

TEST_F(DirectDrawBltTest, ThePrimaryIsTheScreenTheWindowsShowOn) {
  Ref<IDirectDrawSurface> primary, red;
  ASSERT_EQ(CreatePrimary(primary), DD_OK);
  DDSURFACEDESC desc = SurfaceDesc();
  ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, 640u);
  EXPECT_EQ(desc.lPitch, 1280);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, 0x7C00u);  // the emulated 16-bit display is 5-5-5
  EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE);

  ASSERT_EQ(Create(OffscreenDesc(4, 4, 16), red), DD_OK);
  ASSERT_EQ(Fill(red.get(), nullptr, kRed555), DD_OK);
  RECT to{10, 20, 18, 24};  // stretched across
  ASSERT_EQ(primary->Blt(&to, red.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(WindowPixel(window_, 10, 20), kRed);
  EXPECT_EQ(WindowPixel(window_, 17, 23), kRed);
  EXPECT_EQ(WindowPixel(window_, 18, 23), kBlack);
  EXPECT_EQ(ScreenPixel(17, 23), kRed);

  // What a window draws is on the screen a lock hands out, top row first at
  // the pitch, and what is written there goes back into the window.
  HDC dc = GetDC(window_);
  SetPixel(dc, 100, 50, kBlue);
  ReleaseDC(window_, dc);
  ASSERT_EQ(primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  auto* screen = static_cast<BYTE*>(desc.lpSurface);
  EXPECT_EQ(*reinterpret_cast<WORD*>(screen + 50 * desc.lPitch + 100 * 2), 0x001F);
  *reinterpret_cast<WORD*>(screen + 51 * desc.lPitch + 100 * 2) = kRed555;
  ASSERT_EQ(primary->Unlock(desc.lpSurface), DD_OK);
  EXPECT_EQ(WindowPixel(window_, 100, 51), kRed);

  // The primary's own DC draws on the screen and into the window.
  ASSERT_EQ(primary->GetDC(&dc), DD_OK);
  EXPECT_EQ(GetPixel(dc, 100, 50), kBlue);
  SetPixel(dc, 300, 200, kBlue);
  ASSERT_EQ(primary->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(WindowPixel(window_, 300, 200), kBlue);

  // And the screen can be read back out.
  Ref<IDirectDrawSurface> copy;
  ASSERT_EQ(Create(OffscreenDesc(1, 1, 16), copy), DD_OK);
  RECT pixel{300, 200, 301, 201};
  ASSERT_EQ(copy->Blt(nullptr, primary.get(), &pixel, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(ReadRaw(copy.get(), 0, 0), kBlue555);
}

TEST_F(DirectDrawBltTest, ClipperKeepsPrimaryBlitsInsideTheVisibleClientArea) {
  DestroyWindow(window_);
  windows_.clear();
  HWND target = MakeWindow(100, 50, 200, 150);
  HWND above = MakeWindow(250, 150, 100, 100);  // made later: covers the target's lower right
  Ref<IDirectDrawSurface> primary, blue;
  ASSERT_EQ(CreatePrimary(primary), DD_OK);
  ASSERT_EQ(Create(OffscreenDesc(2, 2, 16), blue), DD_OK);
  ASSERT_EQ(Fill(blue.get(), nullptr, kBlue555), DD_OK);

  Ref<IDirectDrawClipper> clipper;
  ASSERT_EQ(dd_->CreateClipper(0, clipper.out(), nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, target), DD_OK);
  HWND bound = nullptr;
  ASSERT_EQ(clipper->GetHWnd(&bound), DD_OK);
  EXPECT_EQ(bound, target);

  DWORD size = 0;
  ASSERT_EQ(clipper->GetClipList(nullptr, nullptr, &size), DD_OK);
  std::vector<BYTE> buffer(size);
  auto* list = reinterpret_cast<RGNDATA*>(buffer.data());
  DWORD tooSmall = size - 1;
  EXPECT_EQ(clipper->GetClipList(nullptr, list, &tooSmall), DDERR_REGIONTOOSMALL);
  ASSERT_EQ(clipper->GetClipList(nullptr, list, &size), DD_OK);
  EXPECT_EQ(list->rdh.nCount, 2u);
  EXPECT_EQ(list->rdh.rcBound.left, 100);
  EXPECT_EQ(list->rdh.rcBound.bottom, 200);
  BOOL changed = TRUE;
  ASSERT_EQ(clipper->IsClipListChanged(&changed), DD_OK);
  EXPECT_FALSE(changed);

  ASSERT_EQ(primary->SetClipper(clipper.get()), DD_OK);
  // The whole screen asked for, the target's uncovered part drawn.
  ASSERT_EQ(primary->Blt(nullptr, blue.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(WindowPixel(target, 0, 0), kBlue);
  EXPECT_EQ(WindowPixel(target, 199, 99), kBlue);
  EXPECT_EQ(WindowPixel(target, 149, 149), kBlue);
  EXPECT_EQ(WindowPixel(target, 150, 100), kBlack);  // under the later window
  EXPECT_EQ(WindowPixel(above, 0, 0), kBlack);
  EXPECT_EQ(ScreenPixel(99, 50), kBlack);
  EXPECT_EQ(ScreenPixel(100, 50), kBlue);
  EXPECT_EQ(ScreenPixel(300, 50), kBlack);

  // With a clipper the rect may leave the surface far behind, and only what
  // lies in the clip list is drawn; a rect wider or taller than a
  // coordinate can count is refused.
  RECT wide{INT_MIN / 2, 60, INT_MAX / 2, 61};
  ASSERT_EQ(Fill(primary.get(), nullptr, 0), DD_OK);
  EXPECT_EQ(primary->Blt(&wide, blue.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(ScreenPixel(100, 60), kBlue);
  EXPECT_EQ(ScreenPixel(99, 60), kBlack);
  EXPECT_EQ(ScreenPixel(100, 61), kBlack);
  ASSERT_EQ(Fill(primary.get(), nullptr, 0), DD_OK);
  EXPECT_EQ(Fill(primary.get(), &wide, kBlue555), DD_OK);
  EXPECT_EQ(ScreenPixel(299, 60), kBlue);
  EXPECT_EQ(ScreenPixel(300, 60), kBlack);
  RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  RECT tall{0, INT_MIN, 10, 1};
  for (RECT* rect : {&huge, &tall}) {
    EXPECT_EQ(primary->Blt(rect, blue.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(Fill(primary.get(), rect, kBlue555), DDERR_INVALIDRECT);
  }

  // Without a window the clipper has nothing to clip to.
  ASSERT_EQ(clipper->SetHWnd(0, nullptr), DD_OK);
  EXPECT_EQ(primary->Blt(nullptr, blue.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_NOCLIPLIST);
  Ref<IDirectDrawClipper> attached;
  ASSERT_EQ(primary->GetClipper(attached.out()), DD_OK);
  EXPECT_EQ(attached.get(), clipper.get());
  ASSERT_EQ(primary->SetClipper(nullptr), DD_OK);
  EXPECT_EQ(primary->GetClipper(attached.out()), DDERR_NOCLIPPERATTACHED);
}

}  // namespace
}  // namespace platform::ddraw::test
