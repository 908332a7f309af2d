#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/stretch.h"
#include "imaging/image_test_support.h"

namespace movielib::imaging {
namespace {

using test_support::TestImage;

using StretchRoutine = void (*)(const std::uint8_t*, std::uint16_t, std::uint16_t, std::uint8_t*, std::uint16_t,
                                std::uint16_t, std::uint16_t, std::uint16_t);

struct Depth {
  int bits;
  StretchRoutine routine;
};
const Depth kDepths[] = {{32, Stretch32}, {24, Stretch24}, {16, Stretch16}, {8, Stretch8},
                         {4, Stretch4},   {2, Stretch2},   {1, Stretch1}};

// Distinct values (as far as the depth allows) for every pixel.
TestImage Pattern(int depth, std::uint16_t width, std::uint16_t height) {
  TestImage image(depth, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Odd multipliers keep even the 1-bit pattern changing across and down.
      const auto n = static_cast<std::uint32_t>(7 * x + 13 * y + 1);
      image.Set(x, y, (n * 0x01030507u) & image.Mask());
    }
  }
  return image;
}

TestImage Scale(const Depth& d, const TestImage& source, std::uint16_t width, std::uint16_t height,
                std::uint16_t first = 0, std::uint16_t count = 0xFFFF) {
  const std::uint16_t rows = static_cast<std::uint16_t>(std::min<int>(count, height - first));
  TestImage dest(d.bits, width, rows, 0xEE);
  d.routine(source.bytes.data(), source.width, source.height, dest.bytes.data(), width, height, first,
            count == 0xFFFF ? height : count);
  return dest;
}

TEST(Stretch, MapsPixelsByTruncatedSixteenSixteenSteps) {
  // Destination pixel i takes floor(i x (source x 65536 / dest) / 65536),
  // worked by hand for each size pair.
  struct Case {
    std::uint16_t from, to;
    std::vector<int> sourceOf;
  };
  const Case cases[] = {
      {2, 3, {0, 0, 1}},                 // step 43690
      {3, 7, {0, 0, 0, 1, 1, 2, 2}},     // step 28086
      {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},  // exact doubling
      {3, 2, {0, 1}},                    // step 98304
      {5, 3, {0, 1, 3}},                 // step 109226
      {7, 1, {0}},                       // a single pixel takes the first
  };
  for (const Depth& d : kDepths) {
    for (const Case& c : cases) {
      // One-bit shrinking ORs the pixels passed over; it has its own test.
      if (d.bits == 1 && c.to < c.from) continue;
      SCOPED_TRACE(::testing::Message() << "depth " << d.bits << ", " << c.from << " to " << c.to);
      // Across: each row maps its pixels; down: each column maps its rows.
      const TestImage wide = Pattern(d.bits, c.from, 2);
      const TestImage across = Scale(d, wide, c.to, 2);
      const TestImage tall = Pattern(d.bits, 3, c.from);
      const TestImage down = Scale(d, tall, 3, c.to);
      for (int i = 0; i < c.to; ++i) {
        for (int y = 0; y < 2; ++y) EXPECT_EQ(across.Get(i, y), wide.Get(c.sourceOf[i], y)) << "pixel " << i;
        for (int x = 0; x < 3; ++x) EXPECT_EQ(down.Get(x, i), tall.Get(x, c.sourceOf[i])) << "row " << i;
      }
    }
  }
}

TEST(Stretch, EqualSizesCopyEveryRowPaddingIncluded) {
  for (const Depth& d : kDepths) {
    SCOPED_TRACE(d.bits);
    TestImage source = Pattern(d.bits, 3, 4);
    for (std::uint8_t& b : source.bytes) b = static_cast<std::uint8_t>(b ^ 0x5A);  // padding too
    const TestImage dest = Scale(d, source, 3, 4);
    EXPECT_EQ(dest.bytes, source.bytes);
  }
}

TEST(Stretch, DoublingMakesTwoByTwoBlocks) {
  for (const Depth& d : kDepths) {
    SCOPED_TRACE(d.bits);
    const TestImage source = Pattern(d.bits, 5, 3);
    const TestImage dest = Scale(d, source, 10, 6);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 10; ++x) ASSERT_EQ(dest.Get(x, y), source.Get(x / 2, y / 2)) << x << "," << y;
    }
    // Padding pixels of scaled rows are 0.
    for (int y = 0; y < 6; ++y) {
      for (int x = 10; x < static_cast<int>(dest.rowBytes * 8 / d.bits); ++x) ASSERT_EQ(dest.Get(x, y), 0u) << x;
    }
  }
}

