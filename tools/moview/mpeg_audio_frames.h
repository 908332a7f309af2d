// The frames of an MPEG-1 audio stream (Layers I to III) found by their
// headers: where each lies, the stream's sample rate and channel count,
// and how many samples it decodes to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace moview {

struct MpegAudioFrame {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::uint64_t firstSample = 0;  // samples of the frames before it
};

struct MpegAudioFrames {
  std::uint32_t sampleRate = 0;
  std::uint8_t channels = 0;  // 1 for a single channel, else 2
  std::uint64_t samples = 0;  // per channel, of every whole frame
  std::size_t bytes = 0;      // up to the end of the last whole frame
  std::vector<MpegAudioFrame> frames;
};

// Nothing when the stream does not start with a frame header, holds
// something else between frames, or changes its sample rate. A cut last
// frame is left out.
std::optional<MpegAudioFrames> FindMpegAudioFrames(std::span<const std::uint8_t> audio);

}  // namespace moview
