// Fixed-point arithmetic of the movie library: 16.16 (1.0 = 0x10000), 2.30
// (1.0 = 0x40000000) and 8.24 values, the rounded multiply-divide used for
// every change of time scale, and the ratio routines of the movie clock.
// Every routine is a leaf: no state, no errors recorded.
//
// A result that cannot be held in 32 bits never wraps: the signed
// multiplications and the multiply-divide answer 0x80000000
// (kMulDivOverflow), the unsigned ones saturate, and the ratio routines
// answer the values described beside them.
#pragma once

#include <cstdint>

namespace movielib::core {

using Fixed = std::int32_t;  // 16.16
using Fract = std::int32_t;  // 2.30

inline constexpr Fixed kFixedOne = 0x10000;
inline constexpr Fract kFractOne = 0x40000000;
// The answer of the signed multiplications and of RoundedMulDiv when the
// result cannot be had.
inline constexpr std::int32_t kMulDivOverflow = static_cast<std::int32_t>(0x80000000u);

// (a x b) / 2^16 rounded half up (the highest discarded bit is added);
// kMulDivOverflow when it does not fit.
Fixed FixMulRound(Fixed a, Fixed b);
// (a x b) / 2^30 rounded half up; kMulDivOverflow when it does not fit.
Fract FracMulRound(Fract a, Fract b);
// (a x b) / 2^16 truncated toward zero; kMulDivOverflow when it does not
// fit.
Fixed FixMulTrunc(Fixed a, Fixed b);
// Unsigned (a x b) / 2^16, truncated; 0xFFFFFFFF when it does not fit.
std::uint32_t UnsignedFixMul(std::uint32_t a, std::uint32_t b);
// Unsigned (a x 2^16) / b, truncated. Callers keep a / 2^16 below b; when
// they do not (b is 0 or the quotient has more than 32 bits) the answer is
// 0xFFFFFFFF, the largest quotient there is.
std::uint32_t UnsignedFixDiv(std::uint32_t a, std::uint32_t b);
// Unsigned (a x 2^24) / b, with the same precondition and answer as above.
std::uint32_t UnsignedDiv24(std::uint32_t a, std::uint32_t b);

// a x b / c over the 64-bit product of the magnitudes, rounded half up on
// the magnitude (so -7 x 1 / 2 is -4), with the sign the three signs give.
// kMulDivOverflow when c is 0 or the quotient does not fit in 32 bits.
std::int32_t RoundedMulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

// a x 2^32 / (b x c), truncated toward zero and raised by 1 when it is not
// negative and a remainder is left (a duration per unit never comes out
// shorter than it is). When the quotient would not fit in 32 bits, or b x c
// is 0, the answer is +1, or -1 when c is negative.
std::int32_t RatioOverProduct(std::int32_t a, std::int32_t b, std::int32_t c);

// (b x c) / a over the 64-bit product, truncated toward zero and raised by
// 1 when it is not negative and a remainder is left. When a is 0 or the
// quotient would not fit in 32 bits the answer is +1, or -1 when c is
// negative.
std::int32_t ProductOverDivisor(std::int32_t a, std::int32_t b, std::int32_t c);

// |x|; 0x7FFFFFFF for the one value whose magnitude has no 32-bit form.
std::int32_t AbsoluteValue(std::int32_t x);

}  // namespace movielib::core
