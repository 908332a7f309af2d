#include "gfx/bitmap/bitmap_lz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gfx/bitmap/bitmap_format.h"
#include "platform/byte_fields.h"

namespace vorlak::gfx {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Expand(const Bytes& stream, unsigned bits, std::size_t size, bool* ok = nullptr) {
  Bytes out(size, 0xEE);
  const bool result = BitmapLzExpand(stream, bits, out);
  if (ok) *ok = result;
  return out;
}

TEST(GfxBitmapLz, StartPositionsForEveryRingSize) {
  const unsigned expected[] = {254, 382, 958, 2014, 4078};
  for (unsigned bits = 8; bits <= 12; ++bits) EXPECT_EQ(BitmapLzStartPosition(bits), expected[bits - 8]) << bits;
}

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
  for (const Case c : {Case{8, 258}, Case{12, 18}}) {
    const unsigned v = static_cast<unsigned>(c.longest - 3) << c.bits | BitmapLzStartPosition(c.bits);
    bool ok = false;
    const Bytes out =
        Expand({0x01, 'A', static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}, c.bits, c.longest + 1, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, Bytes(c.longest + 1, 'A')) << c.bits;
  }
}

TEST(GfxBitmapLz, StopsExactlyAtSizeInsideGroupAndMatch) {
  EXPECT_EQ(Expand({0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 12, 2), (Bytes{'a', 'b'}));
  // Literal then a reference of 18 cut off after 4 bytes.
  EXPECT_EQ(Expand({0x01, 'x', 0xFF, 0xEE}, 12, 5), Bytes(5, 'x'));
}

TEST(GfxBitmapLz, RefusesShortStreamsAndBadRingSizes) {
  bool ok = true;
  Expand({0xFF, 'a', 'b'}, 12, 3, &ok);
  EXPECT_FALSE(ok);
  Expand({0x00, 0x0F}, 12, 3, &ok);  // half a reference
  EXPECT_FALSE(ok);
  Expand({}, 8, 1, &ok);
  EXPECT_FALSE(ok);
  Expand({0xFF, 'a'}, 7, 1, &ok);
  EXPECT_FALSE(ok);
  Expand({0xFF, 'a'}, 13, 1, &ok);
  EXPECT_FALSE(ok);
}

// The plain reading of the format: a zeroed ring, one byte at a time. Deep
// into a long output the expander copies whole chunks within the output
// instead; it must agree with this everywhere.
std::optional<Bytes> ExpandThroughRing(const Bytes& stream, unsigned bits, std::size_t size) {
  const unsigned mask = (1u << bits) - 1;
  Bytes ring(mask + 1, 0);
  unsigned write = BitmapLzStartPosition(bits);
  Bytes out;
  std::size_t at = 0;
  const auto emit = [&](std::uint8_t byte) {
    out.push_back(byte);
    ring[write] = byte;
    write = (write + 1) & mask;
  };
  while (out.size() < size) {
    if (at >= stream.size()) return std::nullopt;
    const unsigned flags = stream[at++];
    for (int item = 0; item < 8 && out.size() < size; ++item) {
      if (flags >> item & 1) {
        if (at >= stream.size()) return std::nullopt;
        emit(stream[at++]);
        continue;
      }
      if (at + 2 > stream.size()) return std::nullopt;
      const unsigned reference = unsigned{stream[at]} << 8 | stream[at + 1];
      at += 2;
      unsigned read = reference & mask;
      for (unsigned n = (reference >> bits) + 3; n > 0 && out.size() < size; --n, read = (read + 1) & mask)
        emit(ring[read]);
    }
  }
  return out;
}

// Builds a stream item by item, placing each reference by how far back it
// reaches from the output written so far.
class StreamBuilder {
 public:
  explicit StreamBuilder(unsigned bits) : bits_(bits) {}

  StreamBuilder& Literal(std::uint8_t byte) {
    Item(true);
    stream_.push_back(byte);
    ++produced_;
    return *this;
  }
  StreamBuilder& Literals(const std::string& text) {
    for (char c : text) Literal(static_cast<std::uint8_t>(c));
    return *this;
  }
  StreamBuilder& Match(std::size_t distance, std::size_t length) {
    Item(false);
    const std::size_t mask = (std::size_t{1} << bits_) - 1;
    const std::size_t slot = (BitmapLzStartPosition(bits_) + produced_ - distance) & mask;
    const std::size_t value = (length - 3) << bits_ | slot;
    platform::AppendBigEndianU16(stream_, static_cast<std::uint16_t>(value));
    produced_ += length;
    return *this;
  }

  bool AtGroupStart() const { return item_ == 8; }
  const Bytes& stream() const { return stream_; }
  std::size_t produced() const { return produced_; }

 private:
  void Item(bool literal) {
    if (item_ == 8) {
      flagAt_ = stream_.size();
      stream_.push_back(0);
      item_ = 0;
    }
    if (literal) stream_[flagAt_] = static_cast<std::uint8_t>(stream_[flagAt_] | 1u << item_);
    ++item_;
  }

  unsigned bits_;
  Bytes stream_;
  std::size_t produced_ = 0;
  std::size_t flagAt_ = 0;
  int item_ = 8;
};

std::size_t Longest(unsigned bits) { return (std::size_t{1} << (16 - bits)) + 2; }

// Far past the first ring: matches overlapping their own output at the
// nearest distances and one chunk's width either side of the copy chunks;
// then whole groups of longest matches, the most a group writes, with the
// output ending exactly at a group's end and at every size up to 32 bytes
// past it, the stream going on beyond.
TEST(GfxBitmapLz, OverlappingMatchesFarIntoTheOutput) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456";
  for (unsigned bits = 8; bits <= 12; ++bits) {
    const std::size_t ring = std::size_t{1} << bits;
    const std::size_t longest = Longest(bits);
    StreamBuilder builder(bits);
    Bytes expected;
    const auto repeat = [&expected](std::size_t distance, std::size_t length) {
      for (std::size_t n = 0; n < length; ++n) expected.push_back(expected[expected.size() - distance]);
    };
    while (expected.size() < 2 * ring) {
      const auto byte = static_cast<std::uint8_t>(expected.size() * 7);
      builder.Literal(byte);
      expected.push_back(byte);
    }
    for (std::size_t distance : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33}) {
      builder.Literals(text).Match(distance, longest).Match(distance, 3);
      expected.insert(expected.end(), text.begin(), text.end());
      repeat(distance, longest + 3);
    }
    while (!builder.AtGroupStart()) {
      builder.Literal('+');
      expected.push_back('+');
    }
    const std::size_t far = std::min<std::size_t>(1217, ring);
    for (int i = 0; i < 4 * 8; ++i) {
      builder.Match(far, longest);
      repeat(far, longest);
    }
    const std::size_t groupsEnd = expected.size() - 8 * longest;
    for (std::size_t size = groupsEnd; size <= groupsEnd + 32; ++size) {
      bool ok = false;
      EXPECT_EQ(Expand(builder.stream(), bits, size, &ok), Bytes(expected.begin(), expected.begin() + size))
          << "bits " << bits << " size " << size;
      EXPECT_TRUE(ok);
    }
  }
}

