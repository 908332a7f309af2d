// The card decoder on hand-made streams: each command and sub-command, the
// previous units at the very start, the end of the stream, and every bound
// an expansion may break.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bitmap/card_bitmap_decoder.h"

namespace game {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the decoder sees before the output: a picture header of 608 x 392,
// 1216 bytes a row, flags 0x0003 (the compression bit already cleared).
const Bytes kHeader = {0x02, 0x60, 0x01, 0x88, 0x04, 0xC0, 0x00, 0x03};
constexpr std::uint8_t kUntouched = 0xEE;
constexpr std::size_t kGuard = 4;

struct Case {
  std::string name;
  Bytes stream;
  std::size_t outputSize;
  Bytes expected;  // the output's first bytes; the rest stays untouched
  int result;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Lays out header, output area, a guard and the stream in one block, as
// the expansion does, and decodes.
struct Decoding {
  explicit Decoding(const Case& c) : block(kHeader) {
    block.insert(block.end(), c.outputSize + kGuard, kUntouched);
    const std::size_t stream = block.size();
    block.insert(block.end(), c.stream.begin(), c.stream.end());
    result = DecodeCardBitmap(block, stream, kHeader.size(), kHeader.size() + c.outputSize);
  }
  Bytes OutputAndGuard(std::size_t outputSize) const {
    return Bytes(block.begin() + static_cast<std::ptrdiff_t>(kHeader.size()),
                 block.begin() + static_cast<std::ptrdiff_t>(kHeader.size() + outputSize + kGuard));
  }
  Bytes block;
  int result = -1;
};

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The output "11 22 33 44" (P = 0x33, Q = 0x44), then one sub-command.
Case Sub(const std::string& name, const Bytes& sub, const Bytes& unit) {
  return {name, Join(Join({0x02, 0x11, 0x22, 0x33, 0x44, 0xC1}, sub), {0x00}), 4 + unit.size(),
          Join({0x11, 0x22, 0x33, 0x44}, unit), 1};
}

// The output "11 22 ... 88", then one back-copy sub-command.
Case Copy(const std::string& name, const Bytes& sub, const Bytes& copied) {
  const Bytes history = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  return {name, Join(Join(Join({0x04}, history), Join({0xC1}, sub)), {0x00}), history.size() + copied.size(),
          Join(history, copied), 1};
}

// A sub-command the decoder refuses after "11 22 33 44": nothing more is
// written.
Case RefusedSub(const std::string& name, const Bytes& sub) {
  return {name, Join(Join({0x02, 0x11, 0x22, 0x33, 0x44, 0xC1}, sub), {0x00}), 32, {0x11, 0x22, 0x33, 0x44}, 0};
}

std::vector<Case> Cases() {
  return {
      // Top-level commands.
      {"literal", {0x02, 0x11, 0x22, 0x33, 0x44, 0x00}, 4, {0x11, 0x22, 0x33, 0x44}, 1},
      {"repeat unit", {0x01, 0x11, 0x22, 0x43, 0x00}, 8, {0x11, 0x22, 0x11, 0x22, 0x11, 0x22, 0x11, 0x22}, 1},
      {"counts of 0 write nothing", {0x02, 0x11, 0x22, 0x33, 0x44, 0x40, 0x80, 0xA0, 0x05, 0x00}, 4,
       {0x11, 0x22, 0x33, 0x44}, 1},
      {"repeat group", {0x02, 0x11, 0x22, 0x33, 0x44, 0x82, 0x00}, 12,
       {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44}, 1},
      // The group 6 bytes back is taken once: later copies repeat it, not
      // what lies 6 bytes behind them.
      {"repeat group further back", {0x03, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xA2, 0x03, 0x00}, 14,
       {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44}, 1},
      // At the very start the previous unit is the flags word.
      {"repeat at the start", {0x42, 0x00}, 4, {0x00, 0x03, 0x00, 0x03}, 1},
      {"group at the start", {0x81, 0x00}, 4, {0x04, 0xC0, 0x00, 0x03}, 1},
      {"delta at the start", {0xC1, 0xA0, 0x21, 0x00}, 2, {0x02, 0x04}, 1},

      // Sub-commands (P = 0x33, Q = 0x44).
      Sub("unit 4 bytes back", {0x02}, {0x11, 0x22}),
      Sub("unit 2 bytes back", {0x01}, {0x33, 0x44}),
      Sub("P and a literal", {0x10, 0x99}, {0x33, 0x99}),
      Sub("P twice", {0x11}, {0x33, 0x33}),
      Sub("P and the byte 4 before the second", {0x14}, {0x33, 0x22}),
      Sub("P and Q up", {0x25}, {0x33, 0x49}),
      Sub("P and Q down", {0x35}, {0x33, 0x3F}),
      Sub("a literal and Q", {0x40, 0x99}, {0x99, 0x44}),
      Sub("the byte 3 back and Q", {0x43}, {0x22, 0x44}),
      Sub("two literals", {0x50, 0xAA, 0xBB}, {0xAA, 0xBB}),
      Sub("the byte 2 back and a literal", {0x52, 0xAA}, {0x33, 0xAA}),
      Sub("a literal twice", {0x59, 0xAA}, {0xAA, 0xAA}),
      Sub("a literal and the byte 3 before the second", {0x5B, 0xAA}, {0xAA, 0x33}),
      Sub("a literal and Q up", {0x61, 0xAA}, {0xAA, 0x45}),
      Sub("a literal and Q down", {0x71, 0xAA}, {0xAA, 0x43}),
      Sub("P up and Q", {0x82}, {0x35, 0x44}),
      Sub("P up and a literal", {0x92, 0xAA}, {0x35, 0xAA}),
      Sub("P down and Q", {0xC2}, {0x31, 0x44}),
      Sub("P down and a literal", {0xD2, 0xAA}, {0x31, 0xAA}),
      Sub("both up", {0xA0, 0x12}, {0x34, 0x46}),
      Sub("both up, low bits ignored", {0xA3, 0x12}, {0x34, 0x46}),
      Sub("P up, Q down", {0xB0, 0x12}, {0x34, 0x42}),
      Sub("P down, Q up", {0xE0, 0x12}, {0x32, 0x46}),
      Sub("both down", {0xF0, 0x12}, {0x32, 0x42}),
      {"deltas wrap", {0x01, 0xFF, 0x01, 0xC2, 0xA0, 0x10, 0x32, 0x00}, 6, {0xFF, 0x01, 0x00, 0x01, 0x00, 0xFF}, 1},

      // Back-copies after "11 22 ... 88".
      Copy("3 bytes and a literal", {0xA4, 0x04, 0xCC}, {0x55, 0x66, 0x77, 0xCC}),
      Copy("4 bytes", {0xA8, 0x04}, {0x55, 0x66, 0x77, 0x88}),
      Copy("5 bytes and a literal", {0xAC, 0x06, 0xDD}, {0x33, 0x44, 0x55, 0x66, 0x77, 0xDD}),
      Copy("6 bytes", {0xB4, 0x08}, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}),
      Copy("13 bytes reaching into their own copy", {0xF8, 0x08, 0xEE},
           {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x11, 0x22, 0x33, 0x44, 0x55, 0xEE}),
      Copy("long, 8 bytes from 4 back", {0xFC, 0x14, 0x04}, {0x55, 0x66, 0x77, 0x88, 0x55, 0x66, 0x77, 0x88}),
      Copy("long, the low bits of the sub-command ignored", {0xFF, 0x14, 0x04},
           {0x55, 0x66, 0x77, 0x88, 0x55, 0x66, 0x77, 0x88}),

      // The end of the stream.
      {"ends within 4 bytes of the output end", {0x02, 0x11, 0x22, 0x33, 0x44, 0x00}, 8, {0x11, 0x22, 0x33, 0x44}, 1},
      {"ends short", {0x02, 0x11, 0x22, 0x33, 0x44, 0x00}, 10, {0x11, 0x22, 0x33, 0x44}, 0},
      {"no end command", {0x02, 0x11, 0x22, 0x33, 0x44}, 4, {0x11, 0x22, 0x33, 0x44}, 0},
      {"literal past the stream's end", {0x03, 0x11, 0x22, 0x33, 0x44}, 6, {}, 0},
      {"sub-command past the stream's end", {0x02, 0x11, 0x22, 0x33, 0x44, 0xC2, 0x10}, 8, {0x11, 0x22, 0x33, 0x44}, 0},

      // A command that crosses the output's end writes what fits and nothing
      // past it; the end command right after it answers 1, any other
      // command 0.
      {"repeat past the output end", {0x02, 0x11, 0x22, 0x33, 0x44, 0x43, 0x00}, 6,
       {0x11, 0x22, 0x33, 0x44, 0x33, 0x44}, 1},
      {"repeat into an odd output end", {0x01, 0x11, 0x22, 0x42, 0x00}, 5, {0x11, 0x22, 0x11, 0x22, 0x11}, 1},
      {"group past the output end", {0x02, 0x11, 0x22, 0x33, 0x44, 0x82, 0x00}, 10,
       {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22}, 1},
      {"literal past the output end", {0x03, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x00}, 5,
       {0x11, 0x22, 0x33, 0x44, 0x55}, 1},
      {"back-copy past the output end", {0x04, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0xC1, 0xB4, 0x08, 0x00}, 12,
       {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x11, 0x22, 0x33, 0x44}, 1},
      {"unit into an odd output end", {0x02, 0x11, 0x22, 0x33, 0x44, 0xC1, 0x50, 0xAA, 0xBB, 0x00}, 5,
       {0x11, 0x22, 0x33, 0x44, 0xAA}, 1},
      // The sub-commands after the crossing are read to their end: their
      // literal bytes are no commands.
      {"sub-commands past the output end",
       {0x02, 0x11, 0x22, 0x33, 0x44, 0xC3, 0x50, 0xAA, 0xBB, 0x50, 0xCC, 0xDD, 0x10, 0xEE, 0x00}, 6,
       {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB}, 1},
      {"a command after passing the output end", {0x02, 0x11, 0x22, 0x33, 0x44, 0x43, 0x41, 0x00}, 6,
       {0x11, 0x22, 0x33, 0x44, 0x33, 0x44}, 0},
      // Bytes not produced yet are never read.
      RefusedSub("unit 0 bytes back", {0x00}),
      RefusedSub("a literal and the second byte itself", {0x58, 0xAA}),
      RefusedSub("back-copy from 2 back in 4-byte pieces", {0xA8, 0x02}),
      RefusedSub("back-copy from 0 back", {0xA4, 0x00, 0xCC}),
      {"group 2 bytes back", {0x02, 0x11, 0x22, 0x33, 0x44, 0xA1, 0x01, 0x00}, 8, {0x11, 0x22, 0x33, 0x44}, 0},
      // Nor bytes before the block.
      RefusedSub("back-copy before the block", {0xA9, 0x00}),
      {"byte before the block", {0xC1, 0x4F, 0x00}, 2, {}, 0},
  };
}

class CardBitmapDecoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(CardBitmapDecoderTest, ExpandsToTheExpectedBytes) {
  const Case& c = GetParam();
  const Decoding run(c);
  EXPECT_EQ(run.result, c.result);
  Bytes expected = c.expected;
  expected.resize(c.outputSize + kGuard, kUntouched);
  EXPECT_EQ(run.OutputAndGuard(c.outputSize), expected);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  bool upper = true;
  for (char ch : info.param.name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    upper = false;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Streams, CardBitmapDecoderTest, ::testing::ValuesIn(Cases()), CaseName);

// The output may not catch up with the stream it is expanding: a write
// that would reach an unread command byte is refused.
TEST(CardBitmapDecoderBoundsTest, TheOutputNeverOverwritesTheUnreadStream) {
  Bytes block = kHeader;
  block.insert(block.end(), {0xEE, 0xEE});  // room for one unit
  const std::size_t stream = block.size();
  block.insert(block.end(), {0x42, 0x42, 0x00});
  EXPECT_EQ(DecodeCardBitmap(block, stream, kHeader.size(), block.size()), 0);
  EXPECT_EQ(Bytes(block.begin() + 8, block.end()), (Bytes{0x00, 0x03, 0x42, 0x42, 0x00}));
}

TEST(CardBitmapDecoderBoundsTest, PositionsOutsideTheBlockAreRefused) {
  Bytes block = {0x00, 0x03, 0x00, 0x00, 0x41, 0x00};
  EXPECT_EQ(DecodeCardBitmap(block, 4, 2, 7), 0);  // output end past the block
  EXPECT_EQ(DecodeCardBitmap(block, 7, 2, 4), 0);  // stream past the block
  EXPECT_EQ(DecodeCardBitmap(block, 4, 3, 2), 0);  // output end before its start
  EXPECT_EQ(DecodeCardBitmap(block, 4, 2, 4), 1);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{0x00, 0x03, 0x00, 0x03}));
}

}  // namespace
}  // namespace game
