// A plain PCM format described by its channels, frame rate and sample bits,
// with the block size and byte rate that follow from them.
#pragma once

#include <cstdint>

#include "win/winmm.h"

namespace vorlak::mixer {

inline PCMWAVEFORMAT PcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  PCMWAVEFORMAT format{};
  format.wf.wFormatTag = WAVE_FORMAT_PCM;
  format.wf.nChannels = channels;
  format.wf.nSamplesPerSec = rate;
  format.wf.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  format.wf.nAvgBytesPerSec = rate * format.wf.nBlockAlign;
  format.wBitsPerSample = bits;
  return format;
}

}  // namespace vorlak::mixer
