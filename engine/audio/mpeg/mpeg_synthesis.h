// The polyphase synthesis filterbank of one channel: each slot of 32
// subband samples becomes 32 output samples at 16-bit scale, in single
// precision. The filter keeps the last 16 slots it was given.
#pragma once

#include "audio/mpeg/mpeg_header.h"

namespace vorlak::audio::mpeg {

class SynthesisFilter {
 public:
  SynthesisFilter() { Reset(); }
  // Forgets the history: the next output starts from silence.
  void Reset();
  // Filters slots of 32 subband samples into 32 output samples each.
  void Run(const float (*subbands)[32], int slots, float* output);

 private:
  // The matrixed slots, newest at position_, 64 values each.
  alignas(32) float history_[16][64];
  int position_ = 0;
};

}  // namespace vorlak::audio::mpeg
