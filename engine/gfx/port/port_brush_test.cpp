/*
 * Tests pattern brushes, their size checks and the device context a port hands out, all on an 8x8
 * locked port on a 32-bit screen. Each test draws, then reads pixels back with PixelAt. It
 * compares them with packed 0xRRGGBB values from Packed. For patterns that hold palette indices,
 * it compares with the palette entries that gfxGetPaletteEntries reports.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gfx/port/port_test_support.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxPortTest;

class GfxPortBrushTest : public GfxPortTest {
 protected:
  void SetUp() override {
    GfxPortTest::SetUp();
    StartOn(640, 480, 32);
    port_ = NewLockedPort(8, 8);
    // A port made on this 32-bit screen must report depth 24, because every expected value below
    // is a 24-bit packed pixel.
    ASSERT_EQ(CheckPort(port_)->depth, 24);
  }
  PortRecord& Port() { return *CheckPort(port_); }

  static std::uint32_t Packed(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Red goes in bits 16-23, green in 8-15 and blue in 0-7, so Packed(0xF0, 0x0F, 0x80) gives
    // 0xF00F80.
    return static_cast<std::uint32_t>(b) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(r) << 16;
  }
  std::uint32_t PaletteColour(int index) {
    PaletteEntry entry{};
    EXPECT_EQ(gfxGetPaletteEntries(nullptr, static_cast<std::uint16_t>(index), 1, &entry), 0);
    return Packed(entry.red, entry.green, entry.blue);
  }

  GfxPort* port_ = nullptr;
};

TEST_F(GfxPortBrushTest, PatternRecordsOfEachSizeFillTheirPixels) {
  struct Case {
    std::uint16_t size;
    std::function<void(int x, int y, std::uint8_t* data)> write;  // writes pixel (x, y)
    std::function<std::uint32_t(int x, int y)> expected;
  };
  // The largest value is mix(7, 7) = 7*3 + 7*5 = 56, so the mask never trims anything and each
  // value is a valid palette index.
  auto mix = [](int x, int y) { return (x * 3 + y * 5) & 0xFF; };
  // Data sizes: 8 bytes hold one bit per pixel, with the top bit leftmost; a set bit expects index
  // 0 and a clear bit index 255. 32 bytes hold four bits per pixel. 64 bytes hold one index per
  // pixel. 128 bytes hold 16-bit 5-5-5 words, high byte first. 192 bytes hold red, green and blue
  // bytes.
  const std::vector<Case> cases = {
      {8, [](int x, int y, std::uint8_t* d) { d[y] |= static_cast<std::uint8_t>(((x + y) % 3 == 0) << (7 - x)); },
       [this](int x, int y) { return PaletteColour((x + y) % 3 == 0 ? 0 : 255); }},
      {32,
       [](int x, int y, std::uint8_t* d) {
         // Each row is 4 bytes; an even x fills the high nibble and an odd x the low nibble. The
         // data starts zeroed, so |= is enough.
         d[y * 4 + x / 2] |= static_cast<std::uint8_t>(((x + 2 * y) & 15) << (x % 2 == 0 ? 4 : 0));
       },
       [this](int x, int y) {
         const int nibble = (x + 2 * y) & 15;
         // Nibbles 0-7 expect indices 0-7, and nibbles 8-15 expect 248-255; for example, nibble 9
         // expects index 249.
         return PaletteColour(nibble < 8 ? nibble : nibble + 240);
       }},
      {64, [mix](int x, int y, std::uint8_t* d) { d[y * 8 + x] = static_cast<std::uint8_t>(mix(x, y)); },
       [this, mix](int x, int y) { return PaletteColour(mix(x, y)); }},
      {128,
       [](int x, int y, std::uint8_t* d) {
         // x*4 is at most 28, so it fits its 5-bit field: red in bits 10-14, green in 5-9, blue
         // 0x11 in 0-4.
         const int word = (x * 4) << 10 | (y * 4) << 5 | 0x11;
         d[(y * 8 + x) * 2] = static_cast<std::uint8_t>(word >> 8);
         d[(y * 8 + x) * 2 + 1] = static_cast<std::uint8_t>(word);
       },
       [](int x, int y) {
         // Each 5-bit field is expected shifted up by 3. For x = 2 the red field is 8, giving
         // 0x40; the blue field 0x11 gives 0x88.
         return Packed(static_cast<std::uint8_t>(x * 4 << 3), static_cast<std::uint8_t>(y * 4 << 3), 0x11 << 3);
       }},
      {192,
       [](int x, int y, std::uint8_t* d) {
         std::uint8_t* p = d + (y * 8 + x) * 3;
         p[0] = static_cast<std::uint8_t>(x * 30);
         p[1] = static_cast<std::uint8_t>(y * 30);
         p[2] = 0x5A;
       },
       [](int x, int y) { return Packed(static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 30), 0x5A); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // A record is a two-byte big-endian size followed by that many data bytes.
    std::vector<std::uint8_t> record(2 + c.size, 0);
    record[0] = static_cast<std::uint8_t>(c.size >> 8);
    record[1] = static_cast<std::uint8_t>(c.size);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) c.write(x, y, record.data() + 2);
    }
    GdiOwned<HBRUSH> brush(MakePatternBrush(Port(), record.data()));
    ASSERT_NE(brush.get(), nullptr);
    // The fill covers exactly one 8x8 tile, so port pixel (x, y) should show pattern pixel (x, y).
    ASSERT_EQ(PatternBlt(Port(), {0, 0, 8, 8}, brush.get(), kGfxModeCopy), 0);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(port_, x, y), c.expected(x, y)) << x << "," << y;
    }
  }
}

TEST_F(GfxPortBrushTest, PatternRecordsOfOtherSizesAreRefused) {
  // These sizes fall around and between the accepted ones. The data is all 0xFF, so the refusal
  // can only come from the size; both the nullptr result and the recorded error are checked.
  for (const std::uint16_t size : {0, 7, 16, 65, 256}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> record(2 + size, 0xFF);
    record[0] = static_cast<std::uint8_t>(size >> 8);
    record[1] = static_cast<std::uint8_t>(size);
    EXPECT_EQ(MakePatternBrush(Port(), record.data()), nullptr);
    EXPECT_EQ(gfxGetError(), kGfxErrBadPattern);
  }
}

TEST_F(GfxPortBrushTest, HandedOutDcDrawsWithThePortPenAndPenMode) {
  Fill(port_, {0, 0, 8, 8}, Rgb(0x10, 0x20, 0x30));
  ASSERT_EQ(SetForeColor(Port(), Rgb(0xF0, 0x0F, 0x80)), 0);
  HDC dc = gfxGetPortDC(port_);
  ASSERT_NE(dc, nullptr);
  MoveToEx(dc, 0, 2, nullptr);
  // LineTo leaves out its end point, so pixel (4, 2) keeps the background while 0-3 take the fore
  // colour.
  LineTo(dc, 4, 2);
  ASSERT_EQ(gfxRestorePortState(port_), 0);
  EXPECT_EQ(PixelAt(port_, 0, 2), Packed(0xF0, 0x0F, 0x80));
  EXPECT_EQ(PixelAt(port_, 3, 2), Packed(0xF0, 0x0F, 0x80));
  EXPECT_EQ(PixelAt(port_, 4, 2), Packed(0x10, 0x20, 0x30));

  SetPenMode(Port(), kGfxModeXor);
  dc = gfxGetPortDC(port_);
  ASSERT_NE(dc, nullptr);
  MoveToEx(dc, 0, 3, nullptr);
  LineTo(dc, 4, 3);
  ASSERT_EQ(gfxRestorePortState(port_), 0);
  // In XOR mode each channel becomes background XOR pen, for example 0x10 ^ 0xF0 = 0xE0.
  EXPECT_EQ(PixelAt(port_, 1, 3), Packed(0x10 ^ 0xF0, 0x20 ^ 0x0F, 0x30 ^ 0x80));
  // GfxColor{} counts as no colour, and the call refuses it with kGfxErrNoColor.
  EXPECT_EQ(SetForeColor(Port(), GfxColor{}), kGfxErrNoColor);
}

}  // namespace
}  // namespace vorlak::gfx
