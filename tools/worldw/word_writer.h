// Records are built with the engine's big-endian writer; this adds the one
// thing the game's records need beside it: runs of signed words.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/big_endian.h"

namespace worldw {

using Bytes = std::vector<std::uint8_t>;

inline void PutWords(vorlak::BigEndianWriter& out, std::span<const std::int16_t> words) {
  for (std::int16_t word : words) out.I16(word);
}

}  // namespace worldw
