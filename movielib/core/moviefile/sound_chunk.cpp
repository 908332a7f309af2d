/*
 * Sizes sound samples as they are stored in the file. Also picks how far ahead a sound is queued
 * by timing the first run of stored pieces that follow one another byte for byte. That run begins
 * at the first non-silent piece and ends at the first piece that starts past two seconds or does
 * not adjoin its predecessor in the file.
 */
#include "core/moviefile/sound_chunk.h"

namespace movielib::core::moviefile {

namespace {
constexpr std::uint32_t kIma4 = 0x696D6134;  // 'ima4'
}

std::uint64_t SoundShape::StoredBytes(std::uint64_t samples) const {
  // 'ima4' rounds up to whole packets of 64 frames, 34 bytes per channel, so 100 stereo frames
  // take 2 packets, 68 << 1 = 136 bytes.
  if (format == kIma4) return ((samples + 63) / 64 * 34) << (channels - 1);
  return DecodedBytes(samples);
}

std::int32_t ChooseSoundBufferAhead(std::span<const SoundChunk> chunks, std::int32_t endTime,
                                    std::int32_t movieTimeScale, const SoundShape& shape) {
  constexpr std::int32_t kUnknown = 1998;
  std::size_t first = 0;
  while (first < chunks.size() && chunks[first].fileOffset == kSilentSoundChunk) ++first;
  // A non-positive time scale also gives the unknown answer, before it can be divided by.
  if (first == chunks.size() || movieTimeScale <= 0) return kUnknown;
  const std::int64_t horizon = 2 * std::int64_t{movieTimeScale};
  std::int64_t runEnd = endTime;
  for (std::size_t i = first; i < chunks.size(); ++i) {
    const SoundChunk& chunk = chunks[i];
    bool belongs = chunk.startTime <= horizon;
    if (belongs && i > first) {
      const SoundChunk& previous = chunks[i - 1];
      belongs = previous.fileOffset != kSilentSoundChunk &&
                std::uint64_t{chunk.fileOffset} == previous.fileOffset + shape.StoredBytes(previous.sampleCount);
    }
    if (!belongs) {
      runEnd = chunk.startTime;
      break;
    }
  }
  // The span is timed from the very first piece, silent or not. In the test's contiguous case the
  // piece at 1500 passes the 1200 horizon, so 1500 units at scale 600 round to 2500 ms and give
  // 2000.
  const std::int64_t span = runEnd - chunks.front().startTime;
  const std::int64_t spanMs = (span * 1000 + movieTimeScale / 2) / movieTimeScale;
  return spanMs > 1250 ? 2000 : 500;
}

}  // namespace movielib::core::moviefile
