#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bitmap_writer.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/port/port_test_support.h"
#include "gfx/surface/surface_port.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxPortTest;

PortRecord& Record(GfxPort* port) { return *CheckPort(port); }

std::vector<std::uint8_t> Encode(const bmpw::Image& image, bmpw::RowCoding rows = bmpw::RowCoding::kPlain) {
  bmpw::WriteOptions options;
  options.rows = rows;
  auto record = bmpw::EncodeBitmap(image, options);
  EXPECT_TRUE(record.has_value());
  return record.value_or(std::vector<std::uint8_t>{});
}

// 16-bit pixels of a plain record put into processor order, as
// gfxDecodeBitmap leaves them.
void ToProcessorOrder(std::vector<std::uint8_t>& record) {
  for (std::size_t at = kBitmapHeaderSize; at + 1 < record.size(); at += 2) std::swap(record[at], record[at + 1]);
  record[6] |= kBitmapProcessorOrder16 >> 8;
}

// An image whose pixels count up from seed (0 kept for every fifth pixel,
// so transparent drawing has holes). 8-bit values stay in the default
// palette's colour cube, whose colours are all distinct: GDI, which goes
// through colours, keeps them too.
bmpw::Image Ramp(std::uint16_t width, std::uint16_t height, unsigned bits, unsigned seed) {
  bmpw::Image image{width, height, bits, {}, {}};
  const std::size_t count = std::size_t{width} * height;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned value = i % 5 == 0 ? 0 : seed + static_cast<unsigned>(i) * 7;
    if (bits == 8) {
      image.pixels.push_back(static_cast<std::uint8_t>(value == 0 ? 0 : 10 + value % 216));
    } else if (bits == 16) {
      const unsigned word = value * 331 & 0x7FFF;
      image.pixels.push_back(static_cast<std::uint8_t>(word));
      image.pixels.push_back(static_cast<std::uint8_t>(word >> 8));
    } else {
      for (int k = 0; k < 3; ++k) image.pixels.push_back(static_cast<std::uint8_t>(value * (k + 3)));
    }
  }
  return image;
}

// A surface's layout without its pixels, to look at the row arithmetic of
// sizes too large to allocate in a test.
class LayoutOnly : public Surface {
 public:
  LayoutOnly(std::int16_t width, std::int16_t height, std::uint16_t depth) : Surface(width, height, depth) {}
  void Lay() { SetLayout(nullptr, PackedRowBytes()); }
};

// The bottom row of a bottom-up surface lies more than 2 GiB in when it is
// wide, tall and deep enough: its offset must not wrap.
TEST(SurfaceLayout, RowOffsetsOfTheLargestSurfacesDoNotWrap) {
  LayoutOnly largest(32767, 32767, 24);
  largest.Lay();
  const std::int64_t rowBytes = SurfaceRowBytes(32767, 24);
  ASSERT_EQ(largest.rowBytes(), rowBytes);
  EXPECT_EQ(largest.lastRowOffset(), rowBytes * 32766);
}

class SurfacePortTest : public GfxPortTest {
 protected:
  static std::vector<std::uint32_t> Pixels(GfxPort* port) {
    const PortRecord& record = Record(port);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < record.portRect.bottom; ++y)
      for (int x = 0; x < record.portRect.right; ++x) pixels.push_back(PixelAt(port, x, y) & DepthMask(port));
    return pixels;
  }
  static void Draw(GfxPort* port, const std::vector<std::uint8_t>& record, std::int16_t x, std::int16_t y,
                   std::uint16_t mode) {
    gfxSetPort(port);
    ASSERT_EQ(gfxDrawBitmap(record.data(), x, y, mode), 0);
  }
  static void ClipTo(GfxPort* port, std::initializer_list<Rect> rects) {
    gfxSetPort(port);
    GfxRegion clip = rgnNew();
    ASSERT_NE(clip, 0);
    for (const Rect& rect : rects) ASSERT_EQ(rgnUnionRect(clip, &rect), 0);
    ASSERT_EQ(gfxSetClip(clip), 0);
    rgnDispose(clip);
  }
  static void Unclip(GfxPort* port) {
    gfxSetPort(port);
    ASSERT_EQ(gfxClipRect(&kNoClipRect), 0);
  }
};

