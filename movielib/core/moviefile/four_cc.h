// Four-character codes as movie files store them, read big-endian, so that
// 'moov' compares equal to FourCC("moov") on every machine. The files' other
// fields are read through platform/byte_fields.h.
#pragma once

#include <cstdint>

#include "platform/byte_fields.h"

namespace movielib::core::moviefile {

constexpr std::uint32_t FourCC(const char (&code)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(code[0])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(code[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(code[2])} << 8 | std::uint32_t{static_cast<std::uint8_t>(code[3])};
}

}  // namespace movielib::core::moviefile
