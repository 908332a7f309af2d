/*
 * Table tests for the 16.16 fixed-point division and multiplication, including the overflow
 * marker. ExpectTable runs each named case through the operation under a trace.
 */
#include "os/math/fixed.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct FixedCase {
  const char* name;
  std::int32_t a;
  std::int32_t b;
  std::int32_t expected;
};

// N is deduced from the array reference, so callers pass only the table.
template <std::size_t N, typename Operation>
void ExpectTable(const FixedCase (&cases)[N], Operation operation) {
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(operation(c.a, c.b), c.expected);
  }
}

// Integer inputs read as raw 16.16 bits. Take 1/3: the quotient is 0, the remainder is 1, and (1
// << 16) / 3 = 0x5555. The sign is applied to the magnitude afterwards, so -2/3 truncates toward
// zero to -0xAAAA. INT32_MIN/INT32_MIN divides two magnitudes of 0x80000000, giving quotient 1,
// which is 0x10000.
TEST(FixedDivide, QuotientsAndMarkers) {
  const FixedCase cases[] = {
      {"1/3", 1, 3, 0x5555},
      {"-1/3", -1, 3, -0x5555},
      {"1/-3", 1, -3, -0x5555},
      {"-1/-3", -1, -3, 0x5555},
      {"-2/3 truncates toward zero", -2, 3, -0xAAAA},
      {"0/5", 0, 5, 0},
      {"7/2 integers", 7, 2, 0x38000},
      {"1.5/1.0 in 16.16", 0x18000, 0x10000, 0x18000},
      {"by zero", 0x10000, 0, kFixedOverflow},
      {"0 by zero", 0, 0, kFixedOverflow},
      {"quotient 65536", 0x10000, 1, kFixedOverflow},
      {"INT32_MIN/INT32_MIN", INT32_MIN, INT32_MIN, 0x10000},
      {"1/INT32_MIN rounds to 0", 1, INT32_MIN, 0},
  };
  ExpectTable(cases, fixedDivide);
}

// A signed 16.16 value holds up to 0x7FFF.FFFF; a quotient of 0x8000 to
// 0xFFFF must not come back as a negative number.
TEST(FixedDivide, QuotientsBeyondTheSignedRangeGiveTheMarker) {
  // INT32_MAX / 0x10000 has quotient 0x7FFF, remainder 0xFFFF and fraction 0xFFFF, so it comes
  // back exactly. Any quotient of 0x8000 or more takes the marker path, negative or not. 0x1FFFF /
  // 2 has quotient 0xFFFF.
  const FixedCase cases[] = {
      {"0x7FFF fits", 0x7FFF, 1, 0x7FFF0000},
      {"0x7FFF.FFFF fits", INT32_MAX, 0x10000, INT32_MAX},
      {"-0x7FFF.FFFF fits", -INT32_MAX, 0x10000, -INT32_MAX},
      {"-0x7FFF fits", -0x7FFF, 1, -0x7FFF0000},
      {"0x8000", 0x8000, 1, kFixedOverflow},
      {"0x8000 from 16.16", INT32_MIN, -0x10000, kFixedOverflow},
      {"0xFFFF", 0xFFFF, 1, kFixedOverflow},
      {"0xFFFF.8", 0x1FFFF, 2, kFixedOverflow},
      {"-0xFFFF", -0xFFFF, 1, kFixedOverflow},
      // Exactly -32768.0 has the marker's bits; it is answered as the marker.
      {"-0x8000", -0x8000, 1, kFixedOverflow},
      {"-0x8000 from 16.16", INT32_MIN, 0x10000, kFixedOverflow},
  };
  ExpectTable(cases, fixedDivide);
}

// The product is taken in 64 bits and shifted right 16. 0.5*0.5 is 0x40000000 >> 16 = 0x4000.
// -16384*2 is -2^47: bits 47-63 are all ones, so it passes the check and comes back as INT32_MIN.
// +16384*2 is 2^47, where bit 47 is set alone, so it overflows.
TEST(FixedMultiply, ProductsAndOverflow) {
  const FixedCase cases[] = {
      {"1.5*2", 0x18000, 0x20000, 0x30000},
      {"0.5*0.5", 0x8000, 0x8000, 0x4000},
      {"-1*1", -0x10000, 0x10000, -0x10000},
      {"-1.5*-2", -0x18000, -0x20000, 0x30000},
      {"tiny positive floors to 0", 1, 1, 0},
      {"tiny negative floors to -1", -1, 1, -1},
      {"max*1", INT32_MAX, 0x10000, INT32_MAX},
      {"32767*2 overflows", 0x7FFF0000, 0x20000, kFixedOverflow},
      {"16384*2 overflows", 0x40000000, 0x20000, kFixedOverflow},
      {"-16384*2 is -32768.0", -0x40000000, 0x20000, INT32_MIN},
      {"-16384*2.00002 overflows", -0x40000000, 0x20001, kFixedOverflow},
      {"min*min", INT32_MIN, INT32_MIN, kFixedOverflow},
  };
  ExpectTable(cases, fixedMultiply);
}

}  // namespace
