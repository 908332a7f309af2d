#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/gdi_test_support.h"
#include "win/gdi.h"

namespace platform::gdi::test {
namespace {

class CreateDIBitmapTest : public DisplayModeTest {};

// A 2 x 2 24-bit DIB, bottom-up: the bottom row red, green; the top row
// blue, (0x12, 0x34, 0x56). Rows are padded to 8 bytes.
const std::uint8_t kBits[] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, 0xFF, 0x00, 0x00, 0x56, 0x34, 0x12, 0, 0};

TEST_F(CreateDIBitmapTest, ConvertsTheDibIntoTheDisplaysFormat) {
  struct Case {
    int bits;
    std::vector<std::uint8_t> topDown;  // GetBitmapBits: top row first, rows padded to 2 bytes
  };
  const Case cases[] = {
      {32, {0xFF, 0, 0, 0, 0x56, 0x34, 0x12, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}},
      {24, {0xFF, 0, 0, 0x56, 0x34, 0x12, 0, 0, 0xFF, 0, 0xFF, 0}},
      // 5-5-5 truncates: (0x12, 0x34, 0x56) is (2, 6, 10) = 0x08CA.
      {16, {0x1F, 0x00, 0xCA, 0x08, 0x00, 0x7C, 0xE0, 0x03}},
  };
  const DibInfo info = MakeDibInfo(2, 2, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    UseDisplay(c.bits);
    const HDC screen = GetDC(nullptr);
    const HBITMAP bitmap = CreateDIBitmap(screen, &info.get()->bmiHeader, CBM_INIT, kBits, info.get(), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(bitmap, nullptr);
    BITMAP facts{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof facts, &facts), static_cast<int>(sizeof facts));
    EXPECT_EQ(facts.bmWidth, 2);
    EXPECT_EQ(facts.bmHeight, 2);
    EXPECT_EQ(facts.bmBitsPixel, c.bits);
    std::vector<std::uint8_t> read(c.topDown.size());
    EXPECT_EQ(GetBitmapBits(bitmap, static_cast<LONG>(read.size()), read.data()), static_cast<LONG>(read.size()));
    EXPECT_EQ(read, c.topDown);
    // SetBitmapBits takes the same rows back, whole rows only.
    std::vector<std::uint8_t> reversed(c.topDown.rbegin(), c.topDown.rend());
    EXPECT_EQ(SetBitmapBits(bitmap, static_cast<DWORD>(reversed.size() + 1), reversed.data()),
              static_cast<LONG>(reversed.size()));
    EXPECT_EQ(SetBitmapBits(bitmap, static_cast<DWORD>(reversed.size() - 1), c.topDown.data()),
              static_cast<LONG>(reversed.size() / 2));
    GetBitmapBits(bitmap, static_cast<LONG>(read.size()), read.data());
    std::vector<std::uint8_t> expected(c.topDown.begin(), c.topDown.begin() + c.topDown.size() / 2);
    expected.insert(expected.end(), reversed.begin() + reversed.size() / 2, reversed.end());
    EXPECT_EQ(read, expected);
    DeleteObject(bitmap);
  }
}

TEST_F(CreateDIBitmapTest, WithoutInitOrWithBadInputs) {
  UseDisplay(32);
  const DibInfo info = MakeDibInfo(2, -3, 24);
  const HDC screen = GetDC(nullptr);
  // Without CBM_INIT: a cleared bitmap of the header's size (top-down
  // heights count as their size).
  const HBITMAP empty = CreateDIBitmap(screen, &info.get()->bmiHeader, 0, nullptr, nullptr, DIB_RGB_COLORS);
  ASSERT_NE(empty, nullptr);
  BITMAP facts{};
  GetObjectA(empty, sizeof facts, &facts);
  EXPECT_EQ(facts.bmHeight, 3);
  DeleteObject(empty);
  // CBM_INIT without bits, or a header of no size, fails.
  EXPECT_EQ(CreateDIBitmap(screen, &info.get()->bmiHeader, CBM_INIT, nullptr, info.get(), DIB_RGB_COLORS), nullptr);
  BITMAPINFOHEADER flat = info.get()->bmiHeader;
  flat.biHeight = 0;
  EXPECT_EQ(CreateDIBitmap(screen, &flat, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
  // A fresh memory DC holds a monochrome bitmap, so its bitmaps are too.
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP mono = CreateDIBitmap(memory, &info.get()->bmiHeader, 0, nullptr, nullptr, DIB_RGB_COLORS);
  GetObjectA(mono, sizeof facts, &facts);
  EXPECT_EQ(facts.bmBitsPixel, 1);
  DeleteObject(mono);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace platform::gdi::test
