#include "core/math/fixed_math.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace movielib::core {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct BinaryCase {
  std::int32_t a;
  std::int32_t b;
  std::int32_t expected;
};

struct UnsignedCase {
  std::uint32_t a;
  std::uint32_t b;
  std::uint32_t expected;
};

struct TernaryCase {
  std::int32_t a;
  std::int32_t b;
  std::int32_t c;
  std::int32_t expected;
};

TEST(FixedMath, FixMulRoundAddsTheHighestDiscardedBitAndMarksOverflow) {
  const BinaryCase cases[] = {
      {0x18000, 0x10000, 0x18000},
      {0x8000, 0x8000, 0x4000},
      {1, 0x8000, 1},   // half a unit rounds up
      {1, 0x7FFF, 0},   // just under half rounds down
      {-1, 0x8000, 0},  // minus a half rounds up, toward plus infinity
      {-1, 0x8001, -1},
      {-0x30000, 0x8000, -0x18000},
      {kMax, 0x10000, kMax},
      {kMin, 0x10000, kMin},  // the smallest value is a result like any other
      {kMax, 0x20000, kMin},  // a product beyond 32 bits answers 0x80000000
      {kMax, -0x20000, kMin},
      {kMin, kMin, kMin},
      {kMax, 0x10001, kMin},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixMulRound(c.a, c.b), c.expected) << std::hex << c.a << " x " << c.b;
  }
}

TEST(FixedMath, FracMulRoundWorksInTwoThirtyAndMarksOverflow) {
  const BinaryCase cases[] = {
      {kFractOne, kFractOne, kFractOne},
      {0x20000000, 0x20000000, 0x10000000},  // 0.5 x 0.5
      {kFractOne, 0x18000, 0x18000},         // a 2.30 one leaves a 16.16 factor as it is
      {1, 0x20000000, 1},
      {-1, 0x20000000, 0},
      {-1, 0x20000001, -1},
      {kMin, kFractOne, kMin},
      {kMin, kMin, kMin},  // 4 does not fit: 0x80000000
      {kMin, kMax, kMin},  // -2 x (2 - 2^-30) is below -2
      {kMax, kMax, kMin},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FracMulRound(c.a, c.b), c.expected) << std::hex << c.a << " x " << c.b;
  }
}

TEST(FixedMath, FixMulTruncTruncatesTowardZeroAndMarksOverflow) {
  const BinaryCase cases[] = {
      {-1, 1, 0},
      {-0x18000, 0x10000, -0x18000},
      {-3, 0x8000, -1},  // -1.5 units truncates to -1
      {3, 0x8000, 1},
      {-3, 0xC000, -2},  // -2.25 units
      {kMin, 0x10000, kMin},
      {kMax, kMax, kMin},
      {kMin, 0x20000, kMin},
      {kMax, 0x20000, kMin},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixMulTrunc(c.a, c.b), c.expected) << std::hex << c.a << " x " << c.b;
  }
}

TEST(FixedMath, UnsignedMultiplyAndDivideTruncateAndSaturate) {
  const UnsignedCase mul[] = {
      {0x18000, 0x18000, 0x24000},
      {3, 0x8000, 1},
      {0xFFFFFFFFu, 0x10000, 0xFFFFFFFFu},
      {0xFFFFFFFFu, 0x20000, 0xFFFFFFFFu},
  };
  for (const auto& c : mul) EXPECT_EQ(UnsignedFixMul(c.a, c.b), c.expected) << std::hex << c.a << " x " << c.b;

  const UnsignedCase div[] = {
      {0x10000, 0x20000, 0x8000}, {1, 3, 21845}, {0x20000, 0x10000, 0x20000}, {0xFFFF, 0x10000, 0xFFFF},
      {0x20000, 2, 0xFFFFFFFFu},  // a / 2^16 not below b: the largest quotient
      {5, 0, 0xFFFFFFFFu},
  };
  for (const auto& c : div) EXPECT_EQ(UnsignedFixDiv(c.a, c.b), c.expected) << std::hex << c.a << " / " << c.b;

  const UnsignedCase div24[] = {
      {0x100, 0x200, 0x800000},  // 0.5 in 8.24
      {1, 3, 5592405},          {0xFF, 1, 0xFF000000u}, {0x100, 1, 0xFFFFFFFFu}, {7, 0, 0xFFFFFFFFu},
  };
  for (const auto& c : div24) EXPECT_EQ(UnsignedDiv24(c.a, c.b), c.expected) << std::hex << c.a << " / " << c.b;
}

