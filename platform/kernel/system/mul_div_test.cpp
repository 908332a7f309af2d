#include <gtest/gtest.h>

#include "win/kernel.h"

TEST(MulDiv, RoundsToTheNearestAndFailsAsMinusOne) {
  const struct {
    int number, numerator, denominator, expected;
  } cases[] = {
      {10, 3, 4, 8},                       // 7.5 rounds away from 0
      {-10, 3, 4, -8},                     // and so does -7.5
      {10, -3, -4, 8},                     // signs cancel
      {7, 1, 3, 2},                        // 2.33
      {200, 72, 144, 100},                 // the scaling of a 144 dpi picture
      {0x40000000, 4, 2, -1},              // 2^31 does not fit
      {0x40000000, 4, 4, 0x40000000},      // the 64-bit product fits the result
      {5, 7, 0, -1},                       // no denominator
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " x " << c.numerator << " / " << c.denominator;
  }
}
