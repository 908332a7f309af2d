// A plain PCM format described by its channels, frame rate and sample bits,
// with the block size and byte rate that follow from them; and the test of
// a caller's format for one the mixer can render.
#pragma once

#include <cstdint>

#include "win/winmm.h"

namespace vorlak::audio::mixer {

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

// PCM, mono or stereo, 8 or 16 bits, a frame rate, and a block align of
// exactly one frame: the sizes every render and ring computation trusts.
inline bool PlayableFormat(const PCMWAVEFORMAT& format) {
  const WAVEFORMAT& wf = format.wf;
  const WORD bits = format.wBitsPerSample;
  return wf.wFormatTag == WAVE_FORMAT_PCM && (wf.nChannels == 1 || wf.nChannels == 2) && wf.nSamplesPerSec != 0 &&
         (bits == 8 || bits == 16) && wf.nBlockAlign == bits / 8 * wf.nChannels;
}

}  // namespace vorlak::audio::mixer