TEST(FixedMath, RoundedMulDivRoundsTheMagnitudeHalfUpAndMarksWhatDoesNotFit) {
  const TernaryCase cases[] = {
      {-7, 1, 2, -4},
      {7, 1, 2, 4},
      {1, 1, 0, kMulDivOverflow},
      {10, 3, 4, 8},
      {10, 3, -4, -8},
      {-10, -3, 4, 8},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {0, 5, -3, 0},
      {600, 30000, 1000, 18000},
      {kMax, kMax, kMax, kMax},
      {kMax, 1, 1, kMax},
      {kMax, 2, 2, kMax},
      {kMax, 3, 2, kMulDivOverflow},
      // The quotient 0xFFFF0000 has 32 bits but not 31: it must not come
      // back as a negative number.
      {0x10000, 0xFFFF, 1, kMulDivOverflow},
      {0x40000000, 4, 2, kMulDivOverflow},
      {kMin, -1, 1, kMulDivOverflow},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundedMulDiv(c.a, c.b, c.c), c.expected) << c.a << " x " << c.b << " / " << c.c;
  }
}

TEST(FixedMath, RatioOverProductRoundsUpPositiveQuotientsAndStepsByOneWhenItCannot) {
  const TernaryCase cases[] = {
      // Milliseconds per unit for a scale of 600 at rate 1.0.
      {1000, 600, 0x10000, 109227},
      {1000, 600, -0x10000, -109226},  // a negative quotient is only truncated
      // A product past 31 bits still has a small quotient: 44100 units a
      // second at rate 1.0 is 1486.08 in 16.16 milliseconds.
      {1000, 44100, 0x10000, 1487},
      {1000, 1, 1, 1},
      {1000, 1, -1, -1},
      {1000, 2000, 1, 1},  // |b x c| = 2a: the quotient is 2^31
      {1000, 2001, 1, 2146410443},
      {1000, 0, 5, 1},
      {1000, 5, 0, 1},
      {0, 5, 7, 0},
      {kMax, 0x10000, 0x10000, kMax},
      // Rounding up the largest quotient would pass 31 bits.
      {kMax, 65537, 65535, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RatioOverProduct(c.a, c.b, c.c), c.expected) << c.a << " / (" << c.b << " x " << c.c << ")";
  }
}

TEST(FixedMath, ProductOverDivisorRoundsUpPositiveQuotientsAndStepsByOneWhenItCannot) {
  const TernaryCase cases[] = {
      // Units per millisecond (16.16) for a scale of 600 at rate 1.0.
      {1000, 600, 0x10000, 39322},
      {1000, 600, -0x10000, -39321},
      {1000, 1000, 0x10000, 0x10000},
      {1000, 44100, 0x10000, 2890138},
      {2, 3, 4, 6},
      {0, 5, 7, 1},
      {0, 5, -7, -1},
      // 2^32 / 1 has no 32-bit form; the division must not be attempted.
      {1, 0x10000, 0x10000, 1},
      {1000, kMax, kMax, 1},
      {1000, kMax, -kMax, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProductOverDivisor(c.a, c.b, c.c), c.expected) << c.b << " x " << c.c << " / " << c.a;
  }
}

TEST(FixedMath, AbsoluteValueHasNoNegativeAnswer) {
  const BinaryCase cases[] = {{5, 0, 5}, {-5, 0, 5}, {0, 0, 0}, {kMax, 0, kMax}, {kMin, 0, kMax}};
  for (const auto& c : cases) EXPECT_EQ(AbsoluteValue(c.a), c.expected) << c.a;
}

}  // namespace
}  // namespace movielib::core
