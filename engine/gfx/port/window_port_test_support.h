// The fixture of the window-port tests: a visible popup window, a locked
// window port over its whole client area, and a memory port of the same
// size to read the window's pixels back through.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/port/port_test_support.h"
#include "win/kernel.h"
#include "win/user.h"

namespace vorlak::gfx::test_support {

class WindowPortTest : public GfxPortTest {
 protected:
  // Once the manager runs; `readerDepth` as NewLockedPort takes it.
  void OpenWindowPort(const char* className, int left, int top, std::int16_t width, std::int16_t height,
                      std::int16_t readerDepth = kGfxScreenDepth) {
    className_ = className;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, className, "", WS_POPUP | WS_VISIBLE, left, top, width, height, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    client_ = Rect{0, 0, width, height};
    port_ = gfxCreateWindowPort(&client_, window_, nullptr);
    ASSERT_NE(port_, nullptr);
    ASSERT_EQ(gfxLockPort(port_), 0);
    reader_ = NewLockedPort(width, height, readerDepth);
  }

  void TearDown() override {
    DisposeAllPorts();
    if (window_ != nullptr) DestroyWindow(window_);
    if (className_ != nullptr) UnregisterClassA(className_, GetModuleHandleA(nullptr));
    GfxPortTest::TearDown();
  }

  // The window's pixel at (x, y), read back through the memory port.
  std::uint32_t WindowPixel(int x, int y) {
    EXPECT_EQ(gfxCopyBits(reader_, port_, &client_, &client_, kGfxModeCopy), 0);
    return PixelAt(reader_, x, y);
  }

  HWND window_ = nullptr;
  GfxPort* port_ = nullptr;
  GfxPort* reader_ = nullptr;

 private:
  const char* className_ = nullptr;
  Rect client_{};
};

}  // namespace vorlak::gfx::test_support
