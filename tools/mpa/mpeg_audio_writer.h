// A small MPEG audio Layer I encoder for test streams: a polyphase analysis
// filterbank, a scale factor per subband, and bits given out greedily to
// the loudest subbands; no psychoacoustic model.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mpa {

struct LayerOneOptions {
  std::uint32_t sampleRate = 44100;  // 32000, 44100, 48000 (MPEG-1) or 16000, 22050, 24000 (MPEG-2)
  int channels = 2;                  // 1 or 2
  unsigned bitrateKbps = 384;        // one of the Layer I rates of the sample rate's MPEG version
  bool crc = false;                  // a check word in every frame
};

// Encodes interleaved 16-bit PCM (a whole number of frames of channels
// samples) into Layer I frames. Empty when the options name no valid
// stream.
std::vector<std::uint8_t> EncodeLayerOne(std::span<const std::int16_t> pcm, const LayerOneOptions& options);

// Samples by which the decoded stream trails the input (the two
// filterbanks' delay).
inline constexpr int kLayerOneDelay = 481;

}  // namespace mpa
