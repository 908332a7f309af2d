// Reads the bit fields of one frame, most significant bit first. The frame
// sits in a buffer zero-padded far enough that no field sequence a header
// allows can read past it, so damaged frames read zeros, never beyond.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_fields.h"

namespace vorlak::audio::mpeg {

// Frame bytes plus padding: the most bits any Layer I or II frame can ask
// for (every subband of both channels at 16 bits a sample, with all its side
// information) fit, with four bytes to spare for the word-wide reads.
inline constexpr std::size_t kPaddedFrameBytes = 4616;

class BitReader {
 public:
  BitReader(const std::uint8_t* padded, std::size_t bitPosition) : data_(padded), position_(bitPosition) {}

  // count in 1..24.
  std::uint32_t Read(int count) {
    const std::uint8_t* p = data_ + (position_ >> 3);
    const std::uint32_t word = platform::LoadBigEndianU32(p);
    const std::uint32_t value = (word << (position_ & 7)) >> (32 - count);
    position_ += static_cast<std::size_t>(count);
    return value;
  }

  std::size_t Position() const { return position_; }

 private:
  const std::uint8_t* data_;
  std::size_t position_;
};

}  // namespace vorlak::audio::mpeg
