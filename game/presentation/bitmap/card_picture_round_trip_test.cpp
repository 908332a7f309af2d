// Pictures written by the sample world writer in the card compression come
// back byte for byte through the game's expansion, whichever commands the
// writer chose; and the expansion refuses records whose parts do not hold
// together.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bitmap/card_picture_expansion.h"
#include "card_picture.h"
#include "testing/game_test_support.h"

namespace game {
namespace {

using Bytes = std::vector<std::uint8_t>;
using worldw::CardCoding;
using worldw::CardCodingCounts;
using worldw::CardPictureParts;
using worldw::Picture16;

// The result stays -1 when ReadCardPictureLayout refuses the record and nothing is expanded;
// otherwise it holds the decoder's 1 or 0.
struct Expansion {
  int result = -1;
  Bytes picture;  // the expanded record
};

// Runs the in-place expansion in a plain buffer instead of a memory handle: size the block as
// ExpandCardPicture would, expand, then keep only the first ExpandedSize() bytes as the handle's
// final shrink does.
Expansion ExpandInBlock(const Bytes& stored) {
  Expansion out;
  const std::optional<CardPictureLayout> layout = ReadCardPictureLayout(stored);
  if (!layout) return out;
  // The fill is not 0, so the byte-for-byte comparison shows it if the expansion fails to clear or
  // write a byte.
  Bytes block(layout->BlockSize(), 0xCD);
  // BlockSize() is never less than StreamOffset() + streamLength, which equals the record's size,
  // so the copy fits.
  std::memcpy(block.data(), stored.data(), stored.size());
  out.result = ExpandCardPictureBlock(block, *layout);
  // ExpandedSize() is StreamOffset() + pixelBytes, and StreamOffset() is OutputOffset() + 4, so
  // what is kept is header, colour table, pixels and the 4 spare bytes.
  block.resize(layout->ExpandedSize());
  out.picture = std::move(block);
  return out;
}

// The expanded record the parts should give: header without the
// compression bit, colour table, pixels, 4 spare bytes (not compared).
Bytes ExpectedHead(const CardPictureParts& parts) {
  // The four header words in big-endian order, as ReadCardPictureLayout reads them: width, height,
  // row bytes, flags.
  Bytes head = {static_cast<std::uint8_t>(parts.width >> 8), static_cast<std::uint8_t>(parts.width),
                static_cast<std::uint8_t>(parts.height >> 8), static_cast<std::uint8_t>(parts.height),
                static_cast<std::uint8_t>(parts.rowBytes >> 8), static_cast<std::uint8_t>(parts.rowBytes),
                static_cast<std::uint8_t>(parts.flags >> 8), static_cast<std::uint8_t>(parts.flags)};
  head.insert(head.end(), parts.colorTable.begin(), parts.colorTable.end());
  head.insert(head.end(), parts.pixels.begin(), parts.pixels.end());
  return head;
}

// High byte first, the order in which 16-bit pixels lie in the record.
Bytes BigEndian(const Picture16& picture) {
  Bytes bytes;
  for (std::uint16_t pixel : picture.pixels) {
    bytes.push_back(static_cast<std::uint8_t>(pixel >> 8));
    bytes.push_back(static_cast<std::uint8_t>(pixel));
  }
  return bytes;
}

// ---- Pictures that call for each command ----

// Shading and flat panels, as the sample world's cards.
Picture16 Card() {
  Picture16 picture(608, 392);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const bool panel = x >= 250 && x < 360 && y >= 110 && y < 330;
      // Outside the panel the low 5 bits step with x and the next 5 with y, so neighbours are
      // mostly equal or one step apart; at x = 607, y = 391 both fields are 30, giving 0x03DE.
      picture.At(x, y) = panel ? 0x2884 : static_cast<std::uint16_t>((y * 31 / 392) << 5 | (x * 31 / 608));
    }
  return picture;
}

Picture16 Noise(std::uint32_t seed) {
  std::mt19937 random(seed);
  Picture16 picture(64, 48);
  // Masked to 15 bits; with no repetition to find, these pixels exercise literals.
  for (std::uint16_t& pixel : picture.pixels) pixel = static_cast<std::uint16_t>(random() & 0x7FFF);
  return picture;
}

// Each pixel a small step from the one before: deltas.
Picture16 Drift(std::uint32_t seed) {
  std::mt19937 random(seed);
  Picture16 picture(96, 40);
  int value = 0x4000;
  for (std::uint16_t& pixel : picture.pixels) {
    // Each step lies between -20 and +20, and about one pixel in seven also jumps by 0x300; the
    // mask wraps the value into 15 bits.
    value = (value + static_cast<int>(random() % 41) - 20 + (random() % 7 == 0 ? 0x300 : 0)) & 0x7FFF;
    pixel = static_cast<std::uint16_t>(value);
  }
  return picture;
}

// Two-pixel patterns broken by a lone pixel: groups from further back.
Picture16 Patterns() {
  Picture16 picture(120, 30);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      // A period of 11: even places alternate with odd ones as a two-pixel pattern, and place 2 (x
      // = 2, 13, 24 ...) breaks it with a colour that cycles over three rows.
      const int at = x % 11;
      picture.At(x, y) = at == 2 ? static_cast<std::uint16_t>(0x1111 * (y % 3 + 1))
                                 : static_cast<std::uint16_t>(at % 2 == 0 ? 0x7C00 + y : 0x03E0 + x / 11);
    }
  return picture;
}

