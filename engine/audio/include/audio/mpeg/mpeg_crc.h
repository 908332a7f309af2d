// The frame check word: CRC-16 (polynomial 0x8005, initial value 0xFFFF)
// over the header's last two bytes and the side information that follows
// the check word.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlak::audio::mpeg {

// The bit offset where the side information starts in a frame with a check
// word: header (32 bits) and the word itself (16).
inline constexpr std::size_t kProtectedDataBit = 48;

// True when the check word of frame (padded, see BitReader) matches its
// header and the protectedBits of side information after the word.
bool FrameCrcMatches(const std::uint8_t* frame, std::size_t protectedBits);

// The check word for a frame being written: over header bytes 2 and 3 and
// protectedBits from kProtectedDataBit on.
std::uint16_t FrameCrc(const std::uint8_t* frame, std::size_t protectedBits);

}  // namespace vorlak::audio::mpeg
