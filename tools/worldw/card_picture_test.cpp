// Card pictures written in the card compression expand back to their
// pixels. The expansion here knows only the two commands of the runs
// coding, literal and repeat, and refuses anything else; the game's decoder
// checks the full coding.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "card_picture.h"
#include "platform/byte_fields.h"

namespace worldw {
namespace {

// The pixels (big-endian words) the stream expands to, or nothing when it
// holds another command or ends early.
std::optional<std::vector<std::uint16_t>> Expand(const Bytes& record) {
  const std::size_t outputSize = platform::LoadBigEndianU32(&record[8]);
  // The output starts after the flags word, which is its first previous unit.
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(record[6] & 0xFB), record[7]};
  std::size_t at = 12;
  for (;;) {
    if (at >= record.size()) return std::nullopt;
    const std::uint8_t c = record[at++];
    if (c == 0) break;
    if (c < 0x40) {
      if (at + 2u * c > record.size()) return std::nullopt;
      out.insert(out.end(), record.begin() + static_cast<std::ptrdiff_t>(at),
                 record.begin() + static_cast<std::ptrdiff_t>(at + 2u * c));
      at += 2u * c;
    } else if (c < 0x80) {
      for (int i = 0; i < c - 0x40; ++i) out.insert(out.end(), {out[out.size() - 2], out[out.size() - 2 + 1]});
    } else {
      return std::nullopt;
    }
  }
  if (at != record.size() || out.size() - 2 != outputSize) return std::nullopt;
  std::vector<std::uint16_t> pixels;
  for (std::size_t i = 2; i < out.size(); i += 2) pixels.push_back(platform::LoadBigEndianU16(&out[i]));
  return pixels;
}

TEST(CardPictureTest, HeaderNamesTheCompressionAndTheExpandedSize) {
  const Bytes record = EncodeCardPicture(Picture16(608, 392, 0x1234));
  EXPECT_EQ(platform::LoadBigEndianU16(&record[0]), 608);
  EXPECT_EQ(platform::LoadBigEndianU16(&record[2]), 392);
  EXPECT_EQ(platform::LoadBigEndianU16(&record[4]), 1216);
  EXPECT_EQ(platform::LoadBigEndianU16(&record[6]), 0x0403);
  EXPECT_EQ(platform::LoadBigEndianU32(&record[8]), 1216u * 392);
  EXPECT_LT(record.size(), 16000u) << "one colour is nearly all repeats";
}

TEST(CardPictureTest, PicturesExpandToTheirPixels) {
  std::mt19937 random(7);
  std::vector<Picture16> pictures;
  pictures.push_back(Picture16(1, 1, 0x7FFF));
  pictures.push_back(Picture16(3, 1, 0x0003));  // equal to the flags word: all repeats from the start
  pictures.push_back(Picture16(64, 2, 0x0001));  // runs around the longest repeat
  Picture16 noise(17, 9);
  for (std::uint16_t& pixel : noise.pixels) pixel = static_cast<std::uint16_t>(random() & 0x7FFF);
  pictures.push_back(noise);
  Picture16 rows(608, 40);
  for (int y = 0; y < rows.height; ++y)
    for (int x = 0; x < rows.width; ++x) rows.At(x, y) = static_cast<std::uint16_t>(y * 37 + (x / 100));
  pictures.push_back(rows);
  Picture16 alternating(130, 1);
  for (int x = 0; x < alternating.width; ++x) alternating.At(x, 0) = static_cast<std::uint16_t>(x % 2);
  pictures.push_back(alternating);

  for (const Picture16& picture : pictures) {
    const auto expanded = Expand(EncodeCardPicture(picture, CardCoding::kRunsOnly));
    ASSERT_TRUE(expanded.has_value()) << picture.width << "x" << picture.height;
    EXPECT_EQ(*expanded, picture.pixels) << picture.width << "x" << picture.height;
  }
}

}  // namespace
}  // namespace worldw
