/*
 * Checks that the big-endian writer and reader agree field by field, that reads past the end fail
 * and stay failed, and that the platform helpers load and store fixed-width fields in both byte
 * orders at unaligned offsets.
 */
#include "common/big_endian.h"

#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <vector>

namespace vorlak {
namespace {

TEST(BigEndian, WriterAndReaderAgreeFieldByField) {
  BigEndianWriter w;
  w.U32(0x5652'4C4B);  // "VRLK"
  w.U16(0x0100);
  w.I16(-2);
  w.U8(0x7F);
  w.I32(-70000);
  // Offset 4 is the field written as 0x0100 right after the four tag bytes, so the reader sees
  // 0xBEEF there.
  w.PatchU16(4, 0xBEEF);
  const auto bytes = w.Take();
  // 4 + 2 + 2 + 1 + 4 bytes.
  ASSERT_EQ(bytes.size(), 13u);
  EXPECT_EQ(bytes[0], 'V');
  EXPECT_EQ(bytes[3], 'K');
  EXPECT_EQ(bytes[4], 0xBE);

  BigEndianReader r(bytes);
  EXPECT_EQ(r.U32(), 0x56524C4Bu);
  EXPECT_EQ(r.U16(), 0xBEEF);
  EXPECT_EQ(r.I16(), -2);
  EXPECT_EQ(r.U8(), 0x7F);
  EXPECT_EQ(r.I32(), -70000);
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(BigEndian, ReadingPastTheEndFailsAndYieldsZeros) {
  const std::uint8_t bytes[] = {1, 2, 3};
  BigEndianReader r(bytes);
  EXPECT_EQ(r.U16(), 0x0102);
  // The two-byte read fails as a whole and yields 0.
  EXPECT_EQ(r.U16(), 0);  // one byte left
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.U8(), 0);  // stays failed
  std::uint8_t out[2] = {9, 9};
  // Once the reader has failed, Bytes copies nothing, so out keeps its 9.
  EXPECT_FALSE(r.Bytes(out, 1));
  EXPECT_EQ(out[0], 9);

  BigEndianReader seeker(bytes);
  // Seeking to exactly the size is allowed; one past it fails and sets the flag.
  EXPECT_TRUE(seeker.Seek(3));
  EXPECT_FALSE(seeker.Seek(4));
  EXPECT_TRUE(seeker.Failed());
}

TEST(BigEndian, LittleEndianWritingAndLoadingSingleFields) {
  platform::ByteWriter w(platform::ByteOrder::kLittle);
  w.U32(0x11223344);
  w.I16(-2);
  w.PatchU16(0, 0xBEEF);
  // Little-endian 0x11223344 is 44 33 22 11, and -2 is FE FF; the patch replaces the first two
  // bytes with EF BE.
  EXPECT_EQ(w.Data(), (std::vector<std::uint8_t>{0xEF, 0xBE, 0x22, 0x11, 0xFE, 0xFF}));
  // Four bytes at offset 4 would need eight, and only six exist.
  EXPECT_THROW(w.PatchU32(4, 0), std::out_of_range);
  EXPECT_EQ(platform::LoadField(w.Data().data(), 4, platform::ByteOrder::kLittle), 0x1122BEEFu);

  std::vector<std::uint8_t> out;
  platform::AppendBigEndianU16(out, 0x0102);
  platform::AppendBigEndianU32(out, 0x03040506);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(platform::LoadBigEndianU16(out.data()), 0x0102);
  EXPECT_EQ(platform::LoadBigEndianU32(out.data() + 2), 0x03040506u);
}

TEST(BigEndian, FixedWidthFieldsInBothOrdersAtAnyAlignment) {
  // Odd offsets: movie and sample data lie wherever their records put them.
  std::uint8_t bytes[7] = {0, 0x11, 0x22, 0x33, 0x44, 0, 0};
  EXPECT_EQ(platform::LoadBigEndianU16(bytes + 1), 0x1122);
  EXPECT_EQ(platform::LoadBigEndianU32(bytes + 1), 0x11223344u);
  EXPECT_EQ(platform::LoadLittleEndianU16(bytes + 1), 0x2211);
  EXPECT_EQ(platform::LoadLittleEndianU32(bytes + 1), 0x44332211u);
  EXPECT_EQ(platform::ReverseBytes16(0x1122), 0x2211);
  EXPECT_EQ(platform::ReverseBytes32(0x11223344u), 0x44332211u);

  platform::StoreBigEndianU32(bytes + 3, 0xA1B2C3D4u);
  EXPECT_EQ((std::vector<std::uint8_t>(bytes, bytes + 7)),
            (std::vector<std::uint8_t>{0, 0x11, 0x22, 0xA1, 0xB2, 0xC3, 0xD4}));
  platform::StoreLittleEndianU32(bytes + 3, 0xA1B2C3D4u);
  EXPECT_EQ(platform::LoadBigEndianU32(bytes + 3), 0xD4C3B2A1u);
  platform::StoreBigEndianU16(bytes + 1, 0x0102);
  platform::StoreLittleEndianU16(bytes + 5, 0x0102);
  // The little-endian store at 3 left D4 C3 B2 A1; the two 16-bit stores then overwrite offsets
  // 1–2 with 01 02 and offsets 5–6 with 02 01.
  EXPECT_EQ((std::vector<std::uint8_t>(bytes, bytes + 7)), (std::vector<std::uint8_t>{0, 1, 2, 0xD4, 0xC3, 2, 1}));

  platform::LittleEndianReader r(std::span<const std::uint8_t>(bytes + 1, 6));
  EXPECT_EQ(r.U16(), 0x0201);
  // The reader over offsets 1 to 6 sees 01 02 D4 C3 02 01, so after 0x0201 the next four bytes
  // read little-endian are 0x0102C3D4.
  EXPECT_EQ(r.U32(), 0x0102C3D4u);
  EXPECT_EQ(r.U8(), 0);  // past the end
  EXPECT_TRUE(r.Failed());
}

}  // namespace
}  // namespace vorlak