TEST(Stretch, BandsAreRowsOfTheWholeScaledImage) {
  for (const Depth& d : kDepths) {
    SCOPED_TRACE(d.bits);
    const TestImage source = Pattern(d.bits, 7, 9);
    for (std::uint16_t height : {20, 5}) {
      // One-bit shrinking ORs rows into all but a band's last row (below).
      if (d.bits == 1 && height == 5) continue;
      const TestImage whole = Scale(d, source, 11, height);
      const std::uint16_t first = height == 20 ? 10 : 1;
      const TestImage band = Scale(d, source, 11, height, first, 3);
      for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(0, std::memcmp(band.Row(y), whole.Row(first + y), band.rowBytes)) << "row " << y;
      }
    }
  }
}

TEST(Stretch1, ShrinkingOrsThePixelsAndRowsPassedOver) {
  // Halving 8 x 4: destination pixel i (i >= 1) is source pixel 2i - 1 OR
  // 2i; destination row j takes source rows 2j and 2j + 1, except the last
  // row of the call, which takes only its own.
  TestImage source(1, 8, 4);
  source.Set(3, 0, 1);  // reaches pixel 2 of row 0
  source.Set(0, 1, 1);  // pixel 0 of row 1: passed over, ORed into row 0
  source.Set(5, 1, 1);  // pixel 3 of row 0, through the passed-over row
  source.Set(6, 3, 1);  // row 3 belongs to the last row: not ORed
  source.Set(1, 2, 1);  // pixel 1 of row 1
  const Depth one{1, Stretch1};
  const TestImage dest = Scale(one, source, 4, 2);
  const std::uint32_t expected[2][4] = {{1, 0, 1, 1}, {0, 1, 0, 0}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.Get(x, y), expected[y][x]) << x << "," << y;
  }

  // Crossing a word: 64 pixels to 3 (step 1398101): pixel 1 covers source
  // pixels 1-21, pixel 2 covers 22-42.
  TestImage wide(1, 64, 1);
  wide.Set(40, 0, 1);
  const TestImage narrow = Scale(one, wide, 3, 1);
  EXPECT_EQ(narrow.Get(0, 0), 0u);
  EXPECT_EQ(narrow.Get(1, 0), 0u);
  EXPECT_EQ(narrow.Get(2, 0), 1u);

  // A band's last row lacks the rows passed over that a longer call ORs in.
  TestImage tall(1, 32, 8);
  tall.Set(0, 3, 1);
  const TestImage whole = Scale(one, tall, 32, 4);
  const TestImage band = Scale(one, tall, 32, 4, 0, 2);
  EXPECT_EQ(whole.Get(0, 1), 1u);
  EXPECT_EQ(band.Get(0, 1), 0u);
}

TEST(Stretch4, HalvingKeepsEvenPixelsWithoutCombining) {
  TestImage source(4, 6, 1);
  for (int x = 0; x < 6; ++x) source.Set(x, 0, static_cast<std::uint32_t>(x + 9));
  const TestImage dest = Scale(Depth{4, Stretch4}, source, 3, 1);
  EXPECT_EQ(dest.Get(0, 0), 9u);
  EXPECT_EQ(dest.Get(1, 0), 11u);
  EXPECT_EQ(dest.Get(2, 0), 13u);
  EXPECT_EQ(dest.rowBytes, 4u);  // one destination word per row
}

