// Mixing PCM sources of any rate into an output's 16-bit stereo mix:
// 8-bit (unsigned) or 16-bit (signed, little-endian) samples, mono or
// stereo, stepped to the output's rate with linear interpolation. At equal
// rates every output frame is exactly one source frame.
#pragma once

#include <cstdint>

#include "platform/byte_fields.h"

namespace platform::audio {

struct PcmLayout {
  std::uint16_t channels = 2;  // 1 or 2
  std::uint16_t bits = 16;     // 8 or 16
  std::uint16_t blockAlign = 4;
  std::uint32_t rate = 44100;
};

struct StereoSample {
  std::int32_t left = 0;
  std::int32_t right = 0;
};

// Per channel, 0x10000 is unity.
struct Gain {
  std::int32_t left = 0x10000;
  std::int32_t right = 0x10000;
};

inline std::int32_t ReadSample(const std::uint8_t* at, std::uint16_t bits) {
  if (bits == 8) return (static_cast<std::int32_t>(*at) - 128) * 256;
  return static_cast<std::int16_t>(platform::LoadLittleEndianU16(at));
}

inline StereoSample ReadFrame(const std::uint8_t* frame, const PcmLayout& layout) {
  const std::int32_t left = ReadSample(frame, layout.bits);
  if (layout.channels == 1) return {left, left};
  return {left, ReadSample(frame + layout.bits / 8, layout.bits)};
}

// Source must offer:
//   bool AtFrame()            - a frame is there to play (may step past ends)
//   StereoSample Current()    - that frame
//   StereoSample Following()  - the frame after it, or Current() when unknown
//   void Advance()            - one source frame played
// phase carries the position between source frames from call to call, in
// 1/outputRate units of a source frame. Returns the output frames filled;
// the rest stays as it was (the source ran dry).
template <typename Source>
std::uint32_t MixResampled(Source& source, std::int32_t* mix, std::uint32_t frames, std::uint32_t sourceRate,
                           std::uint32_t outputRate, std::uint32_t& phase, Gain gain) {
  std::uint32_t done = 0;
  while (done < frames && source.AtFrame()) {
    StereoSample sample = source.Current();
    if (phase != 0) {
      const StereoSample next = source.Following();
      sample.left += static_cast<std::int32_t>(std::int64_t{next.left - sample.left} * phase / outputRate);
      sample.right += static_cast<std::int32_t>(std::int64_t{next.right - sample.right} * phase / outputRate);
    }
    mix[2 * done] += static_cast<std::int32_t>((std::int64_t{sample.left} * gain.left) >> 16);
    mix[2 * done + 1] += static_cast<std::int32_t>((std::int64_t{sample.right} * gain.right) >> 16);
    ++done;
    phase += sourceRate;
    while (phase >= outputRate) {
      phase -= outputRate;
      source.Advance();
      if (phase >= outputRate && !source.AtFrame()) {
        phase = 0;
        break;
      }
    }
  }
  return done;
}

}  // namespace platform::audio
