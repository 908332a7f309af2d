/*
 * Tests the creation, preparation and banded decoding of decompression sessions against fake
 * codecs listed in CodecServices, with the display initialised for each test. Cases cover bounding
 * the description by its bytes, refusing unknown depths and codec types, choosing a codec by
 * output kind then speed, and sizing bands for screen and plain output. The last test checks that
 * banded decodes cover exactly the clip box. The Session wrapper disposes each session at scope
 * end, so the count of open codecs shows that refused and losing codecs were closed.
 */
#include "imaging/decompression_session.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/codec_test_support.h"
#include "imaging/display_info.h"
#include "imaging/surface_test_support.h"

namespace movielib::imaging {
namespace {

using test_support::CodecServices;
using test_support::FakeCodec;
using test_support::StoredDescription;
using test_support::TopDownSurface;

// Members are destroyed in reverse order, so scoped goes before the services it installs.
class DecompressionSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InitDisplay()); }
  void TearDown() override { ReleaseDisplay(); }

  CodecServices services;
  ScopedImagingServices scoped{services};
};

// DisposeDecompressionSession ignores null, so a failed creation needs no special handling here.
struct Session {
  std::int16_t error = 0;
  DecompressionSession* session = nullptr;
  explicit Session(std::span<const std::uint8_t> stored) : session(NewDecompressionSession(stored, &error)) {}
  ~Session() { DisposeDecompressionSession(session); }
};

TEST_F(DecompressionSessionTest, ADescriptionIsNeverReadPastTheBytesThatHoldIt) {
  services.codecs = {{.id = 1000, .depth = 24}};
  struct Case {
    const char* what;
    std::uint32_t sizeField;
    std::size_t bytes;
    std::int16_t error;
    std::size_t stored;
  };
  // For 4000 in 100 bytes, 100 bytes are stored; for 90 in 120, 90 are stored. A field of 40 fails
  // after bounding, and 60 bytes fail before the size field is read.
  const Case cases[] = {
      {"a size past its bytes", 4000, 100, 0, 100},
      {"a size inside its bytes", 90, 120, 0, 90},
      {"a size below the fixed fields", 40, 100, -2034, 0},
      {"fewer bytes than the fixed fields", 86, 60, -2034, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = StoredDescription("raw ", 16, 8, 24);
    // The resize only grows, padding with zeros so the size field can name more bytes than the
    // base description has.
    bytes.resize(std::max<std::size_t>(bytes.size(), c.bytes), 0);
    platform::StoreField(bytes.data(), c.sizeField, 4);
    // Exactly c.bytes bytes of their own, so a read past them is caught.
    const std::vector<std::uint8_t> held(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.bytes));
    Session s(held);
    EXPECT_EQ(s.error, c.error);
    if (c.error != 0) continue;
    ASSERT_NE(s.session, nullptr);
    EXPECT_EQ(s.session->stored.size(), c.stored);
    EXPECT_EQ(s.session->native.size, static_cast<std::int32_t>(c.stored));
  }
}

TEST_F(DecompressionSessionTest, DepthsAndCodecTypesNoDecompressorTakesMakeNoSession) {
  services.codecs = {{.id = 1000, .depth = 24}};
  struct Case {
    const char* type;
    std::uint16_t depth;
    std::uint16_t width;
    std::int16_t error;
  };
  // Depths 3 and 12 are unknown, and width 0 is refused like a bad depth; all three give -2041.
  // Only 'xyz ' reaches codec choice and finds none, giving -2004.
  const Case cases[] = {{"raw ", 3, 16, -2041},
                        {"raw ", 12, 16, -2041},
                        {"raw ", 24, 0, -2041},
                        {"xyz ", 24, 16, -2004},
                        {"raw ", 24, 16, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " depth " << c.depth << " width " << c.width);
    Session s(StoredDescription(c.type, c.width, 8, c.depth));
    EXPECT_EQ(s.error, c.error);
    EXPECT_EQ(s.session != nullptr, c.error == 0);
  }
  // Once every Session has been destroyed, no codec instance is left open, refused ones included.
  EXPECT_EQ(services.openCodecs, 0);
}

