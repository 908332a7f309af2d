// Halves of 32-bit values, and points packed into them as Win32 packs a
// mouse position (x in the low half, y in the high half).
#pragma once

#include <cstdint>

#include "gfx/rect.h"

constexpr std::uint16_t HiWord(std::uint32_t value) { return static_cast<std::uint16_t>(value >> 16); }
constexpr std::uint16_t LoWord(std::uint32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
// The high half as a signed number.
constexpr std::int16_t GetHighWord(std::uint32_t value) { return static_cast<std::int16_t>(value >> 16); }
constexpr std::uint32_t MakeLongHiLo(std::uint16_t high, std::uint16_t low) {
  return static_cast<std::uint32_t>(high) << 16 | low;
}
constexpr Point PointFromLong(std::uint32_t value) {
  return Point{static_cast<std::int16_t>(LoWord(value)), static_cast<std::int16_t>(HiWord(value))};
}
