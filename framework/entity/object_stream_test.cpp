/*
 * Tests the object stream's reads: string lengths, buffer cutting and pad skipping, null buffers,
 * big-endian numbers, failure past the end with zero results, byte swaps, and the word table's
 * bounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity/object_stream.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ObjectStream, StringsAreReadToTheirPadAndCutToTheBuffer) {
  const std::string longName(300, 'n');
  struct Case {
    std::string data;
    std::int32_t length;
    std::string kept;
    std::size_t after;  // position after the string
    bool ok;
  };
  // Traced: "ab" plus its NUL is 3 bytes, an odd count, so the pad is skipped to reach 4. "abc"
  // plus its NUL is 4 bytes and needs no pad. Length 4 keeps "abc" and skips on to 8. 300 n's keep
  // 255 under the default 256, and their 301 bytes pad to 302.
  const std::vector<Case> cases = {
      {std::string("ab\0\0xy", 6), 0, "ab", 4, true},
      {std::string("abc\0xy", 6), 0, "abc", 4, true},
      {std::string("\0\0xy", 4), 0, "", 2, true},
      {std::string("abcdef\0\0", 8), 4, "abc", 8, true},
      {longName + std::string("\0\0", 2), 0, std::string(255, 'n'), 302, true},
      {std::string("ab\0", 3), 0, "ab", 3, true},  // the pad may be missing at the very end
      {"abcd", 0, "", 4, false},                   // no NUL in the data
      {"", 0, "", 0, false},
  };
  for (const Case& c : cases) {
    const auto bytes = Bytes(c.data);
    ObjectStream stream(bytes);
    char buffer[300];
    // Filling with '#' shows that a NUL is written even when the read fails.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(stream.ReadString(buffer, c.length), c.ok) << c.data;
    EXPECT_EQ(std::string(buffer), c.kept) << c.data;
    if (c.ok) {
      EXPECT_EQ(stream.Position(), c.after) << c.data;
    }
    EXPECT_EQ(stream.Failed(), !c.ok);

    // A second stream reads the same data whole, up to the first NUL.
    ObjectStream whole(bytes);
    const std::string text = whole.ReadString();
    if (c.ok) {
      EXPECT_EQ(text, c.data.substr(0, c.data.find('\0'))) << c.data;
    }
    EXPECT_EQ(whole.Failed(), !c.ok);
  }
}

TEST(ObjectStream, AStringKeptNowhereAndAnEmptyReadNeedNoBuffer) {
  const auto bytes = Bytes(std::string("abc\0\x12\x34", 6));
  ObjectStream stream(bytes);
  // A negative length keeps nothing, so the buffer may be null.
  EXPECT_TRUE(stream.ReadString(nullptr, -1));  // skipped whole, pad included
  EXPECT_EQ(stream.Position(), 4u);
  EXPECT_TRUE(stream.ReadBytes(nullptr, 0));
  EXPECT_EQ(stream.ReadWord(), 0x1234);
  EXPECT_FALSE(stream.Failed());

  const auto empty = Bytes(std::string("\0\0", 2));
  ObjectStream whole(empty);
  EXPECT_EQ(whole.ReadString(), "");
  EXPECT_EQ(whole.Position(), 2u);

  ObjectStream failed({});
  EXPECT_EQ(failed.ReadWord(), 0);
  EXPECT_FALSE(failed.ReadBytes(nullptr, 0));  // a failed stream stays failed
}

TEST(ObjectStream, NumbersAreBigEndianAndReadsPastTheEndFailWithZeros) {
  const std::vector<std::uint8_t> bytes = {0xFF, 0xFE, 0x12, 0x34, 0x80, 0x00, 0x00, 0x01, 0xAB};
  ObjectStream stream(bytes);
  // FF FE reads as -2 and 80 00 00 01 as a value with its top bit set, showing that the high byte
  // comes first.
  EXPECT_EQ(stream.ReadShort(), -2);
  EXPECT_EQ(stream.ReadWord(), 0x1234);
  EXPECT_EQ(stream.ReadLong(), static_cast<std::int32_t>(0x80000001u));
  EXPECT_FALSE(stream.Failed());
  EXPECT_EQ(stream.ReadWord(), 0);  // one byte left
  EXPECT_TRUE(stream.Failed());
  EXPECT_TRUE(stream.Seek(0));
  // Position 10 lies past the 9 bytes.
  EXPECT_FALSE(stream.Seek(10));

  EXPECT_EQ(SwapShort(0x1234), 0x3412);
  EXPECT_EQ(SwapLong(0x12345678u), 0x78563412u);
  EXPECT_EQ(SwapLong(0xFF000080u), 0x800000FFu);
}

TEST(ObjectStream, WordsOutsideTheTableReadAsZero) {
  ObjectStream stream({});
  stream.GetHeader().words[0] = 7;
  stream.GetHeader().words[22] = 9;
  EXPECT_EQ(stream.GetWord(0), 7);
  EXPECT_EQ(stream.GetWord(22), 9);
  EXPECT_EQ(stream.GetWord(23), 0);
  EXPECT_EQ(stream.GetWord(-1), 0);
}

}  // namespace