TEST_F(SurfacePortTest, EachDepthGetsItsPortKindOverADibSection) {
  StartOn(640, 480, 16);
  struct Case {
    std::int16_t depth;
    PortType type;
    std::uint16_t bits;
  };
  for (const Case& c : {Case{8, PortType::kSurface8, 8}, Case{16, PortType::kSurface16, 16},
                        Case{24, PortType::kSurface24, 24}, Case{32, PortType::kSurface24, 24},
                        Case{0, PortType::kSurface16, 16}, Case{-1, PortType::kMemory, 16}}) {
    SCOPED_TRACE(c.depth);
    GfxPort* port = NewLockedPort(5, 3, c.depth);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(Record(port).type, c.type);
    EXPECT_EQ(Record(port).depth, c.bits);
    if (c.depth != -1) {
      ASSERT_NE(Record(port).surface, nullptr);
      EXPECT_EQ(Record(port).surface->kind(), SurfaceKind::kDibSection);
      EXPECT_EQ(Record(port).dc, nullptr) << "no device context until something is drawn";
    }
    gfxUnlockPort(port);
    gfxDisposePort(port);
  }
  EXPECT_EQ(gfxCreateMemoryPort(0, 3, 8, nullptr), nullptr);
  EXPECT_EQ(gfxCreateMemoryPort(3, -2, 16, nullptr), nullptr);
}

// Every drawing the direct paths take over gives the pixels the GDI path
// gives on a memory port of the same depth.
TEST_F(SurfacePortTest, DrawingMatchesTheGdiPathAtEachDepth) {
  constexpr std::int16_t kWidth = 13, kHeight = 9;
  for (const std::int16_t depth : {std::int16_t{8}, std::int16_t{16}, std::int16_t{24}}) {
    SCOPED_TRACE(depth);
    StartOn(640, 480, depth);
    const auto image = Encode(Ramp(7, 5, depth, 40));
    auto processorOrder = image;
    if (depth == 16) ToProcessorOrder(processorOrder);
    const auto runs = depth == 24 ? image : Encode(Ramp(6, 4, depth, 90), bmpw::RowCoding::kRunLength);
    std::vector<std::vector<std::uint32_t>> results;
    for (const std::int16_t kind : {kGfxPlainMemoryPort, depth}) {
      GfxPort* port = NewLockedPort(kWidth, kHeight, kind);
      GfxPort* other = NewLockedPort(kWidth, kHeight, kind);
      ASSERT_EQ(Record(port).depth, depth);
      Fill(port, {0, 0, kWidth, kHeight}, Index(3));
      Fill(port, {2, 1, 9, 7}, Rgb(0x40, 0x80, 0xC0));
      Fill(port, {-4, -4, 3, 3}, Index(250));
      ClipTo(port, {{0, 0, 6, 4}, {8, 2, 12, 9}});
      Fill(port, {1, 1, 12, 8}, Index(40));
      Draw(port, image, 3, 2, kGfxModeCopy);
      Draw(port, processorOrder, -2, 5, kGfxModeTransparent);
      Draw(port, runs, 7, 1, kGfxModeTransparent);
      Draw(port, runs, 9, 6, kGfxModeCopy);
      Unclip(port);
      Fill(other, {0, 0, kWidth, kHeight}, Index(9));
      const Rect from{1, 1, 8, 6}, to{4, 3, 11, 8};
      ClipTo(other, {{0, 0, 8, 5}, {9, 5, 13, 9}});
      ASSERT_EQ(gfxCopyBits(other, port, &to, &from, kGfxModeCopy), 0);
      results.push_back(Pixels(other));
      results.push_back(Pixels(port));
      gfxSetPort(nullptr);
      for (GfxPort* p : {port, other}) {
        gfxUnlockPort(p);
        gfxDisposePort(p);
      }
    }
    for (std::size_t i = 0; i < results[0].size(); ++i) {
      EXPECT_EQ(results[2][i], results[0][i]) << "copied, at " << i % kWidth << "," << i / kWidth;
      EXPECT_EQ(results[3][i], results[1][i]) << "drawn, at " << i % kWidth << "," << i / kWidth;
    }
    gfxTerm();
  }
}

