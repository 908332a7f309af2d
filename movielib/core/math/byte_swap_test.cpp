/*
 * Checks byte reversal on known single values. It then checks arrays placed one byte past the
 * start of a buffer with a spare byte after them. Last, it checks that negative counts and null
 * arrays are ignored.
 */
#include "core/math/byte_swap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace movielib::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteSwap, SingleValuesReverseTheirBytes) {
  EXPECT_EQ(Flip16(0x1234), 0x3412);
  EXPECT_EQ(Flip16(0xFF00), 0x00FF);
  EXPECT_EQ(Flip32(0x12345678u), 0x78563412u);
  EXPECT_EQ(Flip32(0xFF000080u), 0x800000FFu);
}

// Counts around the eight-value step, at an odd address: every value is
// swapped and the byte after the last one is left alone.
TEST(ByteSwap, ArraysSwapExactlyCountValuesAtAnyAlignment) {
  for (const std::int32_t count : {0, 1, 7, 8, 9, 16, 17}) {
    for (const int width : {2, 4}) {
      Bytes buffer(1 + count * width + 1);
      // Each byte holds its own index, so any byte that moves or changes shows up in the
      // comparison.
      for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i);
      Bytes expected = buffer;
      for (int v = 0; v < count; ++v) {
        // Mirrors each value's bytes: with width 4, expected[1] takes buffer[4] and expected[4]
        // takes buffer[1].
        for (int k = 0; k < width; ++k) expected[1 + v * width + k] = buffer[1 + v * width + (width - 1 - k)];
      }
      if (width == 2) Flip16Many(buffer.data() + 1, count);
      else Flip32Many(buffer.data() + 1, count);
      EXPECT_EQ(buffer, expected) << "count " << count << ", width " << width;
    }
  }
}

TEST(ByteSwap, NegativeCountsAndNullArraysChangeNothing) {
  Bytes buffer{1, 2, 3, 4};
  Flip16Many(buffer.data(), -1);
  Flip32Many(buffer.data(), -5);
  EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4}));
  // There is nothing to compare here; these calls only have to return.
  Flip16Many(nullptr, 3);
  Flip32Many(nullptr, 3);
}

}  // namespace
}  // namespace movielib::core
