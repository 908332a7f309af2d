// 16.16 fixed-point arithmetic: signed 32-bit values with 16 integer and 16
// fraction bits.
#pragma once

#include <cstdint>

// Returned for division by zero and for results that do not fit. It is also
// the bit pattern of -32768.0, so a result of exactly -32768.0 reads as the
// marker; callers treat it as "out of range" either way.
inline constexpr std::int32_t kFixedOverflow = INT32_MIN;  // 0x80000000

// a / b in 16.16. Any common scale cancels: two 16.16 values or two integers
// give their ratio. Truncates toward zero.
std::int32_t fixedDivide(std::int32_t a, std::int32_t b);
// a * b where both are 16.16. Rounds toward negative infinity.
std::int32_t fixedMultiply(std::int32_t a, std::int32_t b);