TEST_F(SurfacePortTest, CopiesWithinOnePortAndFromBeyondTheSurface) {
  StartOn(640, 480, 16);
  GfxPort* port = NewLockedPort(16, 4, 16);
  for (std::int16_t x = 0; x < 16; ++x) Fill(port, {x, 0, static_cast<std::int16_t>(x + 1), 4}, Rgb(8 * x, 0, 0));
  const auto before = Pixels(port);
  auto expect = before;
  // Overlapping: the source is read as it was before the copy.
  const Rect from{0, 0, 8, 4}, over{2, 0, 10, 4};
  ASSERT_EQ(gfxCopyBits(port, port, &over, &from, kGfxModeCopy), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 2; x < 10; ++x) expect[y * 16 + x] = before[y * 16 + x - 2];
  EXPECT_EQ(Pixels(port), expect);
  // Disjoint: a straight copy.
  const Rect left{0, 0, 3, 4}, right{13, 0, 16, 4};
  const auto middle = Pixels(port);
  ASSERT_EQ(gfxCopyBits(port, port, &right, &left, kGfxModeCopy), 0);
  expect = middle;
  for (int y = 0; y < 4; ++y)
    for (int x = 13; x < 16; ++x) expect[y * 16 + x] = middle[y * 16 + x - 13];
  EXPECT_EQ(Pixels(port), expect);

  // A source rect starting 5 pixels left of the surface: the destination
  // keeps its first 5 columns and takes the source from x + 5 on.
  GfxPort* target = NewLockedPort(16, 4, 16);
  Fill(target, {0, 0, 16, 4}, Rgb(0, 0xF8, 0));
  const std::uint32_t green = PixelAt(target, 0, 0);
  const Rect beyond{-5, 0, 5, 4}, onto{0, 0, 10, 4};
  ASSERT_EQ(gfxCopyBits(target, port, &onto, &beyond, kGfxModeCopy), 0);
  for (int x = 0; x < 12; ++x) {
    const std::uint32_t wanted = x < 5 ? green : x < 10 ? PixelAt(port, x - 5, 1) : green;
    EXPECT_EQ(PixelAt(target, x, 1), wanted) << x;
  }
}

TEST_F(SurfacePortTest, EightBitBitmapsKeepIndicesAndHoles) {
  StartOn(640, 480, 16);
  GfxPort* port = NewLockedPort(8, 3, 8);
  Fill(port, {0, 0, 8, 3}, Index(77));
  // Transparent plain rows: every source 0 leaves the destination.
  bmpw::Image image{5, 2, 8, {0, 10, 0, 250, 0, 1, 0, 0, 20, 0}, {}};
  Draw(port, Encode(image), 1, 1, kGfxModeTransparent);
  const std::uint32_t row1[8] = {77, 77, 10, 77, 250, 77, 77, 77};
  const std::uint32_t row2[8] = {77, 1, 77, 77, 20, 77, 77, 77};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(PixelAt(port, x, 1), row1[x]) << x;
    EXPECT_EQ(PixelAt(port, x, 2), row2[x]) << x;
    EXPECT_EQ(PixelAt(port, x, 0), 77u) << x;
  }
  // Run-length rows: fills of 0 leave the destination in transparent
  // drawing. With negative row bytes they go through GDI: same pixels.
  std::vector<std::uint8_t> runs = {0, 4, 0, 2, 0, 4, 0, 0x12,  // 4 x 2, row bytes 4, 8 bits in 8-bit runs
                                    0, 5, 0x81, 0, 0x01, 9, 9,  0, 6, 0x00, 5, 0x81, 0, 0x00, 6};
  GfxPort* direct = NewLockedPort(6, 3, 8);
  GfxPort* gdi = NewLockedPort(6, 3, 8);
  for (GfxPort* p : {direct, gdi}) Fill(p, {0, 0, 6, 3}, Index(33));
  Draw(direct, runs, 1, 1, kGfxModeTransparent);
  runs[4] = 0xFF;
  runs[5] = 0xFC;  // -4
  Draw(gdi, runs, 1, 1, kGfxModeTransparent);
  const std::uint32_t expected[2][6] = {{33, 33, 33, 9, 9, 33}, {33, 5, 33, 33, 6, 33}};
  for (int y = 1; y < 3; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(PixelAt(direct, x, y), expected[y - 1][x]) << x << "," << y;
      EXPECT_EQ(PixelAt(gdi, x, y), expected[y - 1][x]) << x << "," << y;
    }
  }

  EXPECT_EQ(ColorToColorRef(Record(port), Index(7)), 0x10FF0007u);
  EXPECT_EQ(ColorToColorRef(Record(port), GfxColor{}), CLR_INVALID);
}