TEST_F(DecompressionSessionTest, TheRicherOutputThenTheFasterCodecIsChosen) {
  struct Case {
    const char* what;
    std::vector<FakeCodec> codecs;
    ComponentId chosen;  // 0: none
  };
  // Screen output beats plain whatever the speed. A lower speed figure wins, except that 0 counts
  // as slowest, and equal figures keep the earlier codec. An answer of -8972 still accepts, while
  // -50 refuses.
  const Case cases[] = {
      {"display bands beat a plain image",
       {{.id = 1000, .outputKind = kCodecOutputPlain, .speed = 10},
        {.id = 1001, .outputKind = kCodecOutputScreen, .speed = 500}},
       1001},
      {"the lower speed figure", {{.id = 1000, .speed = 200}, {.id = 1001, .speed = 100}}, 1001},
      {"a figure of 0 is the slowest", {{.id = 1000, .speed = 0}, {.id = 1001, .speed = 65535}}, 1001},
      {"a tie keeps the first found", {{.id = 1000, .speed = 100}, {.id = 1001, .speed = 100}}, 1000},
      {"accepting with changes still accepts",
       {{.id = 1000, .prepareAnswer = -8972}, {.id = 1001, .prepareAnswer = -50}},
       1000},
      {"an output kind the library does not know", {{.id = 1000, .outputKind = 7}}, 0},
      {"every codec refuses", {{.id = 1000, .prepareAnswer = -50}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.codecs = c.codecs;
    // Every codec gets the same depth, so only output kind, speed and answer tell them apart.
    for (FakeCodec& codec : services.codecs) codec.depth = 24;
    {
      Session s(StoredDescription("raw ", 16, 8, 24));
      EXPECT_EQ(s.session != nullptr ? s.session->codecComponent : 0, c.chosen);
      if (c.chosen == 0) {
        EXPECT_EQ(s.error, -2004);
      }
      // The losers were closed; the session holds the one it chose.
      EXPECT_EQ(services.openCodecs, c.chosen != 0 ? 1 : 0);
    }
    // Leaving the inner scope disposes the session, which closes the chosen codec too.
    EXPECT_EQ(services.openCodecs, 0);
  }
}

TEST_F(DecompressionSessionTest, DisplayBandsAreNeverEmptyAndEveryBandLiesInTheImageBuffer) {
  struct Case {
    const char* what;
    std::uint16_t width;
    std::uint16_t height;
    std::int16_t granularity;
    std::int16_t headerBytes;
    int scaleClass;
  };
  // Each case pushes band sizing to an edge: no granularity, a granule larger than 64 KB, a row
  // wider than 64 KB, a header filling the segment, and a half-scaled single row.
  const Case cases[] = {
      {"a plain case", 100, 1000, 1, 0, kScaleSame},
      {"no granularity", 100, 1000, 0, 0, kScaleSame},
      {"a granule of rows wider than a segment", 100, 1000, 400, 0, kScaleSame},
      {"a row wider than a segment", 32767, 20, 1, 0, kScaleDouble},
      {"a header that leaves no room for a granule", 100, 1000, 200, 32767, kScaleSame},
      {"half of one row", 101, 1, 4, 6, kScaleHalf},
  };
  const std::size_t bytesPerPixel = 2;  // the layer's display: 16 bits
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.codecs = {{.id = 1000,
                        .outputKind = kCodecOutputScreen,
                        .depth = 16,
                        .granularity = c.granularity,
                        .headerBytes = c.headerBytes}};
    Session s(StoredDescription("raw ", c.width, c.height, 16));
    ASSERT_NE(s.session, nullptr);
    ASSERT_EQ(PrepareDecompressionSession(s.session, true, c.scaleClass, false, false), 0);
    ASSERT_EQ(s.session->outputMode, kOutputScreen);
    const std::size_t bandRows = s.session->params.bandRows;
    ASSERT_GE(bandRows, 1u);
    // Row bytes are rounded up to even. For example, width 101 gives 202, and kScaleHalf then
    // gives (101 + 1) / 2 * 2 = 102 and 1 / 2 = 0 rows.
    std::size_t rowBytes = (c.width * bytesPerPixel + 1) / 2 * 2;
    std::size_t rows = c.height;
    if (c.scaleClass == kScaleDouble) rowBytes *= 2, rows *= 2;
    if (c.scaleClass == kScaleHalf) rowBytes = (rowBytes / 2 + 1) / 2 * 2, rows /= 2;
    // A granularity of 0 is treated as 1. Rows are rounded up to whole granules, so 1000 rows with
    // granularity 400 give 1200.
    const std::size_t granularity = std::max<std::int16_t>(c.granularity, 1);
    const std::size_t total = (rows + granularity - 1) / granularity * granularity;
    // Band n is taken to start at headerBytes + n * 65536, one 64 KB segment per band, and its
    // rows must end inside the image buffer.
    for (std::size_t band = 0; band * bandRows < total; ++band) {
      const std::size_t inBand = std::min(bandRows, total - band * bandRows);
      EXPECT_LE(static_cast<std::size_t>(c.headerBytes) + band * 65536 + inBand * rowBytes, s.session->imageBufferSize)
          << "band " << band;
    }
  }
}

// Each row is 3000 bytes. A band of 64 rows is 192000 bytes, so the buffer holds 64 rows plus 4. A
// band of 16 rows is 48000 bytes, so the buffer is raised to 0x20000. A band of 0 or of all 100
// rows gives the whole image plus 4, the same as the plain buffer in every case.
TEST_F(DecompressionSessionTest, APlainImageTallerThanTheCodecsBandsHoldsBandsOfAtLeast128KB) {
  // 300 KB of 24-bit rows of 3000 bytes.
  services.codecs = {{.id = 1000, .depth = 24}};
  Session s(StoredDescription("raw ", 1000, 100, 24));
  ASSERT_NE(s.session, nullptr);
  const struct {
    std::int16_t bandHeight;
    std::size_t imageBufferSize;
  } cases[] = {{64, 64 * 3000 + 4}, {16, 0x20000}, {0, 100 * 3000 + 4}, {100, 100 * 3000 + 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bandHeight);
    services.codecs[0].bandHeight = c.bandHeight;
    ASSERT_EQ(PrepareDecompressionSession(s.session, true, kScaleOther, false, false), 0);
    EXPECT_EQ(s.session->plainBufferSize, 100u * 3000 + 4);
    EXPECT_EQ(s.session->imageBufferSize, c.imageBufferSize);
  }
}

// A banded decode asks the codec for exactly the image rows and columns
// under the clip box, mapped in 64 bits, and draws each band where its rows
// belong.
TEST_F(DecompressionSessionTest, BandedDecodesCoverTheClipBoxAndNothingElse) {
  struct Case {
    const char* what;
    std::uint16_t width, height;
    int surfaceWidth, surfaceHeight;  // of the context drawn into
    int destWidth, destHeight;
    RECT clip;
    std::int32_t left, right, top, bottom;  // image columns and rows; top = bottom: no decode
  };
  // For half size the 500 by 150 destination doubles the clip, so columns 100 to 300 become 200 to
  // 600 and rows 50 to 100 become 100 to 200. The wide case's clip is cut to its 10 by 10
  // destination, which covers the whole image. A 0 by 0 destination decodes nothing.
  const Case cases[] = {
      {"the whole image", 1000, 300, 1000, 300, 1000, 300, {0, 0, 1000, 300}, 0, 1000, 0, 300},
      {"rows 100 to 150", 1000, 300, 1000, 300, 1000, 300, {0, 100, 1000, 150}, 0, 1000, 100, 150},
      {"half size", 1000, 300, 500, 150, 500, 150, {100, 50, 300, 100}, 200, 600, 100, 200},
      {"a clip box past a wide image's small destination",
       32000,
       10,
       2000,
       20,
       10,
       10,
       {0, 0, 2000, 20},
       0,
       32000,
       0,
       10},
      {"a destination of size 0", 1000, 300, 100, 100, 0, 0, {0, 0, 100, 100}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A band height of 1 makes the plain output banded, so the decode goes through several codec
    // calls.
    services.codecs = {{.id = 1000, .depth = 24, .bandHeight = 1}};
    services.decodes.clear();
    Session s(StoredDescription("raw ", c.width, c.height, 24));
    ASSERT_NE(s.session, nullptr);
    ASSERT_EQ(PrepareDecompressionSession(s.session, true, kScaleOther, false, false), 0);
    TopDownSurface surface(c.surfaceWidth, c.surfaceHeight, 0x00123456);
    IntersectClipRect(surface.dc(), c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    GrownBuffer image;
    GrownBuffer mask;
    bool pending = true;
    const std::uint8_t sample[1] = {};
    ASSERT_EQ(
        DecompressFrame(s.session, surface.dc(), sample, 1, image, mask, c.destWidth, c.destHeight, &pending, false),
        0);
    EXPECT_FALSE(pending);
    if (c.top == c.bottom) {
      EXPECT_TRUE(services.decodes.empty());
      EXPECT_TRUE(surface.Untouched());
      continue;
    }
    ASSERT_FALSE(services.decodes.empty());
    // The bands must follow each other with no gap or overlap, starting at the clip's first image
    // row and ending at its last.
    std::int32_t next = c.top;
    for (const test_support::DecodeCall& call : services.decodes) {
      EXPECT_EQ(call.firstRow, next);
      EXPECT_GT(call.lastRow, call.firstRow);
      EXPECT_EQ(call.left, c.left);
      EXPECT_EQ(call.right, c.right);
      // At 24 bits each band's pixels are 3 bytes, and every band must fit in the grown image
      // buffer.
      const std::size_t bandBytes =
          static_cast<std::size_t>(call.lastRow - call.firstRow) * static_cast<std::size_t>(call.right - call.left) * 3;
      EXPECT_LE(bandBytes, image.size());
      next = call.lastRow;
    }
    EXPECT_EQ(next, c.bottom);
    // Only the first call is checked for the first-band flag.
    EXPECT_EQ(services.decodes.front().flags & kCodecFirstBand, kCodecFirstBand);
    if (c.destWidth == c.width && c.destHeight == c.height) {
      // Each row shows its own grey (5 bits on the 16-bit display); what the
      // clip leaves out keeps the surface's colour.
      for (int y = 0; y < c.surfaceHeight; y += 7) {
        const bool shown = y >= c.clip.top && y < c.clip.bottom;
        const std::uint32_t pixel = surface.Pixel(c.surfaceWidth / 2, y);
        // Bits 19 to 23 are the top five bits of the red byte. For example, row 105 should read
        // 105 >> 3 = 13.
        if (shown) EXPECT_EQ((pixel >> 19) & 31, (static_cast<std::uint32_t>(y) & 0xFF) >> 3) << "row " << y;
        else EXPECT_EQ(pixel, 0x00123456u) << "row " << y;
      }
    }
  }
}

}  // namespace
}  // namespace movielib::imaging
