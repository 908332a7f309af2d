// The output formats the built-in decoders can produce.
#pragma once

#include <initializer_list>

#include "audio/decode/wave_decoder.h"

namespace vorlak::audio::decode {

// Tag 1, one of the given sample sizes, 1 or 2 channels.
inline bool IsPcmOutputFormat(const WaveOutputFormat& format, std::initializer_list<std::uint16_t> bits) {
  if (format.formatTag != 1 || (format.channels != 1 && format.channels != 2)) return false;
  for (const std::uint16_t allowed : bits)
    if (format.bitsPerSample == allowed) return true;
  return false;
}

}  // namespace vorlak::audio::decode