// A colour table before 16-bit pixels means nothing to them, but it is
// judged alike on every port: a table shorter than its own header is a
// damaged record, never the start of the pixels.
TEST_F(SurfacePortTest, SixteenBitRowsAfterAColourTableAreJudgedAlike) {
  StartOn(640, 480, 16);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> table;  // length, reserved, entry bits, count - 1, entries
    GfxErr expected;
  };
  const Case cases[] = {
      {"whole", {0, 7, 0, 16, 0, 0x12, 0x34}, 0},
      {"shorter than its header", {0, 2}, kGfxErrBadBitmap},
      {"shorter than its entries", {0, 5, 0, 16, 3}, kGfxErrBadBitmap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 2 x 1 pixels in processor order after the table.
    const std::uint16_t flags = kBitmapFormat16 | kBitmapHasColorTable | kBitmapProcessorOrder16;
    std::vector<std::uint8_t> record = {0, 2, 0, 1, 0, 4, static_cast<std::uint8_t>(flags >> 8),
                                        static_cast<std::uint8_t>(flags)};
    record.insert(record.end(), c.table.begin(), c.table.end());
    record.insert(record.end(), {0x00, 0x7C, 0x1F, 0x00});  // red, blue
    for (const std::int16_t kind : {kGfxPlainMemoryPort, std::int16_t{16}}) {
      SCOPED_TRACE(kind);
      GfxPort* port = NewLockedPort(4, 2, kind);
      Fill(port, {0, 0, 4, 2}, Rgb(0, 0, 0));
      gfxSetPort(port);
      EXPECT_EQ(gfxDrawBitmap(record.data(), 1, 1, kGfxModeCopy), c.expected);
      EXPECT_EQ(PixelAt(port, 1, 1), c.expected == 0 ? 0x7C00u : 0u);
      EXPECT_EQ(PixelAt(port, 2, 1), c.expected == 0 ? 0x001Fu : 0u);
      gfxSetPort(nullptr);
      gfxUnlockPort(port);
      gfxDisposePort(port);
    }
  }
}

// Drawing through GDI on an 8-bit surface port names pixel values, so it
// gives what a memory port on a palette display gives.
TEST_F(SurfacePortTest, GdiDrawingOnEightBitPortsNamesPixelValues) {
  StartOn(640, 480, 8);
  std::vector<std::vector<std::uint32_t>> results;
  for (const std::int16_t kind : {kGfxPlainMemoryPort, std::int16_t{8}}) {
    GfxPort* port = NewLockedPort(6, 4, kind);
    Fill(port, {0, 0, 6, 4}, Index(37));
    Fill(port, {1, 1, 5, 3}, Index(20), kGfxModeXor);
    Fill(port, {2, 0, 4, 4}, Index(200), kGfxModeOr);
    results.push_back(Pixels(port));
  }
  EXPECT_EQ(results[1], results[0]);
}

// One-bit rows drawn transparently: set bits in the fore colour's index.
// The data ends where the last row's pixels end, so reading a whole word
// at the row's end would run past it (the sanitizer sees that).
TEST_F(SurfacePortTest, OneBitRowsReadNoFurtherThanTheirPixels) {
  StartOn(640, 480, 16);
  GfxPort* port = NewLockedPort(12, 3, 8);
  Fill(port, {0, 0, 12, 3}, Index(2));
  Record(port).foreColor = Index(200);
  auto data = std::make_unique<std::uint8_t[]>(6);
  const std::uint8_t rows[6] = {0xA5, 0x80, 0x00, 0x00, 0xFF, 0x80};
  std::memcpy(data.get(), rows, 6);
  ClipTo(port, {{2, 0, 12, 3}});
  gfxSetPort(port);
  ASSERT_EQ(gfxDrawBitmapData(9, 3, 2, kBitmapFormat1, data.get(), 1, 0, kGfxModeTransparent), 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 11; ++x) {
      // Row 0 (0xA5 0x80 from x = 1) sets x 1, 3, 6, 8 and 9; x 1 is clipped.
      std::uint32_t wanted = 2;
      if (y == 0) wanted = (x == 3 || x == 6 || x == 8 || x == 9) ? 200 : 2;
      if (y == 2) wanted = x >= 2 && x <= 9 ? 200 : 2;
      EXPECT_EQ(PixelAt(port, x, y), wanted) << x << "," << y;
    }
  }
}

