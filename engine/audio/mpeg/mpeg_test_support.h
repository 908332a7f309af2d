// Shared by the MPEG audio tests: test tones, streams held in memory, and a
// frame decoder run over a whole stream.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "audio/mpeg/mpeg_frame_decoder.h"

namespace vorlak::audio::mpeg::test_support {

// Interleaved 16-bit PCM: 440 Hz + 3 kHz on the first channel, 1 kHz on the
// second, at the given peak.
inline std::vector<std::int16_t> Tone(std::uint32_t rate, int channels, std::size_t frames, double peak = 12000) {
  std::vector<std::int16_t> pcm;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    pcm.push_back(static_cast<std::int16_t>(peak * (0.7 * std::sin(2 * std::numbers::pi * 440 * t) +
                                                     0.3 * std::sin(2 * std::numbers::pi * 3000 * t))));
    if (channels == 2) pcm.push_back(static_cast<std::int16_t>(peak * 0.75 * std::sin(2 * std::numbers::pi * 1000 * t)));
  }
  return pcm;
}

// A read procedure over bytes held by the caller.
struct MemoryStream {
  const std::vector<std::uint8_t>* bytes;
  std::size_t position = 0;
  int operator()(std::uint8_t* buffer, std::uint32_t* count) {
    const std::size_t left = bytes->size() - position;
    *count = static_cast<std::uint32_t>(std::min<std::size_t>(*count, left));
    if (*count != 0) std::memcpy(buffer, bytes->data() + position, *count);
    position += *count;
    return 0;
  }
};

struct Decoded {
  std::vector<std::int16_t> pcm;  // interleaved, as the routing wrote it
  std::vector<int> answers;       // one per frame decoded, then the final one
  std::vector<std::uint32_t> frameSizes;
  bool ended = false;
};

// Decodes a whole stream to 16-bit PCM with the given routing, stopping at
// the first call that yields no frames.
inline Decoded DecodeStream(const std::vector<std::uint8_t>& bytes, std::uint8_t routing = kRouteToStereo) {
  FrameDecoderConfig config;
  config.routing = routing;
  std::unique_ptr<FrameDecoder> decoder = FrameDecoder::Make(config, MemoryStream{&bytes});
  Decoded decoded;
  std::vector<std::int16_t> frame(kMaxFrameSamples * 2);
  for (;;) {
    std::uint32_t frames = 0;
    decoded.answers.push_back(decoder->DecodeFrame(frame.data(), &frames));
    if (frames == 0) break;
    decoded.frameSizes.push_back(frames);
    decoded.pcm.insert(decoded.pcm.end(), frame.begin(),
                       frame.begin() + static_cast<std::ptrdiff_t>(frames) * decoder->OutputChannels());
  }
  decoded.ended = decoder->Ended();
  return decoded;
}

// Byte offsets of the frames of a clean stream.
inline std::vector<std::size_t> FrameOffsets(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::size_t> offsets;
  for (std::size_t at = 0; at + 4 <= bytes.size();) {
    const std::optional<FrameHeader> header = ParseFrameHeader(bytes.data() + at);
    if (!header || header->frameBytes == 0) break;
    offsets.push_back(at);
    at += static_cast<std::size_t>(header->frameBytes);
  }
  return offsets;
}

inline std::vector<std::uint8_t> ReadFixture(const std::string& name) {
#ifdef MPEG_AUDIO_FIXTURE_DIR
  std::ifstream in(std::string(MPEG_AUDIO_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
#else
  (void)name;
  return {};
#endif
}

}  // namespace vorlak::audio::mpeg::test_support
