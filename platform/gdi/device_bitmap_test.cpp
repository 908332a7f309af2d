#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/gdi_test_support.h"
#include "win/gdi.h"

namespace platform::gdi::test {
namespace {

class DeviceBitmapTest : public DisplayModeTest {};

// On a 32-bit display a device bitmap's pixels are 32-bit values whose top
// byte is theirs too: copies to a 32-bit DIB section carry it, as do 32-bit
// DIB pattern brushes painted into the bitmap; a 24-bit pattern has none.
TEST_F(DeviceBitmapTest, ThirtyTwoBitPixelsKeepTheirTopByte) {
  UseDisplay(32);
  constexpr DWORD kColour = 0x40201008;
  const HDC screen = CreateCompatibleDC(nullptr);
  const HDC sourceDc = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, &kColour);
  ASSERT_NE(bitmap, nullptr);
  const HGDIOBJ previous = SelectObject(sourceDc, bitmap);
  DibDc dest(1, 1, 32, false, true);
  ASSERT_TRUE(StretchBlt(dest.dc(), 0, 0, 1, 1, sourceDc, 0, 0, 1, 1, SRCCOPY));
  EXPECT_EQ(dest.Raw(0, 0), kColour);
  DWORD read = 0;
  EXPECT_EQ(GetBitmapBits(bitmap, sizeof read, &read), static_cast<LONG>(sizeof read));
  EXPECT_EQ(read, kColour);

  struct PackedDib {
    BITMAPINFOHEADER header;
    DWORD pixel;
  };
  for (const WORD bits : {WORD{32}, WORD{24}}) {
    SCOPED_TRACE(bits);
    PackedDib pattern{};
    pattern.header.biSize = sizeof(BITMAPINFOHEADER);
    pattern.header.biWidth = 1;
    pattern.header.biHeight = -1;
    pattern.header.biPlanes = 1;
    pattern.header.biBitCount = bits;
    pattern.header.biCompression = BI_RGB;
    pattern.pixel = 0x20304050;
    const HBRUSH brush = CreateDIBPatternBrushPt(&pattern, DIB_RGB_COLORS);
    ASSERT_NE(brush, nullptr);
    const HGDIOBJ oldBrush = SelectObject(sourceDc, brush);
    ASSERT_TRUE(PatBlt(sourceDc, 0, 0, 1, 1, PATCOPY));
    ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 1, 1, sourceDc, 0, 0, SRCCOPY));
    EXPECT_EQ(dest.Raw(0, 0), bits == 32 ? 0x20304050u : 0x00304050u);
    SelectObject(sourceDc, oldBrush);
    DeleteObject(brush);
  }
  SelectObject(sourceDc, previous);
  DeleteObject(bitmap);
  DeleteDC(sourceDc);
  DeleteDC(screen);
}

}  // namespace
}  // namespace platform::gdi::test
