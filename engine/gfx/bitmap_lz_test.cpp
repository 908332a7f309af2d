/*
 * Checks the expander's start positions, zero-filled ring, overlapping copies, exact stopping
 * point, and its refusals of short streams and bad ring sizes.
 */
#include "gfx/bitmap_lz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/bitmap_format.h"

namespace vorlak::gfx {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Expand(const Bytes& stream, unsigned bits, std::size_t size, bool* ok = nullptr) {
  // Filling with 0xEE makes any byte the expander left unwritten show in the result.
  Bytes out(size, 0xEE);
  const bool result = BitmapLzExpand(stream, bits, out);
  if (ok) *ok = result;
  return out;
}

TEST(GfxBitmapLz, StartPositionsForEveryRingSize) {
  const unsigned expected[] = {254, 382, 958, 2014, 4078};
  for (unsigned bits = 8; bits <= 12; ++bits) EXPECT_EQ(BitmapLzStartPosition(bits), expected[bits - 8]) << bits;
}

// Position mask is the ring's last byte, which is still zero. With length bits 0, three zeros come
// out.
TEST(GfxBitmapLz, ReferenceToLastRingByteYieldsZeros) {
  for (unsigned bits = 8; bits <= 12; ++bits) {
    const unsigned v = (1u << bits) - 1;  // length bits 0: three bytes
    bool ok = false;
    EXPECT_EQ(Expand({0x00, static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}, bits, 3, &ok),
              (Bytes{0, 0, 0}))
        << bits;
    EXPECT_TRUE(ok);
  }
}

// A literal lands at the start position; a longest reference to it copies
// byte by byte over what it writes.
TEST(GfxBitmapLz, LongestOverlappingReferenceFromFirstLiteral) {
  struct Case {
    unsigned bits;
    std::size_t longest;
  };
  // The longest reference has length bits all set: with bits 8 that is 8 length bits, so 255 + 3 =
  // 258. With bits 12 it is 4 length bits, so 15 + 3 = 18.
  for (const Case c : {Case{8, 258}, Case{12, 18}}) {
    // Points at the start position, where the literal 'A' was just written, so each copied byte
    // reads the one before it.
    const unsigned v = static_cast<unsigned>(c.longest - 3) << c.bits | BitmapLzStartPosition(c.bits);
    bool ok = false;
    const Bytes out =
        Expand({0x01, 'A', static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}, c.bits, c.longest + 1, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, Bytes(c.longest + 1, 'A')) << c.bits;
  }
}

TEST(GfxBitmapLz, StopsExactlyAtSizeInsideGroupAndMatch) {
  // Flags 0xFF make all eight items literals, but only two are taken.
  EXPECT_EQ(Expand({0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 12, 2), (Bytes{'a', 'b'}));
  // Literal then a reference of 18 cut off after 4 bytes.
  EXPECT_EQ(Expand({0x01, 'x', 0xFF, 0xEE}, 12, 5), Bytes(5, 'x'));
}

TEST(GfxBitmapLz, RefusesShortStreamsAndBadRingSizes) {
  bool ok = true;
  Expand({0xFF, 'a', 'b'}, 12, 3, &ok);
  EXPECT_FALSE(ok);
  // The flag byte asks for a reference, but only one of its two bytes follows.
  Expand({0x00, 0x0F}, 12, 3, &ok);  // half a reference
  EXPECT_FALSE(ok);
  Expand({}, 8, 1, &ok);
  EXPECT_FALSE(ok);
  // Ring sizes 7 and 13 fall outside the accepted range and are refused before any input is read.
  Expand({0xFF, 'a'}, 7, 1, &ok);
  EXPECT_FALSE(ok);
  Expand({0xFF, 'a'}, 13, 1, &ok);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace vorlak::gfx
