/*
 * Checks the sample conversions against hand-worked results. A table of golden cases runs through
 * ConvertSoundSamples, with a volume table built for the output's sample size when a case asks for
 * one, and the resized buffer is compared byte for byte. A sweep over lengths 0 to 200 holds the
 * vector byte swap and sign flip to the per-sample rule across whole vectors and tails. Further
 * cases cover a table of the wrong size, silence filling and frame reversal.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/sound/sample_conversion.h"

namespace movielib::core::sound {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 16-bit samples as the processor stores them.
Bytes Native16(std::initializer_list<std::int16_t> samples) {
  // Copies the samples' own bytes, so the result is in the processor's order, the order in which
  // 16-bit output is written.
  Bytes bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.begin(), bytes.size());
  return bytes;
}

Bytes BigEndian16(std::initializer_list<std::int16_t> samples) {
  Bytes bytes;
  for (std::int16_t s : samples) {
    // Puts the high byte first, as big-endian storage does, so 0x1234 gives 0x12, 0x34.
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    bytes.push_back(static_cast<std::uint8_t>(s));
  }
  return bytes;
}

constexpr FormatCode kMono8 = 0, kMono16 = 1, kStereo8 = 2, kStereo16 = 3;

struct ConversionCase {
  const char* name;
  Bytes in;
  std::uint32_t flags;
  FormatCode src, dst;
  int volume;  // 0: no table
  Bytes out;
};

// Hand-worked expectations: signed 0x10 and 0x20 flip to 0x90 and 0xA0 and mix to 0x98. 1000 and
// -3 mix to 500 + (-2) = 498. -32768 reaches the last table entry through the clamp and comes out
// with the same magnitude as 32767.
TEST(ConvertSoundSamples, GoldenVectors) {
  const ConversionCase cases[] = {
      {"signed 8-bit made unsigned",
       {0x00, 0x7F, 0x80, 0xFF},
       kSignedSource,
       kMono8,
       kMono8,
       0,
       {0x80, 0xFF, 0x00, 0x7F}},
      {"unsigned 8-bit stereo to mono", {200, 100, 0, 255}, 0, kStereo8, kMono8, 0, {150, 127}},
      {"signed 8-bit stereo to mono", {0x10, 0x20, 0xF0, 0x00}, kSignedSource, kStereo8, kMono8, 0, {0x98, 0x78}},
      {"8-bit volume 128", {200, 50, 128, 127}, kApplyVolume, kMono8, kMono8, 128, {164, 89, 128, 127}},
      {"signed 8-bit with volume: sign first", {72}, kSignedSource | kApplyVolume, kMono8, kMono8, 128, {164}},
      {"big-endian 16-bit to native", BigEndian16({0x1234, -2}), kBigEndianSource, kMono16, kMono16, 0,
       Native16({0x1234, -2})},
      {"little-endian 16-bit stays", Native16({5, -6}), 0, kMono16, kMono16, 0, Native16({5, -6})},
      {"16-bit stereo to mono halves each", Native16({1000, -3, -32768, -32768}), 0, kStereo16, kMono16, 0,
       Native16({498, -32768})},
      {"big-endian 16-bit to 8-bit", BigEndian16({0x1234, -2}), kBigEndianSource, kMono16, kMono8, 0, {0x92, 0x7F}},
      {"little-endian 16-bit stereo to 8-bit mono",
       Native16({0x1000, 0x3000, -32768, 32767}),
       0,
       kStereo16,
       kMono8,
       0,
       {0xA0, 0x7F}},
      {"16-bit volume 255", Native16({20000, -20000, 1}), kApplyVolume, kMono16, kMono16, 255,
       Native16({19920, -19920, 0})},
      {"16-bit volume 256 keeps even samples", Native16({20000, 20001}), kApplyVolume, kMono16, kMono16, 256,
       Native16({20000, 20000})},
      {"16-bit volume on -32768 takes the last entry", Native16({-32768, 32767}), kApplyVolume, kMono16, kMono16, 255,
       Native16({-32638, 32638})},
      {"16-bit to 8-bit with volume 128",
       BigEndian16({0x4800, -0x4D00}),
       kBigEndianSource | kApplyVolume,
       kMono16,
       kMono8,
       128,
       {164, 89}},
      {"8 to 16 bits is left alone", {1, 2, 3}, kSignedSource, kMono8, kMono16, 0, {1, 2, 3}},
      {"mono to stereo is left alone", Native16({7}), kBigEndianSource, kMono16, kStereo16, 0, Native16({7})},
      {"a trailing half frame is converted alone", {200, 100, 60}, 0, kStereo8, kMono8, 0, {150, 60}},
      {"a trailing odd 16-bit sample in stereo", Native16({100, 300, -50}), 0, kStereo16, kMono16, 0,
       Native16({200, -50})},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = c.in;
    VolumeTable table;
    // The table is built for the output's sample size, the one ConvertSoundSamples looks for, so a
    // 16 to 8 bit case gets an 8-bit table.
    if (c.volume != 0) table = Is16Bit(c.dst) ? BuildVolumeTable16(c.volume) : BuildVolumeTable8(c.volume);
    const std::size_t count =
        ConvertSoundSamples(data.data(), data.size(), c.volume != 0 ? &table : nullptr, c.flags, c.src, c.dst);
    // Cutting to the returned count compares a shrinking conversion only over the bytes it
    // produced.
    data.resize(count);
    EXPECT_EQ(data, c.out);
  }
}

// Byte order and sign, which go a vector at a time, agree with the sample
// by sample rule at every length, whole vectors and tails alike.
TEST(ConvertSoundSamples, LongBuffersAgreeWithTheRuleAtEveryLength) {
  // Lengths up to 200 reach three 64-byte AVX2 rounds, with a 16-byte round and pair tails at
  // various lengths. Without AVX2 the 16-byte loop and the tails cover everything.
  for (std::size_t length = 0; length <= 200; ++length) {
    SCOPED_TRACE(length);
    Bytes stored(length);
    // The pattern makes neighbouring bytes differ, so a missed or doubled swap shows.
    for (std::size_t i = 0; i < length; ++i) stored[i] = static_cast<std::uint8_t>(i * 37 + 11);
    Bytes swapped = stored;
    // Big-endian stereo 16-bit to itself goes straight to the byte swap, and the byte count comes
    // back unchanged, odd or not.
    EXPECT_EQ(ConvertSoundSamples(swapped.data(), length, nullptr, kBigEndianSource, kStereo16, kStereo16), length);
    for (std::size_t i = 0; i + 1 < length; i += 2) {
      ASSERT_EQ(swapped[i], stored[i + 1]);
      ASSERT_EQ(swapped[i + 1], stored[i]);
    }
    if (length % 2 != 0) {
      // The odd final byte has no pair and must stay as stored.
      EXPECT_EQ(swapped.back(), stored.back());
    }
    Bytes flipped = stored;
    // Signed mono 8-bit with no table takes the vector sign flip.
    ConvertSoundSamples(flipped.data(), length, nullptr, kSignedSource, kMono8, kMono8);
    for (std::size_t i = 0; i < length; ++i) ASSERT_EQ(flipped[i], stored[i] ^ 0x80);
  }
}

// A table of the other sample size is not used.
TEST(ConvertSoundSamples, AVolumeTableOfTheWrongSizeIsNotApplied) {
  Bytes data = Native16({20000});
  // An 8-bit table is not the length the 16-bit path requires, so the sample passes through
  // unscaled.
  const VolumeTable table = BuildVolumeTable8(128);
  ConvertSoundSamples(data.data(), data.size(), &table, kApplyVolume, kMono16, kMono16);
  EXPECT_EQ(data, Native16({20000}));
}

TEST(FillSoundSilence, MidScaleForEightBitsZeroForSixteen) {
  Bytes eight(5, 1), sixteen(6, 1);
  FillSoundSilence(eight.data(), eight.size(), kStereo8);
  FillSoundSilence(sixteen.data(), sixteen.size(), kMono16);
  EXPECT_EQ(eight, Bytes(5, 0x80));
  EXPECT_EQ(sixteen, Bytes(6, 0));
}

TEST(ReverseSoundFrames, ReversesWholeFrames) {
  struct Case {
    Bytes in;
    std::uint32_t frameBytes;
    Bytes out;
  };
  // The last two cases leave the bytes as they are: a single 4-byte frame has nothing to swap
  // with, and 3 is not a frame size.
  const Case cases[] = {
      {{1, 2, 3}, 1, {3, 2, 1}},
      {{1, 2, 3, 4, 5, 6}, 2, {5, 6, 3, 4, 1, 2}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 4, {5, 6, 7, 8, 1, 2, 3, 4}},
      {{1, 2, 3, 4}, 4, {1, 2, 3, 4}},              // one frame
      {{1, 2, 3, 4, 5, 6}, 3, {1, 2, 3, 4, 5, 6}},  // not a frame size
  };
  for (const Case& c : cases) {
    Bytes data = c.in;
    ReverseSoundFrames(data.data(), data.size(), c.frameBytes);
    EXPECT_EQ(data, c.out);
  }
}

}  // namespace
}  // namespace movielib::core::sound
