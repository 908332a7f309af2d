// The PCM formats the wave streams and sound buffers play: 1 or 2
// channels of 8 or 16 bits, with the block alignment those imply.
#pragma once

#include "audio/pcm_mix.h"
#include "win/winmm.h"

namespace platform::winmm {

// False for any other tag, shape or a rate outside [minRate, maxRate].
inline bool ReadPcmFormat(const WAVEFORMATEX& format, DWORD minRate, DWORD maxRate, audio::PcmLayout* layout) {
  if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (format.nChannels < 1 || format.nChannels > 2) return false;
  if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
  if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return false;
  if (format.nSamplesPerSec < minRate || format.nSamplesPerSec > maxRate) return false;
  *layout = {format.nChannels, format.wBitsPerSample, format.nBlockAlign, format.nSamplesPerSec};
  return true;
}

}  // namespace platform::winmm
