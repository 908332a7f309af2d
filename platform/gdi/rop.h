// Raster operations over pixel values. A ROP3 code's third byte is the
// truth table of pattern (P), source (S) and destination (D): bit
// (P << 2 | S << 1 | D) of it is the result for those input bits. ROP2 pen
// modes are the same idea over pen and destination.
#pragma once

#include <cstdint>

namespace platform::gdi {

inline constexpr std::uint8_t Rop3Index(std::uint32_t rop) { return static_cast<std::uint8_t>(rop >> 16); }

inline constexpr bool RopUsesSource(std::uint8_t r) { return ((r >> 2) ^ r) & 0x33; }
inline constexpr bool RopUsesPattern(std::uint8_t r) { return ((r >> 4) ^ r) & 0x0F; }
inline constexpr bool RopUsesDest(std::uint8_t r) { return ((r >> 1) ^ r) & 0x55; }

// Any ROP3, bit-parallel; the common codes take a direct path.
inline std::uint32_t ApplyRop3(std::uint8_t r, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  switch (r) {
    case 0x00: return 0;
    case 0xCC: return s;
    case 0xEE: return s | d;
    case 0x88: return s & d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d;
    case 0x33: return ~s;
    case 0x11: return ~(s | d);
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0xF0: return p;
    case 0xFB: return p | ~s | d;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0xAA: return d;
    case 0xFF: return 0xFFFFFFFFu;
    default: break;
  }
  std::uint32_t result = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((r >> i) & 1)) continue;
    result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return result;
}

// A ROP2 pen mode (R2_BLACK .. R2_WHITE) as the ROP3 that applies the pen
// as pattern and ignores the source.
inline constexpr std::uint8_t Rop2ToRop3(int rop2) {
  const int table = (rop2 - 1) & 0x0F;  // bit (P << 1 | D)
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) {
    const int p = (i >> 2) & 1;
    const int d = i & 1;
    if ((table >> (p << 1 | d)) & 1) r = static_cast<std::uint8_t>(r | (1 << i));
  }
  return r;
}

}  // namespace platform::gdi
