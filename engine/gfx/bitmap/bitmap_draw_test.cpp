/*
 * Tests drawing of encoded bitmap records into graphics ports, and the in-place decoding of
 * records held in memory handles. Each record is built by `bmpw::EncodeBitmap` through `Encode`,
 * or written out byte by byte. The fixture starts graphics on a 640 x 480, 32-bit display and
 * paints an 8 x 6, 24-bit port with `kBack`. `ExpectPixels` then checks every pixel of that port,
 * so stray writes outside the drawn area fail too. Cases that need another display depth or other
 * settings call `gfxTerm` and start graphics again. The error tests check that refused records
 * leave the port, or the handle's size and bytes, unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "bitmap_writer.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/port/port_test_support.h"
#include "mem/mem.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxPortTest;

// Pixels read back as 0xRRGGBB, so the fill `Rgb(0x0F, 0x0F, 0x0F)` in `SetUp` reads back as this
// value.
constexpr std::uint32_t kBack = 0x0F0F0F;
constexpr int kPortWidth = 8;
constexpr int kPortHeight = 6;

// On failure the test is marked failed but still gets a vector: an empty one.
std::vector<std::uint8_t> Encode(const bmpw::Image& image, bmpw::WriteOptions options = {}) {
  auto record = bmpw::EncodeBitmap(image, options);
  EXPECT_TRUE(record.has_value());
  return record.value_or(std::vector<std::uint8_t>{});
}

// A 3 x 2 image at 24 bits: blue, green, red bytes per pixel.
bmpw::Image Image24() {
  bmpw::Image image{3, 2, 24, {}, {}};
  // Colours go left to right, top row first. Pushing the low byte first stores blue, green, red,
  // so 0x112233 becomes 0x33, 0x22, 0x11.
  const std::uint32_t colors[6] = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x102030};
  for (std::uint32_t color : colors) {
    image.pixels.push_back(static_cast<std::uint8_t>(color));
    image.pixels.push_back(static_cast<std::uint8_t>(color >> 8));
    image.pixels.push_back(static_cast<std::uint8_t>(color >> 16));
  }
  return image;
}

class GfxBitmapDrawTest : public GfxPortTest {
 protected:
  void SetUp() override {
    GfxPortTest::SetUp();
    StartOn(640, 480, 32);
    // Tests draw into this port unless they make their own.
    port_ = NewLockedPort(kPortWidth, kPortHeight, 24);
    Fill(port_, Rect{0, 0, kPortWidth, kPortHeight}, Rgb(0x0F, 0x0F, 0x0F));
  }

  // The port's pixels inside rect as given, kBack elsewhere.
  void ExpectPixels(const Rect& rect, const std::vector<std::uint32_t>& inside) {
    // `inside` is row-major over the rect, whose right and bottom edges are exclusive. For Rect{2,
    // 1, 5, 3}, width 3, pixel (3, 2) takes inside[1 * 3 + 1] = inside[4]. An empty rect checks
    // that the whole port is still `kBack`.
    const int width = rect.right - rect.left;
    for (int y = 0; y < kPortHeight; ++y) {
      for (int x = 0; x < kPortWidth; ++x) {
        const bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        const std::uint32_t expected = in ? inside[(y - rect.top) * width + (x - rect.left)] : kBack;
        EXPECT_EQ(PixelAt(port_, x, y), expected) << "at " << x << "," << y;
      }
    }
  }

  MemHandle HandleWith(const std::vector<std::uint8_t>& record) {
    // `gfxDecodeBitmap` rewrites the record inside the handle, so the bytes are copied into one.
    // The caller frees it with `memFreeHandle`.
    const MemHandle handle = memAllocHandle(static_cast<std::uint32_t>(record.size()));
    EXPECT_NE(handle, 0);
    std::memcpy(memGetPointer(handle), record.data(), record.size());
    return handle;
  }

  GfxPort* port_ = nullptr;
};

using GfxBitmapDrawPixelsTest = GfxBitmapDrawTest;

TEST_F(GfxBitmapDrawPixelsTest, ColourTablesFollowTheCvPaletteSetting) {
  const struct {
    const char* name;
    const char* settings;
    int displayBits;
    std::uint32_t pixel;  // red in the high byte
  } cases[] = {
      {"on, 16-bit display", "[Graphics]\nfEnableCVPalette=1\n", 16, 0x4787C7},
      {"off, 16-bit display", "", 16, 0x4080C0},
      {"on, 24-bit display", "[Graphics]\nfEnableCVPalette=1\n", 24, 0x4080C0},
  };
  // One pixel of index 0, whose table entry reads back as 0x4080C0 when drawn unchanged.
  bmpw::Image image{1, 1, 8, {0}, {{0x40, 0x80, 0xC0}}};
  const auto record = Encode(image);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings are written before `StartOn`, so each restart runs under its own case's settings.
    // With the setting on, a 16-bit display sets the low three bits of each channel: 0x40 becomes
    // 0x47, 0x80 becomes 0x87 and 0xC0 becomes 0xC7.
    gfxTerm();
    WriteSettings(c.settings);
    StartOn(640, 480, c.displayBits);
    GfxPort* port = NewLockedPort(2, 2, 24);
    gfxSetPort(port);
    ASSERT_EQ(gfxDrawBitmap(record.data(), 0, 0, kGfxModeCopy), 0);
    EXPECT_EQ(PixelAt(port, 0, 0), c.pixel);
  }
}

TEST_F(GfxBitmapDrawPixelsTest, TwentyFourBitRowsLandAtTheirPlace) {
  const auto record = Encode(Image24());
  // Drawn at (2, 1), the 3 x 2 image covers x 2..4 and y 1..2, with its first row on top.
  ASSERT_EQ(gfxDrawBitmap(record.data(), 2, 1, kGfxModeCopy), 0);
  ExpectPixels(Rect{2, 1, 5, 3}, {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x102030});
}

// Rows are read up to the last row's pixels, not its padding: data that
// ends there is whole (the sanitizer sees a read past it).
TEST_F(GfxBitmapDrawPixelsTest, PlainRowsAreReadUpToTheLastRowsPixels) {
  const auto record = Encode(Image24());  // rows of 9 pixel bytes, 12 apart
  // One whole row stride (12) plus the second row's 9 pixel bytes makes 21. The heap block ends
  // exactly there.
  constexpr std::size_t kExact = 12 + 9;
  ASSERT_GE(record.size(), kBitmapHeaderSize + kExact);
  auto data = std::make_unique<std::uint8_t[]>(kExact);
  std::memcpy(data.get(), record.data() + kBitmapHeaderSize, kExact);
  // Width, height, row stride and format are passed directly, so the record's header is skipped.
  ASSERT_EQ(gfxDrawBitmapData(3, 2, 12, kBitmapFormat24, data.get(), 2, 1, kGfxModeCopy), 0);
  ExpectPixels(Rect{2, 1, 5, 3}, {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x102030});
}

TEST_F(GfxBitmapDrawPixelsTest, DrawingStaysWithinThePortsClip) {
  const auto record = Encode(Image24());
  // The clip meets the image's area (x 2..4, y 1..2) only at x 3..4 on row 1. This leaves the
  // second and third pixels of the top row.
  const Rect clip{3, 0, 8, 2};
  ASSERT_EQ(gfxClipRect(&clip), 0);
  ASSERT_EQ(gfxDrawBitmap(record.data(), 2, 1, kGfxModeCopy), 0);
  ExpectPixels(Rect{3, 1, 5, 2}, {0x445566, 0x778899});
}

TEST_F(GfxBitmapDrawPixelsTest, TransferModesCombineWithTheDestination) {
  const auto record = Encode(Image24());
  // Each source pixel is xored with the destination, which is `kBack` everywhere.
  ASSERT_EQ(gfxDrawBitmap(record.data(), 0, 0, kGfxModeXor), 0);
  ExpectPixels(Rect{0, 0, 3, 2}, {0x112233 ^ kBack, 0x445566 ^ kBack, 0x778899 ^ kBack, 0xAABBCC ^ kBack,
                                  0xDDEEFF ^ kBack, 0x102030 ^ kBack});
}

TEST_F(GfxBitmapDrawPixelsTest, SixteenBitPixelsDecodedInPlaceThenDrawn) {
  // 5-5-5 red, green, blue, white; LZ compressed so the decode expands too.
  bmpw::Image image{2, 2, 16, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}, {}};
  bmpw::WriteOptions options;
  // Ten bits select a 1024-byte LZ ring.
  options.lzBits = 10;
  const MemHandle handle = HandleWith(Encode(image, options));
  ASSERT_EQ(gfxDecodeBitmap(handle), 0);
  const auto* decoded = static_cast<const std::uint8_t*>(memGetPointer(handle));
  // The flags word sits at offset 6. After decoding it must show no compression and the
  // processor-order bit.
  const std::uint16_t flags = BitmapLoadU16(decoded + 6);
  EXPECT_EQ(flags & kBitmapCompressionMask, 0);
  EXPECT_TRUE(flags & kBitmapProcessorOrder16);
  EXPECT_EQ(decoded[kBitmapHeaderSize], 0x00);  // processor order: low byte first
  EXPECT_EQ(decoded[kBitmapHeaderSize + 1], 0x7C);

  // A second decode must not swap the pixels back.
  ASSERT_EQ(gfxDecodeBitmap(handle), 0);
  decoded = static_cast<const std::uint8_t*>(memGetPointer(handle));
  EXPECT_EQ(decoded[kBitmapHeaderSize + 1], 0x7C);

  // Each 5-bit channel is shifted up by three. 0x1F becomes 0xF8, so red 0x7C00 draws as 0xF80000
  // and white 0x7FFF as 0xF8F8F8.
  ASSERT_EQ(gfxDrawBitmap(decoded, 1, 1, kGfxModeCopy), 0);
  ExpectPixels(Rect{1, 1, 3, 3}, {0xF80000, 0x00F800, 0x0000F8, 0xF8F8F8});
  EXPECT_EQ(memFreeHandle(handle), 0);
}

TEST_F(GfxBitmapDrawPixelsTest, EightBitIndexZeroIsTransparentOnlyInTransparentMode) {
  // Three zeros make a fill run, the last zero a literal byte in run-length
  // rows; a literal is always written, in plain rows every 0 is transparent.
  const bmpw::Image image{6, 1, 8, {1, 0, 0, 0, 2, 0}, {{0, 0, 0}, {0xFF, 0, 0}, {0, 0, 0xFF}}};
  const struct {
    bmpw::RowCoding rows;
    std::uint32_t lastPixel;
  } cases[] = {{bmpw::RowCoding::kPlain, kBack}, {bmpw::RowCoding::kRunLength, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows == bmpw::RowCoding::kPlain ? "plain rows" : "run-length rows");
    // The copy-mode draw of the previous case left black pixels, so the port is repainted first.
    Fill(port_, Rect{0, 0, kPortWidth, kPortHeight}, Rgb(0x0F, 0x0F, 0x0F));
    const auto record = Encode(image, {c.rows, 0, false, 24, {}});
    ASSERT_EQ(gfxDrawBitmap(record.data(), 0, 0, kGfxModeTransparent), 0);
    // The only difference between the two row codings is the last pixel. It stays `kBack` in plain
    // rows and is drawn black from the run-length literal.
    ExpectPixels(Rect{0, 0, 6, 1}, {0xFF0000, kBack, kBack, kBack, 0x0000FF, c.lastPixel});
    ASSERT_EQ(gfxDrawBitmap(record.data(), 0, 0, kGfxModeCopy), 0);
    ExpectPixels(Rect{0, 0, 6, 1}, {0xFF0000, 0, 0, 0, 0x0000FF, 0});
  }
}

TEST_F(GfxBitmapDrawPixelsTest, SixteenBitRunLengthSkipsLeaveTheDestination) {
  // One row of 4: skip 1, a fill run of 2 red pixels, skip 1 to the end.
  const std::vector<std::uint8_t> record = {0x00, 0x04, 0x00, 0x01, 0x00, 0x08, 0x00, 0x33, 0x00, 0x02, 0x00,
                                            0x01, 0x80, 0x02, 0x00, 0x01, 0x7C, 0x00, 0x7C, 0x00};
  ASSERT_EQ(gfxDrawBitmap(record.data(), 1, 2, kGfxModeCopy), 0);
  // The skipped first and last pixels of row 2 keep the destination. The fill run of 0x7C00 draws
  // as 0xF80000.
  ExpectPixels(Rect{1, 2, 5, 3}, {kBack, 0xF80000, 0xF80000, kBack});
}

TEST_F(GfxBitmapDrawPixelsTest, DecodeSwapsOnlyThePixelsOfRunLengthRows) {
  // 2 x 3: a blank-rows record standing for two rows, then a literal run of
  // red and green.
  const std::vector<std::uint8_t> record = {0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x33, 0x00, 0x00, 0x00, 0x01,
                                            0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x7C, 0x00, 0x03, 0xE0};
  const MemHandle handle = HandleWith(record);
  ASSERT_EQ(gfxDecodeBitmap(handle), 0);
  std::vector<std::uint8_t> expected = record;
  // Decoding changes the flags byte at offset 6 and swaps the bytes of the two 16-bit pixels only.
  // The blank-rows record and the run header stay as written.
  expected[6] = 0x10;
  std::swap(expected[20], expected[21]);
  std::swap(expected[22], expected[23]);
  const auto* decoded = static_cast<const std::uint8_t*>(memGetPointer(handle));
  EXPECT_EQ(std::vector<std::uint8_t>(decoded, decoded + record.size()), expected);

  ASSERT_EQ(gfxDrawBitmap(decoded, 0, 0, kGfxModeCopy), 0);
  // The two blank rows leave `kBack`. Green 0x03E0 draws as 0x00F800.
  ExpectPixels(Rect{0, 0, 2, 3}, {kBack, kBack, kBack, kBack, 0xF80000, 0x00F800});
  EXPECT_EQ(memFreeHandle(handle), 0);
}

// Bitmaps without a colour table hold palette indexes; an 8-bit port keeps them.
TEST_F(GfxBitmapDrawPixelsTest, IndexesWithoutATableArePaletteEntries) {
  // A 4 x 1, 8-bit port whose pixels keep palette indexes. The bitmap goes at x = 1, so pixels 0
  // and 3 must stay index 7.
  GfxPort* indexed = NewLockedPort(4, 1, 8);
  Fill(indexed, Rect{0, 0, 4, 1}, Index(7));
  const struct {
    const char* name;
    bmpw::Image image;
    std::uint32_t first;
    std::uint32_t second;
  } cases[] = {{"8 bits", {2, 1, 8, {5, 200}, {}}, 5, 200},
               {"4 bits, 8-15 at the palette's top", {2, 1, 4, {0x39}, {}}, 3, 249},
               {"1 bit, back and fore colours", {2, 1, 1, {0x40}, {}}, 20, 30}};
  // The back and fore colours are used only by the 1-bit case. The first pixel is the high bit:
  // 0x40 gives bits 0 and 1, which draw 20 and 30.
  auto& record = *CheckPort(indexed);
  record.backColor = Index(20);
  record.foreColor = Index(30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bitmap = Encode(c.image);
    ASSERT_EQ(gfxDrawBitmap(bitmap.data(), 1, 0, kGfxModeCopy), 0);
    EXPECT_EQ(PixelAt(indexed, 0, 0), 7u);
    EXPECT_EQ(PixelAt(indexed, 1, 0), c.first);
    EXPECT_EQ(PixelAt(indexed, 2, 0), c.second);
    EXPECT_EQ(PixelAt(indexed, 3, 0), 7u);
  }
}

// Transparent drawing through GDI, where the port has no direct path: on a
// palette display's plain memory port every drawn pixel keeps its index and
// the holes keep the port's; on a 16-bit port the indices become colours.
TEST_F(GfxBitmapDrawPixelsTest, TransparentImagesThroughGdiLeaveTheirHoles) {
  const bmpw::Image image{6, 1, 8, {5, 0, 200, 0, 255, 1}, {}};
  const auto record = Encode(image);
  // A palette colour reduced to a 5-5-5 pixel, keeping the top five bits of each channel.
  const auto fiveFiveFive = [](std::uint16_t index) {
    const PaletteEntry rgb = gfxColorToRGB(nullptr, Index(static_cast<std::int16_t>(index)));
    return static_cast<std::uint32_t>((rgb.red >> 3) << 10 | (rgb.green >> 3) << 5 | rgb.blue >> 3);
  };
  const struct {
    const char* name;
    int displayBits;
    std::int16_t depth;
    bool indices;
  } cases[] = {{"8-bit memory port", 8, kGfxPlainMemoryPort, true}, {"16-bit port", 16, 16, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gfxTerm();
    StartOn(640, 480, c.displayBits);
    GfxPort* port = NewLockedPort(8, 1, c.depth);
    Fill(port, Rect{0, 0, 8, 1}, Index(7));
    ASSERT_EQ(gfxDrawBitmap(record.data(), 1, 0, kGfxModeTransparent), 0);
    // The zeros at image pixels 1 and 3 (port x 2 and 4) are holes that keep index 7. Indexes 255
    // and 1 are drawn like any other.
    const std::uint16_t expected[8] = {7, 5, 7, 200, 7, 255, 1, 7};
    for (int x = 0; x < 8; ++x) {
      const std::uint16_t index = expected[x];
      EXPECT_EQ(PixelAt(port, x, 0) & DepthMask(port), c.indices ? index : fiveFiveFive(index)) << x;
    }
  }
}

using GfxBitmapDrawErrorsTest = GfxBitmapDrawTest;

TEST_F(GfxBitmapDrawErrorsTest, DrawingRefusesWhatItCannotDraw) {
  auto record = Encode(Image24());
  EXPECT_EQ(gfxDrawBitmap(nullptr, 0, 0, kGfxModeCopy), kGfxErrBadBitmap);
  // Marks the record with a compression kind that drawing refuses.
  record[6] |= kBitmapCardCompressed >> 8;
  EXPECT_EQ(gfxDrawBitmap(record.data(), 0, 0, kGfxModeCopy), kGfxErrBadBitmap);
  record[6] &= ~(kBitmapCompressionMask >> 8);
  // Compression is cleared first, so only the format is wrong.
  record[7] = (record[7] & ~kBitmapFormatMask) | 5;  // no such pixel format
  EXPECT_EQ(gfxDrawBitmap(record.data(), 0, 0, kGfxModeCopy), kGfxErrBadBitmap);
  EXPECT_EQ(gfxGetError(), kGfxErrBadBitmap);
  // None of the refused draws touched the port.
  ExpectPixels(Rect{0, 0, 0, 0}, {});

  // With no current port, even a good record is refused with `kGfxErrBadPort`.
  gfxSetPort(nullptr);
  const auto good = Encode(Image24());
  EXPECT_EQ(gfxDrawBitmap(good.data(), 0, 0, kGfxModeCopy), kGfxErrBadPort);
}

TEST_F(GfxBitmapDrawErrorsTest, DecodeRefusesBadHandlesAndDamagedRecordsLeavingThemAlone) {
  EXPECT_EQ(gfxDecodeBitmap(0), kMemErrBadHandle);

  bmpw::Image image{2, 2, 16, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}, {}};
  bmpw::WriteOptions options;
  options.lzBits = 12;
  const auto compressed = Encode(image, options);

  auto badDictionary = compressed;
  // Byte 17 changes the LZ dictionary size field to 0x1001.
  badDictionary[17] = 0x01;  // 0x1001 is not a dictionary size
  auto truncated = compressed;
  // Keeps only one byte of the LZ stream.
  truncated.resize(kBitmapLzStreamOffset + 1);
  auto unknownCompression = compressed;
  // Keeps the high nibble of byte 6 and sets the compression kind in the low nibble to 3.
  unknownCompression[6] = (unknownCompression[6] & 0xF0) | 0x03;
  // Drawing is handed a pointer, not a size: rows the block does not hold
  // would be read past its end.
  auto plainCutShort = Encode(image);
  plainCutShort.pop_back();
  bmpw::WriteOptions runLength;
  runLength.rows = bmpw::RowCoding::kRunLength;
  auto runLengthCutShort = Encode(image, runLength);
  runLengthCutShort.resize(runLengthCutShort.size() - 2);
  auto lzShorterThanItsRows = compressed;
  // Byte 11 is decremented, so the expanded size is one byte less than the rows need.
  lzShorterThanItsRows[11] = static_cast<std::uint8_t>(lzShorterThanItsRows[11] - 1);  // one byte less expanded

  const struct {
    const char* name;
    const std::vector<std::uint8_t>& record;
  } cases[] = {{"dictionary size", badDictionary},        {"stream cut short", truncated},
               {"compression kind", unknownCompression},  {"plain rows cut short", plainCutShort},
               {"run-length rows cut short", runLengthCutShort}, {"expanded body shorter than its rows", lzShorterThanItsRows}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MemHandle handle = HandleWith(c.record);
    // Every damaged record must be refused, and its handle keeps its size and every byte.
    EXPECT_EQ(gfxDecodeBitmap(handle), kGfxErrBadBitmap);
    ASSERT_EQ(memGetHandleSize(handle), static_cast<std::int32_t>(c.record.size()));
    EXPECT_EQ(std::memcmp(memGetPointer(handle), c.record.data(), c.record.size()), 0);
    EXPECT_EQ(memFreeHandle(handle), 0);
  }
}

}  // namespace
}  // namespace vorlak::gfx
