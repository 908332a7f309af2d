/*
 * Computes and checks an MPEG frame's 16-bit CRC bit by bit, most significant bit first, starting
 * from all ones. It covers header bits 16 to 31 (bytes 2 and 3), then the protected bits from
 * kProtectedDataBit on, and compares the result with the big-endian word stored at byte 4.
 */
#include "audio/mpeg/mpeg_crc.h"
#include "platform/byte_fields.h"

namespace vorlak::audio::mpeg {

namespace {

constexpr std::uint16_t kPolynomial = 0x8005;

std::uint16_t AddBits(std::uint16_t crc, const std::uint8_t* data, std::size_t firstBit, std::size_t count) {
  for (std::size_t bit = firstBit; bit < firstBit + count; ++bit) {
    const unsigned in = (data[bit >> 3] >> (7 - (bit & 7))) & 1u;
    const unsigned top = (crc >> 15) & 1u;
    crc = static_cast<std::uint16_t>(crc << 1);
    // The polynomial is applied when the bit shifted out of the register differs from the incoming
    // bit.
    if ((top ^ in) != 0) crc ^= kPolynomial;
  }
  return crc;
}

}  // namespace

std::uint16_t FrameCrc(const std::uint8_t* frame, std::size_t protectedBits) {
  std::uint16_t crc = 0xFFFF;
  crc = AddBits(crc, frame, 16, 16);
  return AddBits(crc, frame, kProtectedDataBit, protectedBits);
}

bool FrameCrcMatches(const std::uint8_t* frame, std::size_t protectedBits) {
  const std::uint16_t stored = platform::LoadBigEndianU16(frame + 4);
  return FrameCrc(frame, protectedBits) == stored;
}

}  // namespace vorlak::audio::mpeg
