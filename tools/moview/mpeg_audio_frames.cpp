/*
 * Walks an MPEG-1 audio stream frame by frame. Each header's layer, bit rate, sample rate and
 * padding give the frame's length, and the next header must start right after that frame. A bad
 * header or a change of sample rate rejects the whole stream, while a last frame cut short is
 * dropped.
 */
#include "mpeg_audio_frames.h"

namespace moview {

std::optional<MpegAudioFrames> FindMpegAudioFrames(std::span<const std::uint8_t> audio) {
  static constexpr std::uint32_t kBitRates[3][16] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};
  static constexpr std::uint32_t kSampleRates[4] = {44100, 48000, 32000, 0};
  MpegAudioFrames found;
  for (std::size_t at = 0; at + 4 <= audio.size();) {
    const std::uint8_t* h = audio.data() + at;
    if (h[0] != 0xFF || (h[1] & 0xF8) != 0xF8) return std::nullopt;  // MPEG-1 frames only
    // The reserved value of the two layer bits comes out as 4 and fails the check below; the table
    // is indexed only for layers 1 to 3.
    const int layer = 4 - (h[1] >> 1 & 3);  // 1, 2 or 3
    const std::uint32_t bitRate = layer <= 3 ? kBitRates[layer - 1][h[2] >> 4] * 1000 : 0;
    const std::uint32_t rate = kSampleRates[h[2] >> 2 & 3];
    const std::uint32_t padding = h[2] >> 1 & 1;
    if (layer > 3 || bitRate == 0 || rate == 0 || (found.sampleRate != 0 && rate != found.sampleRate))
      return std::nullopt;
    found.sampleRate = rate;
    // Channel mode 3 is a single channel; the first frame sets the count.
    if (found.channels == 0) found.channels = (h[3] >> 6) == 3 ? 1 : 2;
    const std::uint32_t bytes = layer == 1 ? (12 * bitRate / rate + padding) * 4 : 144 * bitRate / rate + padding;
    const std::uint32_t frameSamples = layer == 1 ? 384 : 1152;
    if (at + bytes > audio.size()) break;  // a cut last frame is left out
    found.frames.push_back({at, at + bytes, found.samples});
    found.samples += frameSamples;
    at += bytes;
    found.bytes = at;
  }
  if (found.frames.empty()) return std::nullopt;
  return found;
}

}  // namespace moview