// Rows that repeat earlier rows with changes: back-copies short and long.
Picture16 Rows(std::uint32_t seed) {
  std::mt19937 random(seed);
  Picture16 picture(100, 36);
  // Row 0 is random; each later pixel copies the row above from (x + y) % width, so at y = 1, x =
  // 99 it takes row 0's pixel 0, and about one pixel in nine is new.
  for (int x = 0; x < picture.width; ++x) picture.At(x, 0) = static_cast<std::uint16_t>(random() & 0x7FFF);
  for (int y = 1; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.At(x, y) = random() % 9 == 0 ? static_cast<std::uint16_t>(random() & 0x7FFF)
                                           : picture.At((x + y) % picture.width, y - 1);
  return picture;
}

// Bytes built unit by unit from small changes of the bytes before them.
Bytes Soup(std::uint32_t seed, std::size_t units) {
  std::mt19937 random(seed);
  Bytes bytes = {0x40, 0x40};
  while (bytes.size() < 2 * units) {
    const std::size_t n = bytes.size();
    const std::uint8_t p = bytes[n - 2];
    const std::uint8_t q = bytes[n - 1];
    // back(k) is the byte k places from the end, or 0 when k reaches before the start, as it can
    // while the bytes are still few.
    const auto back = [&](std::size_t k) { return k <= n ? bytes[n - k] : std::uint8_t{0}; };
    const auto any = [&] { return static_cast<std::uint8_t>(random()); };
    const auto small = [&] { return static_cast<std::uint8_t>(random() % 16); };
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    const auto up = [&](std::uint8_t b) { return static_cast<std::uint8_t>(b + small()); };
    const auto down = [&](std::uint8_t b) { return static_cast<std::uint8_t>(b - small()); };
    switch (random() % 19) {
      case 0: x = p; y = up(q); break;
      case 1: x = p; y = down(q); break;
      case 2: x = up(p); y = q; break;
      case 3: x = down(p); y = q; break;
      case 4: x = p; y = back(1 + random() % 14); break;
      case 5: x = back(1 + random() % 15); y = q; break;
      case 6: x = any(); y = any(); break;
      case 7: x = back(1 + random() % 7); y = any(); break;
      case 8: x = any(); y = x; break;
      case 9: x = any(); y = back(1 + random() % 6); break;
      case 10: x = up(p); y = any(); break;
      case 11: x = down(p); y = any(); break;
      case 12: x = any(); y = up(q); break;
      case 13: x = any(); y = down(q); break;
      case 14: x = up(p); y = up(q); break;
      case 15: x = up(p); y = down(q); break;
      case 16: x = down(p); y = up(q); break;
      case 17: x = down(p); y = down(q); break;
      // n is always even, so an even distance lands on the first byte of an earlier unit and an
      // odd one on the second byte: both bytes come from units up to 15 back.
      default: x = back(2 * (1 + random() % 15)); y = back(2 * (1 + random() % 15) - 1); break;
    }
    bytes.push_back(x);
    bytes.push_back(y);
  }
  return bytes;
}

// Rows without padding: two bytes per pixel.
CardPictureParts Parts16(const Picture16& picture) {
  CardPictureParts parts;
  parts.width = picture.width;
  parts.height = picture.height;
  parts.rowBytes = static_cast<std::uint16_t>(2 * picture.width);
  parts.flags = worldw::kFormat16;
  parts.pixels = BigEndian(picture);
  return parts;
}

// 8-bit pixels, one byte each.
CardPictureParts Parts8(std::uint16_t width, Bytes pixels) {
  CardPictureParts parts;
  parts.width = width;
  // Any bytes past the last whole row are not counted in the height; Soup(4, 3000) gives 6000
  // bytes, 30 rows of 200.
  parts.height = static_cast<std::uint16_t>(pixels.size() / width);
  parts.rowBytes = width;
  parts.flags = 0x0002;
  parts.pixels = std::move(pixels);
  return parts;
}

struct Sample {
  std::string name;
  CardPictureParts parts;
};

std::vector<Sample> Samples() {
  std::vector<Sample> samples = {
      {"card", Parts16(Card())},         {"noise", Parts16(Noise(1))},     {"drift", Parts16(Drift(2))},
      {"patterns", Parts16(Patterns())}, {"rows", Parts16(Rows(3))},        {"one colour", Parts16(Picture16(40, 10, 0x1234))},
      {"one pixel", Parts16(Picture16(1, 1, 0x7FFF))}, {"soup", Parts8(200, Soup(4, 3000))},
  };
  // A 24-bit picture with a colour-table block, which stays in front of the
  // pixels; the first commands' previous unit is the block's last bytes.
  CardPictureParts table = Parts8(6, Soup(5, 36));
  // Soup(5, 36) gives 72 bytes, 12 rows of 6; width 2 with 6 row bytes makes 3 bytes a pixel.
  table.width = 2;
  table.rowBytes = 6;
  table.flags = worldw::kCardColorTable | 0x0004;
  // The first word, 0x000A, is the block's length including that word, which matches its 10 bytes;
  // ReadCardPictureLayout skips the 8 bytes after it.
  table.colorTable = {0x00, 0x0A, 0x00, 0x18, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50};
  samples.push_back({"colour table", table});
  return samples;
}

TEST(CardPictureRoundTripTest, EveryPictureExpandsToItsBytesInEitherCoding) {
  for (const Sample& sample : Samples()) {
    // Every sample in both codings, 18 round trips in all; the trace names the failing one.
    for (const CardCoding coding : {CardCoding::kFull, CardCoding::kRunsOnly}) {
      SCOPED_TRACE(sample.name + (coding == CardCoding::kFull ? ", full coding" : ", runs only"));
      const Bytes stored = worldw::EncodeCardRecord(sample.parts, coding);
      const Expansion expanded = ExpandInBlock(stored);
      EXPECT_EQ(expanded.result, 1);
      const Bytes expected = ExpectedHead(sample.parts);
      // Checked first so std::equal below never reads past the expanded picture.
      ASSERT_EQ(expanded.picture.size(), expected.size() + 4);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), expanded.picture.begin()));
    }
  }
}

