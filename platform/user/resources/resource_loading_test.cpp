// A module's bitmaps and raw data through LoadBitmapA and FindResourceA,
// icons drawn with DrawIcon, and the small system queries beside them.
#include <gtest/gtest.h>

#include <thread>

#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// The module handle of the running test program, whose resources every test reads.
HINSTANCE TestProgram() { return GetModuleHandleA(nullptr); }

TEST(ModuleResources, BitmapsLoadAsTheirPixels) {
  HBITMAP bitmap = LoadBitmapA(TestProgram(), MAKEINTRESOURCEA(300));
  ASSERT_NE(bitmap, nullptr);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  // The expected colours of bitmap 300's top-left 4x2 pixels, indexed by row and then column, read
  // back through a memory DC that holds the bitmap.
  const COLORREF expected[2][4] = {{RGB(0, 0, 0), RGB(255, 255, 255), RGB(0xC0, 0xC0, 0xC0), RGB(0, 0x80, 0)},
                                   {RGB(0x80, 0x80, 0x80), RGB(0x40, 0x40, 0x40), RGB(0, 0, 0x80), RGB(255, 255, 255)}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(memory, x, y), expected[y][x]) << x << "," << y;
  }
  // The DC gets its original bitmap back before the DC and then the bitmap are deleted.
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
  // An id with no bitmap yields null and sets ERROR_RESOURCE_NAME_NOT_FOUND.
  EXPECT_EQ(LoadBitmapA(TestProgram(), MAKEINTRESOURCEA(301)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST(ModuleResources, RawDataIsFoundLoadedAndSized) {
  HRSRC found = FindResourceA(TestProgram(), MAKEINTRESOURCEA(300), RT_RCDATA);
  ASSERT_NE(found, nullptr);
  // Data resource 300 is five bytes long; the test checks only its second and last bytes.
  EXPECT_EQ(SizeofResource(TestProgram(), found), 5u);
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(TestProgram(), found)));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[1], 3);
  EXPECT_EQ(bytes[4], 0xFF);
  // Other kinds, ids and made-up handles find nothing.
  EXPECT_EQ(FindResourceA(TestProgram(), MAKEINTRESOURCEA(300), MAKEINTRESOURCEA(6)), nullptr);
  EXPECT_EQ(FindResourceA(TestProgram(), MAKEINTRESOURCEA(302), RT_RCDATA), nullptr);
  int notAResource = 0;
  // A handle that points at an ordinary int, not at anything FindResourceA returned, loads nothing
  // and has size zero.
  EXPECT_EQ(LoadResource(TestProgram(), reinterpret_cast<HRSRC>(&notAResource)), nullptr);
  EXPECT_EQ(SizeofResource(TestProgram(), reinterpret_cast<HRSRC>(&notAResource)), 0u);
}

TEST(ModuleResources, IconsMaskBlackenWhitenAndInvert) {
  HICON icon = LoadIconA(TestProgram(), MAKEINTRESOURCEA(300));
  ASSERT_NE(icon, nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 6;
  // A negative height makes the DIB top-down, so row 0 is the first scanline of this 6x1 strip at
  // 32 bits per pixel.
  info.bmiHeader.biHeight = -1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(memory, target);
  // A known fill colour lets untouched, transparent and inverted pixels be told apart.
  for (int x = 0; x < 6; ++x) SetPixel(memory, x, 0, RGB(0x10, 0x20, 0x30));
  // Drawn at x=1, the icon's first pixel lands on x=1, so x=0 stays outside the icon.
  EXPECT_TRUE(DrawIcon(memory, 1, 0, icon));
  EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0x10, 0x20, 0x30));  // outside the icon
  EXPECT_EQ(GetPixel(memory, 1, 0), RGB(0x10, 0x20, 0x30));  // transparent
  EXPECT_EQ(GetPixel(memory, 2, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(memory, 3, 0), RGB(255, 255, 255));
  // Inverting flips each channel: 0x10, 0x20 and 0x30 become 0xEF, 0xDF and 0xCF.
  EXPECT_EQ(GetPixel(memory, 4, 0), RGB(0xEF, 0xDF, 0xCF));  // inverted
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(target);
  EXPECT_TRUE(DestroyIcon(icon));
  // A destroyed icon handle no longer draws.
  EXPECT_FALSE(DrawIcon(memory, 0, 0, icon));
}

TEST(SystemQueries, ThreadsHaveADesktopWhileTheyRunAndTheKeyDelayIsTheDefault) {
  EXPECT_NE(GetThreadDesktop(GetCurrentThreadId()), nullptr);
  DWORD other = 0;
  // The id is read inside the thread; once the thread has been joined, that same id has no
  // desktop.
  std::thread([&] {
    other = GetCurrentThreadId();
    EXPECT_NE(GetThreadDesktop(other), nullptr);
  }).join();
  EXPECT_EQ(GetThreadDesktop(other), nullptr);
  EXPECT_EQ(GetThreadDesktop(0), nullptr);
  int delay = -1;
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0));
  // The -1 starting value shows that the query really wrote the default delay of 1.
  EXPECT_EQ(delay, 1);
  EXPECT_FALSE(SystemParametersInfoA(0x9999, 0, &delay, 0));
}

}  // namespace
