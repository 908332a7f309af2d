/*
 * Tests DrawMasked by drawing small indexed images into an 8 x 4, 24-bit port filled with a
 * background colour, then reading each pixel back with PixelAt. Image builds a top-down 1-, 4- or
 * 8-bit image over a shared three-entry colour table. Wherever the image holds index 0, the
 * background must show; any other index must show its ink from kPacked. A further test checks
 * which source row DrawMasked takes when it copies one row, stretched and unstretched. The last
 * test checks that an image without indices and an unlocked port are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "gfx/port/port_test_support.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxPortTest;

constexpr int kWidth = 4;
constexpr int kHeight = 2;
constexpr std::uint32_t kBack = 0x0F0F0F;
// Colour table of the images: index 0 black (transparent), then two inks.
constexpr std::array<RGBQUAD, 3> kTable = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{0x00, 0x00, 0xF0, 0},
                                           RGBQUAD{0x40, 0x80, 0x00, 0}};
// The table entries in the 0xRRGGBB form that PixelAt returns: entry 1 has red 0xF0, green 0 and
// blue 0, so it becomes 0xF00000.
constexpr std::array<std::uint32_t, 3> kPacked = {0, 0xF00000, 0x008040};

// A top-down indexed image with its colour table.
struct Image {
  std::vector<std::uint8_t> info;
  std::vector<std::uint8_t> bits;

  Image(int depth, const std::array<std::array<int, kWidth>, kHeight>& indices) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = kWidth;
    // A negative height makes the image top-down, so row 0 of the indices is the first row in
    // memory.
    header.biHeight = -kHeight;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(depth);
    header.biCompression = BI_RGB;
    // A 1-bit image has room for only two entries (black and the first ink); 4- and 8-bit images
    // take all three.
    header.biClrUsed = std::min<DWORD>(kTable.size(), 1u << depth);
    info.resize(sizeof(header) + header.biClrUsed * sizeof(RGBQUAD));
    std::memcpy(info.data(), &header, sizeof(header));
    std::memcpy(info.data() + sizeof(header), kTable.data(), header.biClrUsed * sizeof(RGBQUAD));
    // The widest row is 4 pixels of 8 bits, which is 4 bytes; 1- and 4-bit rows use fewer bytes
    // and are zero-padded up to 4.
    const std::size_t stride = 4;  // every row here fits in one 32-bit unit
    bits.assign(stride * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int bit = x * depth;
        // Pixels are packed from the most significant bit of each byte. At depth 4, x = 1 starts
        // at bit 4, so shift = 8 - 4 - 4 = 0 and it fills the low nibble. At depth 1, x = 2 gives
        // shift 5.
        const int shift = 8 - depth - bit % 8;
        bits[stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(bit / 8)] |=
            static_cast<std::uint8_t>(indices[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] << shift);
      }
    }
  }
  const BITMAPINFO* header() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

class GfxPortMaskedTest : public GfxPortTest {
 protected:
  void SetUp() override {
    GfxPortTest::SetUp();
    StartOn(640, 480, 32);
    port_ = NewLockedPort(8, 4, 24);
  }
  PortRecord& Port() { return *CheckPort(port_); }
  GfxPort* port_ = nullptr;
};

TEST_F(GfxPortMaskedTest, IndexZeroLeavesTheDestinationAtEachImageDepth) {
  const std::array<std::array<int, kWidth>, kHeight> twoInks = {{{0, 1, 2, 0}, {2, 0, 0, 1}}};
  const std::array<std::array<int, kWidth>, kHeight> oneInk = {{{0, 1, 1, 0}, {1, 0, 0, 1}}};
  struct Case {
    int depth;
    const std::array<std::array<int, kWidth>, kHeight>& indices;
  };
  // The 1-bit case can only hold indices 0 and 1, so it draws oneInk.
  for (const Case& c : {Case{8, twoInks}, Case{4, twoInks}, Case{1, oneInk}}) {
    SCOPED_TRACE(c.depth);
    Fill(port_, {0, 0, 8, 4}, Rgb(0x0F, 0x0F, 0x0F));
    const Image image(c.depth, c.indices);
    // The destination is 4 x 2, the same size as the source, so the copy is unstretched and image
    // pixel (x, y) lands on port pixel (x + 2, y + 1).
    ASSERT_EQ(DrawMasked(Port(), {2, 1, 6, 3}, {0, 0, kWidth, kHeight}, image.header(), image.bits.data(),
                         DIB_RGB_COLORS),
              0);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool onImage = x >= 2 && x < 6 && y >= 1 && y < 3;
        // Pixels outside the image count as index 0, so they must keep the background.
        const int index = onImage ? c.indices[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 2)] : 0;
        EXPECT_EQ(PixelAt(port_, x, y), index == 0 ? kBack : kPacked[static_cast<std::size_t>(index)])
            << x << "," << y;
      }
    }
  }
}

// One row of a top-down image, drawn as it is or stretched to two rows,
// is that row: the row asked of the system follows its rule for each.
TEST_F(GfxPortMaskedTest, OneRowOfATopDownImageIsThatRowStretchedOrNot) {
  const std::array<std::array<int, kWidth>, kHeight> indices = {{{0, 1, 2, 0}, {2, 0, 0, 1}}};
  const Image image(8, indices);
  const struct {
    const char* name;
    Rect destination;
  } cases[] = {{"unstretched", {2, 1, 6, 2}}, {"stretched", {2, 1, 6, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(port_, {0, 0, 8, 4}, Rgb(0x0F, 0x0F, 0x0F));
    // The source rect {0, 1, 4, 2} is only the image's second row. The unstretched destination is
    // one row high, and the stretched one doubles that row to two. In both cases every destination
    // row must show indices[1].
    ASSERT_EQ(DrawMasked(Port(), c.destination, {0, 1, kWidth, 2}, image.header(), image.bits.data(), DIB_RGB_COLORS),
              0);
    for (int y = c.destination.top; y < c.destination.bottom; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int index = indices[1][static_cast<std::size_t>(x)];
        EXPECT_EQ(PixelAt(port_, x + 2, y), index == 0 ? kBack : kPacked[static_cast<std::size_t>(index)])
            << x + 2 << "," << y;
      }
    }
  }
}

TEST_F(GfxPortMaskedTest, RefusesImagesWithoutIndicesAndUnlockedPorts) {
  Image image(8, {{{0, 1, 2, 0}, {2, 0, 0, 1}}});
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(image.info.data());
  // 24 bits per pixel has no colour indices, so DrawMasked must refuse the image before it draws
  // anything.
  header->biBitCount = 24;
  EXPECT_EQ(DrawMasked(Port(), {0, 0, 4, 2}, {0, 0, 4, 2}, image.header(), image.bits.data(), DIB_RGB_COLORS),
            kGfxErrNotSupported);
  // The depth is set back to 8 so that the next refusal can only come from the lock.
  header->biBitCount = 8;
  gfxSetPort(nullptr);
  ASSERT_EQ(gfxUnlockPort(port_), 0);
  EXPECT_EQ(DrawMasked(Port(), {0, 0, 4, 2}, {0, 0, 4, 2}, image.header(), image.bits.data(), DIB_RGB_COLORS),
            kGfxErrPortNotLocked);
}

}  // namespace
}  // namespace vorlak::gfx