TEST(CardPictureRoundTripTest, TheFullCodingUsesEveryCommandAndSubCommand) {
  // The counts add up over every sample's full coding, so each command only has to occur in at
  // least one sample.
  CardCodingCounts counts;
  std::size_t fullSize = 0;
  std::size_t runsSize = 0;
  for (const Sample& sample : Samples()) {
    fullSize += worldw::EncodeCardRecord(sample.parts, CardCoding::kFull, &counts).size();
    runsSize += worldw::EncodeCardRecord(sample.parts, CardCoding::kRunsOnly).size();
  }
  EXPECT_GT(counts.literals, 0u);
  EXPECT_GT(counts.unitRepeats, 0u);
  EXPECT_GT(counts.groupRepeats, 0u);
  EXPECT_GT(counts.groupRepeatsAt, 0u);
  EXPECT_GT(counts.subCommandBlocks, 0u);
  EXPECT_GT(counts.backCopies, 0u);
  EXPECT_GT(counts.longBackCopies, 0u);
  for (std::size_t kind = 0; kind < counts.subCommands.size(); ++kind)
    EXPECT_GT(counts.subCommands[kind], 0u) << "sub-command kind " << kind;
  // The full coding must save over a quarter: a total of 1000 bytes in runs only allows under 750.
  EXPECT_LT(fullSize, runsSize * 3 / 4);
}