TEST(Stretch, ZeroSizesAndBandsOutsideTheImageProduceNothing) {
  struct Case {
    const char* name;
    std::uint16_t sourceWidth, sourceHeight, destWidth, destHeight, first, count;
  };
  const Case cases[] = {
      {"source width 0", 0, 4, 4, 4, 0, 4},         {"source height 0", 4, 0, 4, 4, 0, 4},
      {"dest width 0", 4, 4, 0, 4, 0, 4},           {"dest height 0", 4, 4, 4, 0, 0, 4},
      {"first row past the end", 4, 4, 4, 4, 4, 1}, {"no rows", 4, 4, 4, 4, 0, 0},
  };
  for (const Depth& d : kDepths) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << d.bits << " " << c.name);
      std::vector<std::uint8_t> source(64, 0x11);
      std::vector<std::uint8_t> dest(64, 0xEE);
      d.routine(source.data(), c.sourceWidth, c.sourceHeight, dest.data(), c.destWidth, c.destHeight, c.first, c.count);
      EXPECT_EQ(dest, std::vector<std::uint8_t>(64, 0xEE));
    }
  }
}

TEST(Stretch, BandReachingPastTheImageIsCutAtItsEnd) {
  for (const Depth& d : kDepths) {
    SCOPED_TRACE(d.bits);
    const TestImage source = Pattern(d.bits, 4, 4);
    // Rows 6 and 7 of an 8-row image; a count of 5 would overrun the
    // buffer of exactly two rows, which the sanitizer would see.
    TestImage band(d.bits, 8, 2, 0xEE);
    d.routine(source.bytes.data(), 4, 4, band.bytes.data(), 8, 8, 6, 5);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(band.Get(x, 1), source.Get(x / 2, 3));
  }
}

TEST(Stretch, ExtremeScalesStayInsideBothImages) {
  // The widest and tallest sizes: steps of 1/65535 and 65535 stay exact in
  // 16.16 (the accumulators never pass 0xFFFF0000).
  for (const Depth& d : kDepths) {
    SCOPED_TRACE(d.bits);
    const TestImage wide = Pattern(d.bits, 32767, 1);
    const TestImage one = Scale(d, wide, 1, 1);
    EXPECT_EQ(one.Get(0, 0), wide.Get(0, 0));
    const TestImage dot = Pattern(d.bits, 1, 1);
    const TestImage spread = Scale(d, dot, 65535, 1);
    for (int x : {0, 1, 32767, 65534}) EXPECT_EQ(spread.Get(x, 0), dot.Get(0, 0)) << x;

    const TestImage column = Pattern(d.bits, 1, 65535);
    const TestImage two = Scale(d, column, 1, 2, 1, 1);  // row 1 of 2 takes source row 32767
    EXPECT_EQ(two.Get(0, 0), column.Get(0, 32767));
  }
}

TEST(Stretch, StridesMayRunBottomUpAndNeedNoAlignment) {
  for (const Depth& d : kDepths) {
    SCOPED_TRACE(d.bits);
    const TestImage source = Pattern(d.bits, 5, 3);
    const TestImage expected = Scale(d, source, 10, 6);
    // The source stored bottom-up with 3 bytes between rows beyond their
    // length, the destination bottom-up with 1.
    const std::ptrdiff_t sourceStride = static_cast<std::ptrdiff_t>(source.rowBytes) + 3;
    std::vector<std::uint8_t> sourceBytes(static_cast<std::size_t>(sourceStride) * 3);
    for (int y = 0; y < 3; ++y)
      std::memcpy(sourceBytes.data() + (2 - y) * sourceStride, source.Row(y), source.rowBytes);
    const std::ptrdiff_t destStride = static_cast<std::ptrdiff_t>(expected.rowBytes) + 1;
    std::vector<std::uint8_t> destBytes(static_cast<std::size_t>(destStride) * 6, 0xEE);
    StretchJob job;
    job.source = sourceBytes.data() + 2 * sourceStride;
    job.sourceStride = -sourceStride;
    job.sourceWidth = 5;
    job.sourceHeight = 3;
    job.dest = destBytes.data() + 5 * destStride;
    job.destStride = -destStride;
    job.destWidth = 10;
    job.destHeight = 6;
    job.rowCount = 6;
    Stretch(d.bits, job);
    for (int y = 0; y < 6; ++y) {
      EXPECT_EQ(0, std::memcmp(destBytes.data() + (5 - y) * destStride, expected.Row(y), expected.rowBytes))
          << "row " << y;
      EXPECT_EQ(destBytes[static_cast<std::size_t>((5 - y) * destStride) + expected.rowBytes], 0xEE);
    }
  }
}

}  // namespace
}  // namespace movielib::imaging
