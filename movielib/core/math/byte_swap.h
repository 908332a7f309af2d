// Byte order reversal for the big-endian data of movie files, exported for
// components too. The array forms take any alignment: movie data lies in
// blocks at whatever offset its atom had.
#pragma once

#include <cstdint>

namespace movielib::core {

std::uint16_t Flip16(std::uint16_t value);
std::uint32_t Flip32(std::uint32_t value);
// Exchanges the two bytes of each of count 16-bit values in place; a count
// of 0 or below changes nothing.
void Flip16Many(void* values, std::int32_t count);
// Reverses the four bytes of each of count 32-bit values in place.
void Flip32Many(void* values, std::int32_t count);

}  // namespace movielib::core
