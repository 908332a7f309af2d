// The two numbers clients hold: component ids and instances. Both keep a
// table index in their low word and a check value in their high word, so a
// number kept after its record or slot was reused stops resolving.
#pragma once

#include <cstdint>

namespace cinreg {

inline std::uint16_t IndexOf(std::uint32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
inline std::uint16_t CheckOf(std::uint32_t value) { return static_cast<std::uint16_t>(value >> 16); }
// Indexes are read as signed 16-bit numbers: tables never pass 32767.
inline bool IndexInRange(std::uint32_t value, std::size_t capacity) {
  return static_cast<std::int16_t>(IndexOf(value)) >= 0 && IndexOf(value) < capacity;
}
inline std::uint32_t MakeNumber(std::size_t index, std::uint16_t check) {
  return static_cast<std::uint32_t>(index) | (std::uint32_t{check} << 16);
}

// Component sequences run 1 to 127; instance sequences always have bit 7
// set, so no number names both a component and an instance.
inline std::uint8_t NextComponentSequence(std::uint8_t sequence) {
  const std::uint8_t next = static_cast<std::uint8_t>((sequence + 1) & 0x7F);
  return next == 0 ? 1 : next;
}
inline std::uint8_t NextInstanceSequence(std::uint8_t sequence) {
  return static_cast<std::uint8_t>(NextComponentSequence(sequence) | 0x80);
}

// The largest index a table may hold, plus one.
inline constexpr std::size_t kLargestTable = 0x8000;

}  // namespace cinreg