// Streams of every kind of item in a long output: the expander matches the
// ring byte for byte, stops exactly at any size, and refuses every stream
// cut short without reading or writing outside its buffers.
TEST(GfxBitmapLz, AgreesWithTheRingAtEverySizeAndCut) {
  std::uint32_t seed = 99;
  const auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  for (unsigned bits = 8; bits <= 12; ++bits) {
    const std::size_t ring = std::size_t{1} << bits;
    const auto length = [&] { return next(static_cast<std::uint32_t>(Longest(bits)) - 2) + 3; };
    StreamBuilder builder(bits);
    while (builder.produced() < 4 * ring) {
      switch (next(4)) {
        case 0:
          for (std::uint32_t n = next(9) + 1; n > 0; --n) builder.Literal(static_cast<std::uint8_t>(next(256)));
          break;
        case 1:
          builder.Match(next(20) + 1, length());
          break;
        default:
          builder.Match(next(static_cast<std::uint32_t>(ring)) + 1, length());
          break;
      }
    }
    const Bytes& stream = builder.stream();
    const std::size_t full = builder.produced();
    for (std::size_t size : {full, full - 1, full - 17, full / 2, ring + 1, std::size_t{100}}) {
      SCOPED_TRACE(testing::Message() << "bits " << bits << " size " << size);
      bool ok = false;
      EXPECT_EQ(Expand(stream, bits, size, &ok), ExpandThroughRing(stream, bits, size));
      EXPECT_TRUE(ok);
    }
    for (std::size_t cut : {stream.size() - 1, stream.size() - 2, stream.size() - 30, stream.size() / 2}) {
      const Bytes shortened(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
      Bytes out(full, 0);
      EXPECT_FALSE(BitmapLzExpand(shortened, bits, out)) << "bits " << bits << " cut " << cut;
    }
  }
}

}  // namespace
}  // namespace vorlak::gfx
