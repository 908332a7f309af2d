// The command stream of the game's card compression, written from the bytes
// it must expand to. Commands work on two-byte units:
//   0x00        end
//   0x01-0x3F   literal: 2c bytes follow
//   0x40-0x7F   repeat the previous unit c - 0x40 times
//   0x80-0x9F   repeat the 4 bytes before the output c - 0x80 times
//   0xA0-0xBF   k follows: repeat the 4 bytes from 2k back c - 0xA0 times
//   0xC0-0xFF   c - 0xC0 sub-commands follow, each one unit (a byte kind in
//               the high nibble: units from back in the output, small
//               deltas against the previous unit, literal bytes) or a
//               back-copy of 3 to 66 bytes from up to 1023 bytes back.
// The full coding picks, at each unit, whichever command saves the most
// stream bytes; the runs coding uses literals and unit repeats only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "word_writer.h"

namespace worldw {

enum class CardCoding { kFull, kRunsOnly };

// How many of each command a stream holds.
struct CardCodingCounts {
  std::size_t literals = 0;
  std::size_t unitRepeats = 0;
  std::size_t groupRepeats = 0;    // 0x80-0x9F
  std::size_t groupRepeatsAt = 0;  // 0xA0-0xBF
  std::size_t subCommandBlocks = 0;
  std::array<std::size_t, 16> subCommands{};  // by kind; back-copies counted apart
  std::size_t backCopies = 0;
  std::size_t longBackCopies = 0;
};

// The stream (end command included) that expands to `output` when the
// bytes before it in the decoder's block are `before` (the picture's header
// and colour table). The output's length must be even.
Bytes EncodeCardStream(std::span<const std::uint8_t> before, std::span<const std::uint8_t> output, CardCoding coding,
                       CardCodingCounts* counts = nullptr);

}  // namespace worldw
