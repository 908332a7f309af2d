// The shapes of sound samples the movie library plays: the formats a sound
// track stores, the format codes the conversion kernels take and the flags
// that tell them what the source needs.
#pragma once

#include <cstdint>

namespace movielib::core::sound {

// The stored formats, four characters read big-endian.
inline constexpr std::uint32_t kFormatRaw = 0x72617720;   // 'raw ': unsigned 8-bit, or 16-bit big-endian
inline constexpr std::uint32_t kFormatTwos = 0x74776F73;  // 'twos': signed 8-bit, or signed 16-bit big-endian
inline constexpr std::uint32_t kFormatIma4 = 0x696D6134;  // 'ima4': IMA ADPCM packets
inline constexpr std::uint32_t kFormatAvi = 0x61766920;   // 'avi ': unsigned 8-bit, or signed 16-bit little-endian

// Mono 8-bit 0, mono 16-bit 1, stereo 8-bit 2, stereo 16-bit 3.
using FormatCode = std::uint8_t;
inline constexpr FormatCode FormatCodeOf(std::uint16_t bits, std::uint16_t channels) {
  return static_cast<FormatCode>((channels == 2 ? 2 : 0) + (bits == 16 ? 1 : 0));
}
inline constexpr bool IsStereo(FormatCode code) { return (code & 2) != 0; }
inline constexpr bool Is16Bit(FormatCode code) { return (code & 1) != 0; }
inline constexpr std::uint32_t FrameBytesOf(FormatCode code) {
  return (Is16Bit(code) ? 2u : 1u) << (IsStereo(code) ? 1 : 0);
}

enum ConversionFlags : std::uint32_t {
  kSignedSource = 0x1,     // 8-bit samples are signed: the output's are not
  kApplyVolume = 0x2,      // through the volume table
  kBigEndianSource = 0x4,  // 16-bit samples are stored big-endian
};

// 1.0 in the 8.24 form of rate ratios.
inline constexpr std::int32_t kRatioOne = 0x1000000;

}  // namespace movielib::core::sound
