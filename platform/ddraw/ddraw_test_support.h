// Shared pieces of the DirectDraw tests: references that release
// themselves, a DirectDraw object reached by name as the engine reaches it,
// shown windows, and a driver and display put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/testing/clock.h"
#include "platform/testing/directdraw.h"
#include "platform/testing/display.h"
#include "win/ddraw.h"
#include "win/kernel.h"
#include "win/user.h"

namespace platform::ddraw::test {

// One reference to an object, released at the end.
template <typename Interface>
class Ref {
 public:
  Ref() = default;
  explicit Ref(Interface* p) : p_(p) {}
  ~Ref() { Reset(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  Interface* operator->() const { return p_; }
  Interface* get() const { return p_; }
  Interface** out() {
    Reset();
    return &p_;
  }
  void** outVoid() { return reinterpret_cast<void**>(out()); }
  Interface* release() { return std::exchange(p_, nullptr); }
  void Reset() {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }

 private:
  Interface* p_ = nullptr;
};

inline LPDIRECTDRAWCREATE LookUpDirectDrawCreate() {
  HMODULE module = LoadLibraryA("DDRAW.DLL");
  if (module == nullptr) return nullptr;
  return reinterpret_cast<LPDIRECTDRAWCREATE>(GetProcAddress(module, "DirectDrawCreate"));
}

inline DDSURFACEDESC SurfaceDesc() {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  return desc;
}

// 8 bits palette-indexed, 16 bits 5-5-5 or 24 bits.
inline DDPIXELFORMAT FormatOfDepth(int bits) {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  format.dwFlags = DDPF_RGB | (bits == 8 ? DDPF_PALETTEINDEXED8 : 0);
  format.dwRGBBitCount = static_cast<DWORD>(bits);
  if (bits == 16) {
    format.dwRBitMask = 0x7C00;
    format.dwGBitMask = 0x03E0;
    format.dwBBitMask = 0x001F;
  } else if (bits == 24) {
    format.dwRBitMask = 0xFF0000;
    format.dwGBitMask = 0x00FF00;
    format.dwBBitMask = 0x0000FF;
  }
  return format;
}

inline DDSURFACEDESC OffscreenDesc(int width, int height, int bits, DWORD extraCaps = 0) {
  DDSURFACEDESC desc = SurfaceDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddpfPixelFormat = FormatOfDepth(bits);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | extraCaps;
  return desc;
}

inline DDBLTFX Effects() {
  DDBLTFX effects{};
  effects.dwSize = sizeof effects;
  return effects;
}

// A DirectDraw object (as IDirectDraw2) holding a shown window full screen;
// the driver, the display and the clock are put back afterwards.
class DirectDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "DirectDrawTest";
    RegisterClassA(&windowClass);
    window_ = MakeWindow(0, 0, 640, 480);
    const LPDIRECTDRAWCREATE create = LookUpDirectDrawCreate();
    ASSERT_NE(create, nullptr);
    Ref<IDirectDraw> first;
    ASSERT_EQ(create(nullptr, first.out(), nullptr), DD_OK);
    ASSERT_EQ(first->QueryInterface(IID_IDirectDraw2, dd_.outVoid()), DD_OK);
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_NOWINDOWCHANGES |
                                                    DDSCL_EXCLUSIVE),
              DD_OK);
  }

  void TearDown() override {
    dd_.Reset();
    for (HWND window : windows_) DestroyWindow(window);
    UnregisterClassA("DirectDrawTest", nullptr);
    platform::test_hooks::ResetDirectDraw();
    platform::test_hooks::SetDisplayMode(640, 480, 16);
    platform::test_hooks::ClearDisplayModeChanges();
    platform::test_hooks::UseRealClock();
  }

  HWND MakeWindow(int x, int y, int width, int height) {
    HWND window = CreateWindowA("DirectDrawTest", "surface", WS_POPUP, x, y, width, height, nullptr, nullptr,
                                nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    windows_.push_back(window);
    return window;
  }

  HRESULT Create(DDSURFACEDESC desc, Ref<IDirectDrawSurface>& surface) {
    return dd_->CreateSurface(&desc, surface.out(), nullptr);
  }
  HRESULT CreatePrimary(Ref<IDirectDrawSurface>& surface) {
    DDSURFACEDESC desc = SurfaceDesc();
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    return Create(desc, surface);
  }

  // Fills a surface with one raw pixel value through Blt.
  static HRESULT Fill(IDirectDrawSurface* surface, RECT* rect, DWORD raw) {
    DDBLTFX effects = Effects();
    effects.dwFillColor = raw;
    return surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects);
  }

  // A raw pixel read through Lock (8 bits and up).
  static std::uint32_t ReadRaw(IDirectDrawSurface* surface, int x, int y) {
    DDSURFACEDESC desc = SurfaceDesc();
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return 0xDEADBEEF;
    std::uint32_t raw = 0;
    const auto* row = static_cast<const BYTE*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(y) * desc.lPitch;
    std::memcpy(&raw, row + x * (desc.ddpfPixelFormat.dwRGBBitCount / 8), desc.ddpfPixelFormat.dwRGBBitCount / 8);
    surface->Unlock(desc.lpSurface);
    return raw;
  }

  // A colour as a window shows it, through the window's device context.
  static COLORREF WindowPixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
  }

  Ref<IDirectDraw2> dd_;
  HWND window_ = nullptr;
  std::vector<HWND> windows_;
};

}  // namespace platform::ddraw::test