TEST_F(SurfacePortTest, FillsAndReadsStayInsideTheSurfaceAndClip) {
  StartOn(640, 480, 16);
  for (const std::int16_t depth : {std::int16_t{8}, std::int16_t{16}}) {
    SCOPED_TRACE(depth);
    GfxPort* port = NewLockedPort(6, 4, depth);
    Fill(port, {0, 0, 6, 4}, Index(5));
    const auto before = Pixels(port);
    // A clip wholly outside the surface: nothing is drawn, nothing fails.
    ClipTo(port, {{-50, -50, -10, -10}, {100, 2, 200, 3}});
    Fill(port, {-100, -100, 300, 300}, Index(6));
    ASSERT_EQ(gfxDrawBitmap(Encode(Ramp(4, 4, depth, 3)).data(), -2, -2, kGfxModeCopy), 0);
    EXPECT_EQ(Pixels(port), before);
    Unclip(port);
    // Reading: outside the logical rect is black, the origin moves points.
    ASSERT_EQ(gfxSetOrigin(10, 20), 0);
    Fill(port, {11, 21, 12, 22}, Rgb(0xF8, 0x08, 0x10));
    const GfxColor read = ReadPixel(Record(port), {11, 21});
    if (depth == 16) {
      EXPECT_EQ(read.value, Rgb(0xF8, 0x08, 0x10).value);
    } else {
      EXPECT_EQ(read.value, Index(static_cast<std::int16_t>(PixelAt(port, 1, 1))).value);
    }
    EXPECT_EQ(ReadPixel(Record(port), {9, 21}).value, Rgb(0, 0, 0).value);
    EXPECT_EQ(ReadPixel(Record(port), {16, 21}).value, Rgb(0, 0, 0).value);
    gfxSetPort(nullptr);
    gfxUnlockPort(port);
    EXPECT_TRUE(ReadPixel(Record(port), {11, 21}).IsNone());
    EXPECT_EQ(gfxGetError(), kGfxErrPortNotLocked);
    gfxDisposePort(port);
  }
}

TEST_F(SurfacePortTest, LockedBitsStartAtTheFirstRowInMemory) {
  StartOn(640, 480, 16);
  GfxBits bits{};
  gfxSetPort(nullptr);
  EXPECT_EQ(gfxLockBits(&bits), kGfxErrBadPort);
  GfxPort* port = NewLockedPort(5, 3, 16);
  Fill(port, {0, 0, 5, 3}, Rgb(0, 0, 0));
  Fill(port, {1, 0, 2, 1}, Rgb(0xF8, 0, 0));
  gfxSetPort(port);
  EXPECT_EQ(gfxLockBits(nullptr), kGfxErrBadPort);
  ASSERT_EQ(gfxLockBits(&bits), 0);
  EXPECT_EQ(gfxLockBits(&bits), kGfxErrPortLocked);
  EXPECT_EQ(bits.depth, 16);
  EXPECT_EQ(bits.readable, 1);
  EXPECT_EQ(bits.valid, 1);
  EXPECT_EQ(rectEqual(&bits.surfaceBounds, &Record(port).portRect), 1);
  // A bottom-up DIB section: the negative pitch walks down from the top
  // row, which lies highest in memory.
  ASSERT_LT(bits.pitch, 0);
  auto* first = static_cast<std::uint8_t*>(bits.pixels);
  std::uint8_t* top = first + (3 - 1) * static_cast<std::ptrdiff_t>(-bits.pitch);
  std::uint16_t value = 0;
  std::memcpy(&value, top + 2, 2);
  EXPECT_EQ(value, 0x7C00);
  const std::uint16_t blue = 0x001F;
  std::memcpy(top + 2 * bits.pitch + 4 * 2, &blue, 2);  // row 2, x 4
  ASSERT_EQ(gfxUnlockBits(&bits), 0);
  EXPECT_EQ(gfxUnlockBits(&bits), kGfxErrPortNotLocked);
  EXPECT_EQ(ReadPixel(Record(port), {4, 2}).value, Rgb(0, 0, 0xF8).value);
}

