/*
 * Checks the two-word arithmetic against plain 64-bit arithmetic. Sums and differences must match
 * unsigned wrap-around. Comparison must order by the signed high word, then the unsigned low word.
 * Scaling must truncate toward zero and must refuse, leaving the value as it was, a b of 0 or a
 * quotient outside signed 64 bits.
 */
#include "core/math/wide_math.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace movielib::core {
namespace {

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

TEST(WideMath, AddAndSubtractCarryAcrossTheWordsAndWrapAt64Bits) {
  struct Case {
    std::int64_t a;
    std::int64_t b;
  };
  // Cases carry across the word boundary (0xFFFFFFFF + 1, 0x100000000 - 1), cross zero, and wrap
  // at both ends of the signed range.
  const Case cases[] = {
      {0xFFFFFFFF, 1}, {0x100000000, -1}, {5, -1}, {-5, 3}, {kMax64, 1}, {kMin64, -1}, {0x123456789A, 0x0FEDCBA987},
  };
  for (const auto& c : cases) {
    Wide sum = WideFromInt64(c.a);
    const Wide b = WideFromInt64(c.b);
    WideAdd(&sum, &b);
    // The expected value is formed in unsigned arithmetic, where wrapping is defined, so kMax64 +
    // 1 is expected to give the bit pattern of kMin64.
    EXPECT_EQ(static_cast<std::uint64_t>(WideToInt64(sum)), static_cast<std::uint64_t>(c.a) + static_cast<std::uint64_t>(c.b))
        << c.a << " + " << c.b;
    Wide difference = WideFromInt64(c.a);
    WideSubtract(&difference, &b);
    EXPECT_EQ(static_cast<std::uint64_t>(WideToInt64(difference)),
              static_cast<std::uint64_t>(c.a) - static_cast<std::uint64_t>(c.b))
        << c.a << " - " << c.b;
  }
  // The words themselves: low first, high second.
  Wide value{0xFFFFFFFFu, 0};
  const Wide one{1, 0};
  WideAdd(&value, &one);
  EXPECT_EQ(value.lo, 0u);
  EXPECT_EQ(value.hi, 1);
}

TEST(WideMath, CompareTakesTheHighWordSignedAndTheLowWordUnsigned) {
  struct Case {
    Wide a;
    Wide b;
    std::int32_t expected;
  };
  // In {1, 5} against {0xFFFFFFFF, 4}, the larger high word wins whatever the low words hold.
  const Case cases[] = {
      {{0, -1}, {0, 0}, -1},
      {{0, 0}, {0xFFFFFFFFu, -1}, 1},          // 0 above -1
      {{0x80000000u, 0}, {1, 0}, 1},           // the low word has no sign
      {{1, 5}, {0xFFFFFFFFu, 4}, 1},
      {{7, 7}, {7, 7}, 0},
      {{0, std::numeric_limits<std::int32_t>::min()}, {0, std::numeric_limits<std::int32_t>::max()}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideCompare(&c.a, &c.b), c.expected) << WideToInt64(c.a) << " vs " << WideToInt64(c.b);
  }
}

TEST(WideMath, ScaleTruncatesTowardZeroAndRefusesWhatDoesNotFit) {
  struct Case {
    std::int64_t value;
    std::int32_t a;
    std::int32_t b;
    bool scaled;
    std::int64_t expected;
  };
  // Negative results round toward zero, so -7 / 2 gives -3, not -4. kMin64 × -1 would be 2^63, one
  // past the largest positive value, so it is refused.
  const Case cases[] = {
      {90000, 44100, 600, true, 6615000},  // 150 seconds from scale 600 to 44100
      {1000, 3, 2, true, 1500},
      {7, 1, 2, true, 3},
      {-7, 1, 2, true, -3},
      {7, -1, 2, true, -3},
      {-7, -1, -2, true, -3},
      {5, 1, 0, false, 5},
      // The product needs more than 64 bits; the quotient does not.
      {std::int64_t{1} << 62, 1000, 1000, true, std::int64_t{1} << 62},
      {std::int64_t{1} << 62, 4, 2, false, std::int64_t{1} << 62},
      // 3 x 2^62 passes the top-word guard yet has no signed 64-bit form.
      {std::int64_t{1} << 62, 3, 1, false, std::int64_t{1} << 62},
      {-(std::int64_t{1} << 62), 2, 1, true, kMin64},
      {kMin64, 1, 1, true, kMin64},
      {kMin64, -1, 1, false, kMin64},
  };
  for (const auto& c : cases) {
    Wide value = WideFromInt64(c.value);
    EXPECT_EQ(WideScale(&value, c.a, c.b), c.scaled ? 1 : 0) << c.value << " x " << c.a << " / " << c.b;
    EXPECT_EQ(WideToInt64(value), c.expected) << c.value << " x " << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace movielib::core
