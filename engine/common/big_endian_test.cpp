#include "common/big_endian.h"

#include <gtest/gtest.h>

namespace vorlak {
namespace {

TEST(BigEndian, WriterAndReaderAgreeFieldByField) {
  BigEndianWriter w;
  w.U32(0x5652'4C4B);  // "VRLK"
  w.U16(0x0100);
  w.I16(-2);
  w.U8(0x7F);
  w.I32(-70000);
  w.PatchU16(4, 0xBEEF);
  const auto bytes = w.Take();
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
  EXPECT_EQ(r.U16(), 0);  // one byte left
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.U8(), 0);  // stays failed
  std::uint8_t out[2] = {9, 9};
  EXPECT_FALSE(r.Bytes(out, 1));
  EXPECT_EQ(out[0], 9);

  BigEndianReader seeker(bytes);
  EXPECT_TRUE(seeker.Seek(3));
  EXPECT_FALSE(seeker.Seek(4));
  EXPECT_TRUE(seeker.Failed());
}

}  // namespace
}  // namespace vorlak