// Copies GDI makes between 8-bit surface ports (here mirrored) keep every
// index, even one whose colour another entry shares: the default palette's
// entries 139 and 237 are both grey (144, 144, 144).
TEST_F(SurfacePortTest, EightBitCopiesThroughGdiKeepIndices) {
  StartOn(640, 480, 16);
  const PaletteEntry a = gfxColorToRGB(nullptr, Index(139));
  const PaletteEntry b = gfxColorToRGB(nullptr, Index(237));
  ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue);
  GfxPort* source = NewLockedPort(4, 2, 8);
  GfxPort* target = NewLockedPort(4, 2, 8);
  Fill(source, {0, 0, 2, 2}, Index(237));
  Fill(source, {2, 0, 4, 2}, Index(139));
  ASSERT_EQ(CopyPortBits(Record(source), Record(target), {0, 0, 4, 2}, {0, 0, 4, 2}, kGfxModeCopy, kCopyMirrorX), 0);
  EXPECT_EQ(PixelAt(target, 0, 1), 139u);
  EXPECT_EQ(PixelAt(target, 3, 1), 237u);
  // Bitmaps GDI draws (here through xor) keep theirs too.
  Fill(target, {0, 0, 4, 2}, Index(0));
  Draw(target, Encode(bmpw::Image{2, 1, 8, {237, 139}, {}}), 1, 1, kGfxModeXor);
  EXPECT_EQ(PixelAt(target, 1, 1), 237u);
  EXPECT_EQ(PixelAt(target, 2, 1), 139u);
}

// Straight copies between surfaces, whole rows at once where the rows lie
// back to back: the pixels inside the destination rect and its clip come
// from the source, every other pixel stays. 16-bit ports copy straight
// whatever their palettes, 8-bit ones when they share one. Odd widths pad
// their rows, which then never go as one block.
TEST_F(SurfacePortTest, StraightCopiesLandEachPixelOnce) {
  StartOn(640, 480, 16);
  constexpr std::int16_t kHeight = 7;
  struct Case {
    const char* name;
    Rect from, to;
    std::vector<Rect> clip;  // none: unclipped
  };
  for (const std::int16_t width : {std::int16_t{8}, std::int16_t{9}}) {
    const std::int16_t w = width;
    const Case cases[] = {
        {"whole surface", {0, 0, w, kHeight}, {0, 0, w, kHeight}, {}},
        {"rows in the middle, moved down", {0, 2, w, 5}, {0, 3, w, 6}, {}},
        {"whole rows through a clip with a hole",
         {0, 0, w, kHeight},
         {0, 0, w, kHeight},
         {{0, 0, w, 2}, {0, 4, 3, kHeight}, {5, 4, w, kHeight}}},
        {"part of each row", {1, 0, static_cast<std::int16_t>(w - 2), kHeight}, {2, 0, static_cast<std::int16_t>(w - 1), kHeight}, {}},
        {"source running past the bottom", {0, 4, w, 10}, {0, 0, w, 6}, {}},
        {"source starting above the top", {0, -2, w, 3}, {0, 1, w, 6}, {}},
    };
    for (const std::int16_t depth : {std::int16_t{16}, std::int16_t{8}}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width) + ", depth " + std::to_string(depth));
        std::vector<PaletteEntry> entries(256);
        for (auto& e : entries) e.Set(10, 20, 30, 0);
        GfxPalette* own = depth == 16 ? gfxNewPalette(256, entries.data()) : nullptr;
        GfxPort* source = NewLockedPort(width, kHeight, depth);
        GfxPort* target = gfxCreateMemoryPort(width, kHeight, depth, own);
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(gfxLockPort(target), 0);
        const int bytes = depth / 8;
        auto put = [bytes](GfxPort* port, int x, int y, std::uint32_t value) {
          std::memcpy(Record(port).surface->Row(y) + x * bytes, &value, static_cast<std::size_t>(bytes));
        };
        auto sourceValue = [depth](int x, int y) -> std::uint32_t {
          return depth == 16 ? static_cast<std::uint32_t>((x * 31 + y * 1000 + 1) & 0x7FFF)
                             : static_cast<std::uint32_t>(10 + (x + y * 17) % 200);
        };
        const std::uint32_t old = depth == 16 ? 0x1234u : 3u;
        for (int y = 0; y < kHeight; ++y) {
          for (int x = 0; x < width; ++x) {
            put(source, x, y, sourceValue(x, y));
            put(target, x, y, old);
          }
        }
        if (!c.clip.empty()) {
          gfxSetPort(target);
          const GfxRegion clip = rgnNew();
          for (const Rect& r : c.clip) ASSERT_EQ(rgnUnionRect(clip, &r), 0);
          ASSERT_EQ(gfxSetClip(clip), 0);
          rgnDispose(clip);
        }
        ASSERT_EQ(gfxCopyBits(target, source, &c.to, &c.from, kGfxModeCopy), 0);
        for (std::int16_t y = 0; y < kHeight; ++y) {
          for (std::int16_t x = 0; x < width; ++x) {
            const Point at{x, y};
            bool clipped = !c.clip.empty();
            for (const Rect& r : c.clip) clipped = clipped && !rectContainsPoint(&r, at);
            const int sx = x - c.to.left + c.from.left, sy = y - c.to.top + c.from.top;
            const bool copied = rectContainsPoint(&c.to, at) && !clipped && sx >= 0 && sx < width && sy >= 0 &&
                                sy < kHeight;
            EXPECT_EQ(PixelAt(target, x, y), copied ? sourceValue(sx, sy) : old) << "at " << x << "," << y;
          }
        }
        gfxSetPort(nullptr);
        for (GfxPort* p : {source, target}) {
          gfxUnlockPort(p);
          gfxDisposePort(p);
        }
        if (own != nullptr) gfxDisposePalette(own);
      }
    }
  }
}

