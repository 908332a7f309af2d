// Layers I and II: from a frame's bytes to its subband samples, scaled and
// ready for the synthesis filterbank.
#pragma once

#include <cstdint>

#include "audio/mpeg/mpeg_header.h"

namespace vorlak::audio::mpeg {

struct SubbandFrame {
  int slots = 0;  // 12 (Layer I) or 36 (Layer II) slots of 32 subband samples
  alignas(32) float samples[2][kMaxSlotsPerFrame][kSubbands];
};

// Both read the frame at padded (see BitReader; the header already checked)
// into out, subbands above the frame's limit silent, the second channel
// filled only for two-channel frames. False when the frame has a check
// word that does not match; out then holds silence.
bool DecodeLayerOne(const FrameHeader& header, const std::uint8_t* padded, SubbandFrame& out);
bool DecodeLayerTwo(const FrameHeader& header, const std::uint8_t* padded, SubbandFrame& out);

// Silence in the slots a frame of this header fills.
void ClearSubbands(const FrameHeader& header, SubbandFrame& out);

}  // namespace vorlak::audio::mpeg
