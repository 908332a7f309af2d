// Big-endian fields of the game's records, read and written byte by byte.
#pragma once

#include <cstdint>

namespace game {

// The first byte is the high one: 0x12 0x34 loads as 0x1234.
inline std::uint16_t LoadU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] << 8 | at[1]); }
inline std::int16_t LoadI16(const std::uint8_t* at) { return static_cast<std::int16_t>(LoadU16(at)); }
// Each byte widens to 32 bits before shifting, so a top byte of 0x80 or more never shifts into an
// int's sign bit.
inline std::uint32_t LoadU32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}
inline void StoreU16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 8);
  at[1] = static_cast<std::uint8_t>(value);
}
// High half first, matching LoadU32.
inline void StoreU32(std::uint8_t* at, std::uint32_t value) {
  StoreU16(at, static_cast<std::uint16_t>(value >> 16));
  StoreU16(at + 2, static_cast<std::uint16_t>(value));
}

}  // namespace game