// One random picture after another, in the full coding: whatever the
// writer chooses must expand back.
TEST(CardPictureRoundTripTest, RandomPicturesComeBack) {
  // Thirty seeds; the picture's own generator and Soup use separate engines from the same seed.
  for (std::uint32_t seed = 10; seed < 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const std::uint16_t width = static_cast<std::uint16_t>(1 + random() % 90);
    // width units of 2 bytes per row times 1 to 20 rows: width 5 and 3 rows give 15 units, 30
    // bytes, rows of 10 bytes.
    Bytes pixels = Soup(seed, width * (1 + random() % 20));
    const CardPictureParts parts = Parts8(static_cast<std::uint16_t>(2 * width), std::move(pixels));
    const Expansion expanded = ExpandInBlock(worldw::EncodeCardRecord(parts));
    EXPECT_EQ(expanded.result, 1);
    const Bytes expected = ExpectedHead(parts);
    ASSERT_EQ(expanded.picture.size(), expected.size() + 4);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), expanded.picture.begin()));
  }
}

// ---- Layouts ----

Bytes Record(std::uint16_t rowBytes, std::uint16_t height, std::uint16_t flags, Bytes rest) {
  // Width is fixed at 0x0010, which ReadCardPictureLayout skips; rest follows the header
  // unchanged.
  Bytes record = {0x00, 0x10, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                  static_cast<std::uint8_t>(rowBytes >> 8), static_cast<std::uint8_t>(rowBytes),
                  static_cast<std::uint8_t>(flags >> 8), static_cast<std::uint8_t>(flags)};
  record.insert(record.end(), rest.begin(), rest.end());
  return record;
}

TEST(CardPictureLayoutTest, RecordsWhosePartsDoNotHoldTogetherAreRefused) {
  struct Case {
    const char* name;
    Bytes record;
  };
  // In turn: the record ends before the flags; two bytes cannot hold the 4-byte working size; a
  // table length of 1 is under the 2 its own field takes; a table length of 32 runs past the 5
  // bytes left; a working size of 0x7FFFFFFF exceeds kMaxBytes (64 MB); 0x7FFF x 0xFFFF pixel
  // bytes exceed it too.
  const Case refused[] = {
      {"header cut short", {0x00, 0x10, 0x00, 0x01, 0x00}},
      {"no working size", Record(32, 1, 0x0403, {0x00, 0x00})},
      {"colour table shorter than its length", Record(32, 1, 0x040B, {0x00, 0x01, 0, 0, 0, 0x20, 0})},
      {"colour table past the record", Record(32, 1, 0x040B, {0x00, 0x20, 0, 0, 0, 0x20, 0})},
      {"working size too large", Record(32, 1, 0x0403, {0x7F, 0xFF, 0xFF, 0xFF, 0})},
      {"pixels too large", Record(0x7FFF, 0xFFFF, 0x0403, {0x00, 0x00, 0x00, 0x20, 0})},
  };
  for (const Case& c : refused) EXPECT_FALSE(ReadCardPictureLayout(c.record).has_value()) << c.name;

  // Rows stored bottom-up count by their magnitude.
  const auto upward = ReadCardPictureLayout(Record(static_cast<std::uint16_t>(-32), 3, 0x0403, {0, 0, 0, 0x60, 0}));
  ASSERT_TRUE(upward.has_value());
  // 0xFFE0 read as a signed row step is -32, so 32 x 3 rows = 96.
  EXPECT_EQ(upward->pixelBytes, 96u);
  EXPECT_EQ(upward->ExpandedSize(), 12u + 96u);
  // A stream longer than the room its sizes ask for is kept whole and read
  // to its end: the command before its end command writes the one unit.
  Bytes longStream = Record(2, 1, 0x0403, {0x00, 0x00, 0x00, 0x02});
  // The room the sizes ask for is 12 + 2 + 5000 = 5014 bytes, under the 6014 stored, so
  // BlockSize() takes the stored length.
  longStream.insert(longStream.end(), 6000, 0x40);
  longStream.insert(longStream.end(), {0x41, 0x00});
  const auto parked = ReadCardPictureLayout(longStream);
  ASSERT_TRUE(parked.has_value());
  EXPECT_GE(parked->BlockSize(), longStream.size());
  const Expansion expanded = ExpandInBlock(longStream);
  EXPECT_EQ(expanded.result, 1);
  // 12 + 2 pixel bytes (row bytes 2 x height 1).
  ASSERT_EQ(expanded.picture.size(), 14u);
  EXPECT_EQ(expanded.picture[8], 0x00);
  EXPECT_EQ(expanded.picture[9], 0x03);
  // A working size too small for the pixels still leaves room for them.
  const auto small = ReadCardPictureLayout(Record(32, 3, 0x0403, {0, 0, 0, 0x04, 0}));
  ASSERT_TRUE(small.has_value());
  // The working size 4 is under 96 pixel bytes, so BlockSize() counts the pixel bytes instead.
  EXPECT_GE(small->BlockSize(), 12u + 96u + CardPictureLayout::kSlack);
}

