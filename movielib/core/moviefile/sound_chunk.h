// One piece of a sound medium's time line: which bytes of the file play
// from which movie time (or that the piece is silent), and the shapes of
// sound the two loaders share.
#pragma once

#include <cstdint>
#include <span>

namespace movielib::core::moviefile {

struct SoundChunk {
  std::int32_t startTime = 0;     // movie time at which the piece starts playing
  std::uint32_t fileOffset = 0;   // first byte in the file; kSilentSoundChunk: silence
  std::uint32_t sampleCount = 0;  // sample frames, at the medium's sample rate
  std::int32_t rate = 0x10000;    // 16.16 playback rate of the piece's edit
};
static_assert(sizeof(SoundChunk) == 16);

inline constexpr std::uint32_t kSilentSoundChunk = 0xFFFFFFFF;

// What a sound's samples look like in the file.
struct SoundShape {
  std::uint32_t format = 0;  // 'raw ', 'twos', 'ima4' or 'avi '
  std::uint16_t channels = 1;
  std::uint16_t sampleBits = 8;
  // A version-1 description's packets (0 when it has none): the frames one
  // holds and the bytes it takes with all its channels.
  std::uint32_t samplesPerPacket = 0;
  std::uint32_t bytesPerFrame = 0;

  // log2 of the bytes of one decoded frame: 0, 1 or 2.
  std::uint32_t FrameShift() const { return static_cast<std::uint32_t>(sampleBits / 8 * channels / 2); }
  // The bytes `samples` frames take in the file: whole 34-byte packets per
  // channel for 'ima4'.
  std::uint64_t StoredBytes(std::uint64_t samples) const;
  // The bytes they take once decoded.
  std::uint64_t DecodedBytes(std::uint64_t samples) const { return samples << FrameShift(); }
};

// How far ahead of the clock a sound is queued, in milliseconds: 2000 when
// its first contiguous run of pieces in the file spans more than 1250 ms
// from the start (pieces starting within two seconds of the movie's start
// count), 500 when it is interleaved in shorter runs, and 1998 when it has
// no stored piece at all.
std::int32_t ChooseSoundBufferAhead(std::span<const SoundChunk> chunks, std::int32_t endTime,
                                    std::int32_t movieTimeScale, const SoundShape& shape);

}  // namespace movielib::core::moviefile
