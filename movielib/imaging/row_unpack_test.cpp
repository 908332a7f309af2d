/*
 * Checks both PackBits unpackers against tables of runs, literals, skipped 128s and input cut
 * short by either buffer, comparing bytes consumed and the bytes written. For the byte unpacker it
 * also checks that the destination is unchanged past the written bytes. It then checks the plane
 * merge in both component modes, and that a refused merge leaves the destination untouched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/row_unpack.h"

namespace movielib::imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct UnpackCase {
  const char* name;
  Bytes packed;
  std::size_t destSize;
  Bytes expected;  // the destination's first `written` bytes
  std::size_t consumed;
};

TEST(UnpackBits, ExpandsRunsAndLiteralsWithinBothBuffers) {
  // Traced: 0xFE repeats 257 - 254 = 3 times and 0x81 repeats the longest run, 128. A literal cut
  // by the destination still consumes all its bytes (5), while a cut run leaves the rest of the
  // input unread (2).
  const UnpackCase cases[] = {
      {"run of three", {0xFE, 0xAA}, 8, {0xAA, 0xAA, 0xAA}, 2},
      {"literal of three", {0x02, 0x01, 0x02, 0x03}, 8, {0x01, 0x02, 0x03}, 4},
      {"128 consumes no data byte", {0x80, 0x00, 0x07}, 8, {0x07}, 3},
      {"longest run", {0x81, 0x5A}, 200, Bytes(128, 0x5A), 2},
      {"literal then run", {0x01, 0x10, 0x20, 0xFF, 0x30}, 8, {0x10, 0x20, 0x30, 0x30}, 5},
      {"empty input", {}, 8, {}, 0},
      // Outside data: the destination bounds the output ...
      {"run cut at the destination's end", {0xFD, 0x11, 0x00, 0x22}, 2, {0x11, 0x11}, 2},
      {"literal cut at the destination's end", {0x03, 1, 2, 3, 4}, 3, {1, 2, 3}, 5},
      // ... and the packed length bounds the input.
      {"literal cut short by the packed end", {0x05, 0x01, 0x02}, 8, {0x01, 0x02}, 3},
      {"run without its byte", {0x00, 0x09, 0xFE}, 8, {0x09}, 3},
  };
  for (const UnpackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Prefilled with 0xEE so the loop below can show that nothing was written past result.written.
    Bytes dest(c.destSize, 0xEE);
    const UnpackResult result = UnpackBits(c.packed, dest);
    EXPECT_EQ(result.consumed, c.consumed);
    ASSERT_EQ(result.written, c.expected.size());
    EXPECT_EQ(Bytes(dest.begin(), dest.begin() + static_cast<std::ptrdiff_t>(result.written)), c.expected);
    for (std::size_t i = result.written; i < dest.size(); ++i) EXPECT_EQ(dest[i], 0xEE) << "byte " << i;
  }
}

TEST(UnpackBitsWords, CountsSixteenBitUnits) {
  // Units are words: 0xFF repeats two words, 4 bytes. A run with half its word writes nothing yet
  // consumes the lone byte. A literal of two words with only three bytes left copies those three.
  const UnpackCase cases[] = {
      {"run of two words", {0xFF, 0x12, 0x34}, 8, {0x12, 0x34, 0x12, 0x34}, 3},
      {"literal of two words, unaligned", {0x01, 0xA1, 0xA2, 0xB1, 0xB2}, 8, {0xA1, 0xA2, 0xB1, 0xB2}, 5},
      {"128 skipped", {0x80, 0xFE, 0x01, 0x02}, 8, {1, 2, 1, 2, 1, 2}, 4},
      {"run cut mid-word at the destination's end", {0xFE, 0x01, 0x02}, 5, {1, 2, 1, 2, 1}, 3},
      {"run with half its word", {0xFE, 0x01}, 8, {}, 2},
      {"literal with an odd byte left", {0x01, 0x0A, 0x0B, 0x0C}, 8, {0x0A, 0x0B, 0x0C}, 4},
  };
  for (const UnpackCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes dest(c.destSize, 0xEE);
    const UnpackResult result = UnpackBitsWords(c.packed, dest);
    EXPECT_EQ(result.consumed, c.consumed);
    ASSERT_EQ(result.written, c.expected.size());
    EXPECT_EQ(Bytes(dest.begin(), dest.begin() + static_cast<std::ptrdiff_t>(result.written)), c.expected);
  }
}

TEST(MergeComponentPlanes, PutsAlphaRedGreenBlueInMemoryOrder) {
  // Two pixels: planes of two bytes each, then the area after them.
  const Bytes planes = {0x11, 0x12, 0x21, 0x22, 0x31, 0x32, 0x41, 0x42};
  Bytes four(8, 0xEE);
  EXPECT_TRUE(MergeComponentPlanes(planes, four, 8, kFourComponents));
  EXPECT_EQ(four, (Bytes{0x11, 0x21, 0x31, 0x41, 0x12, 0x22, 0x32, 0x42}));

  // Three components: red, green, blue from planes 0-2, the first byte from
  // after them.
  Bytes three(8, 0xEE);
  EXPECT_TRUE(MergeComponentPlanes(planes, three, 8, kThreeComponents));
  EXPECT_EQ(three, (Bytes{0x41, 0x11, 0x21, 0x31, 0x42, 0x12, 0x22, 0x32}));

  // An unknown mode, and planes or a destination shorter than the row,
  // write nothing.
  struct Case {
    std::size_t planeBytes, destBytes;
    std::uint16_t mode;
  };
  // Mode 2 is neither component mode, and 7 bytes fall short of the 4 x 2 that two pixels need.
  for (const Case& c : {Case{8, 8, 2}, Case{7, 8, kFourComponents}, Case{8, 7, kThreeComponents}}) {
    Bytes dest(c.destBytes, 0xEE);
    EXPECT_FALSE(MergeComponentPlanes(std::span(planes).first(c.planeBytes), dest, 8, c.mode));
    EXPECT_EQ(dest, Bytes(c.destBytes, 0xEE));
  }
}

}  // namespace
}  // namespace movielib::imaging