// ---- In a memory handle ----

class CardPictureHandleTest : public test_support::EngineTest {
 protected:
  // A handle of 0 means the allocation failed; each test asserts against it before going on.
  static MemHandle HandleOf(const Bytes& bytes) {
    const MemHandle handle = memAllocHandle(static_cast<std::uint32_t>(bytes.size()));
    if (handle != 0) std::memcpy(memGetPointer(handle), bytes.data(), bytes.size());
    return handle;
  }
  static Bytes BytesOf(MemHandle handle) {
    const auto* data = static_cast<const std::uint8_t*>(memGetPointer(handle));
    // Read at the handle's current size, so after an expansion this is the shrunk picture with its
    // 4 spare bytes.
    return Bytes(data, data + memGetHandleSize(handle));
  }
};

// The whole path on a handle: enlarge, expand in the locked block, shrink to ExpandedSize().
TEST_F(CardPictureHandleTest, ExpandsInPlaceToThePictureAndFourSpareBytes) {
  const CardPictureParts parts = Parts16(Card());
  const MemHandle handle = HandleOf(worldw::EncodeCardRecord(parts));
  ASSERT_NE(handle, 0);
  int decoded = 0;
  ASSERT_EQ(ExpandCardPicture(handle, &decoded), 0);
  EXPECT_EQ(decoded, 1);
  const Bytes expected = ExpectedHead(parts);
  const Bytes picture = BytesOf(handle);
  ASSERT_EQ(picture.size(), expected.size() + 4);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), picture.begin()));
  memFreeHandle(handle);
}

TEST_F(CardPictureHandleTest, ARecordThatDoesNotHoldTogetherLeavesTheHandleAsItWas) {
  const Bytes stored = Record(32, 1, 0x040B, {0x00, 0x20, 0, 0, 0, 0x20, 0});
  const MemHandle handle = HandleOf(stored);
  ASSERT_NE(handle, 0);
  // Starts at 1 to show that ExpandCardPicture sets *decoded to 0 even when it refuses.
  int decoded = 1;
  EXPECT_EQ(ExpandCardPicture(handle, &decoded), kGfxErrBadBitmap);
  EXPECT_EQ(decoded, 0);
  // The layout is refused before any resize, so size and bytes are untouched.
  EXPECT_EQ(BytesOf(handle), stored);
  memFreeHandle(handle);
}

// A stream that stops short still leaves a whole picture: what it did not
// produce is black, and the decoder says it ended early.
TEST_F(CardPictureHandleTest, AShortStreamLeavesTheRestOfThePictureBlack) {
  // Row bytes 8 x height 2 give 16 pixel bytes; the stream yields only the four bytes 0x11 to 0x44
  // before it ends.
  Bytes stored = Record(8, 2, 0x0403, {0x00, 0x00, 0x00, 0x10, 0x02, 0x11, 0x22, 0x33, 0x44, 0x00});
  const MemHandle handle = HandleOf(stored);
  ASSERT_NE(handle, 0);
  int decoded = 1;
  ASSERT_EQ(ExpandCardPicture(handle, &decoded), 0);
  EXPECT_EQ(decoded, 0);
  const Bytes picture = BytesOf(handle);
  ASSERT_EQ(picture.size(), 12u + 16u);
  // From the flags on: 0x0403 less the compression bit, the four decoded bytes, then 12 bytes of 0
  // where the stream produced nothing.
  EXPECT_EQ(Bytes(picture.begin() + 6, picture.begin() + 24),
            (Bytes{0x00, 0x03, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  memFreeHandle(handle);
}

}  // namespace
}  // namespace game
