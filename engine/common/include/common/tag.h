// Four-character tags of engine object records.
#pragma once

#include <cstdint>

namespace vorlak {

// The four characters stand in memory in reading order, so the tag of
// "ITSK" is the little-endian value 0x4B535449.
constexpr std::uint32_t MakeTag(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

}  // namespace vorlak