// An 8-bit port's surface colours follow its palette, also when entries
// change after the pixels were drawn.
TEST_F(SurfacePortTest, EightBitColoursFollowThePalette) {
  StartOn(640, 480, 16);
  std::vector<PaletteEntry> entries(256);
  for (auto& e : entries) e.Set(10, 20, 30, 0);
  GfxPalette* palette = gfxNewPalette(200, entries.data());
  ASSERT_NE(palette, nullptr);
  GfxPort* indexed = gfxCreateMemoryPort(4, 2, 8, palette);
  ASSERT_EQ(gfxLockPort(indexed), 0);
  GfxPort* deep = NewLockedPort(4, 2, 24);
  Fill(indexed, {0, 0, 4, 2}, Index(40));
  PaletteEntry red{};
  red.Set(0xF0, 0x10, 0x20, 0);
  ASSERT_EQ(gfxSetPaletteEntries(palette, 40, 1, &red), 0);
  const Rect all{0, 0, 4, 2};
  ASSERT_EQ(gfxCopyBits(deep, indexed, &all, &all, kGfxModeCopy), 0);
  EXPECT_EQ(PixelAt(deep, 2, 1), 0xF01020u);
  EXPECT_EQ(PixelAt(indexed, 2, 1), 40u) << "the pixels keep their index";

  // While the pixels are handed out the colours still change, in place:
  // the pixel memory stays where it was.
  gfxSetPort(indexed);
  GfxBits bits{};
  ASSERT_EQ(gfxLockBits(&bits), 0);
  red.Set(0x10, 0xE0, 0x30, 0);
  ASSERT_EQ(gfxSetPaletteEntries(palette, 40, 1, &red), 0);
  ASSERT_EQ(gfxCopyBits(deep, indexed, &all, &all, kGfxModeCopy), 0);
  EXPECT_EQ(PixelAt(deep, 0, 0), 0x10E030u);
  gfxSetPort(indexed);
  ASSERT_EQ(gfxUnlockBits(&bits), 0);
  GfxBits again{};
  ASSERT_EQ(gfxLockBits(&again), 0);
  EXPECT_EQ(again.pixels, bits.pixels);
  ASSERT_EQ(gfxUnlockBits(&again), 0);
  gfxSetPort(nullptr);
  gfxUnlockPort(indexed);
  gfxDisposePort(indexed);
}

}  // namespace
}  // namespace vorlak::gfx
