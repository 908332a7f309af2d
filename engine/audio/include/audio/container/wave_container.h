// Reads the headers of a sound (a WAVE container): cue points, the chunks
// kept for the decoder, and the `Data` header in front of the encoded
// samples. The samples themselves stay in the source for the decoder.
//
// Chunks follow the 12-byte container header one after another, unpadded,
// and are read up to `Data`; anything after `Data` is never looked at. Every
// chunk must lie inside the container, and the container inside the source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/container/sound_chunk.h"
#include "audio/container/sound_errors.h"
#include "audio/container/sound_source.h"

namespace vorlak::audio::container {

inline constexpr std::uint16_t kEncodingPcm = 0;
inline constexpr std::uint16_t kEncodingImaAdpcm = 1;
inline constexpr std::uint16_t kEncodingMpegAudio = 2;
inline constexpr std::uint16_t kLoopEndless = 0xFFFF;

// The `Data` payload starts with this header; the encoded samples follow.
inline constexpr std::uint32_t kDataHeaderSize = 20;

struct WaveDataHeader {
  std::uint16_t rate = 0;          // frames per second, never 0
  std::uint32_t frames = 0;        // length in sample frames
  std::uint8_t bits = 0;           // of the decoded output: 8 or 16
  std::uint8_t channels = 0;       // of the decoded output: 1 or 2
  std::uint16_t encoding = 0;      // decoder type
  std::uint16_t loopCount = 0;     // 0 none, kLoopEndless, else extra passes
  std::uint32_t loopStart = 0;     // frames; 0 when loopCount is 0
  std::uint32_t loopEnd = 0;
};

struct WaveCue {
  std::uint32_t position = 0;  // sample frame
  std::string name;            // up to 255 bytes, no terminating zero in the data
};

struct WaveContainer {
  WaveDataHeader header;
  std::vector<WaveCue> cues;   // of the last non-empty `Cue#` before `Data`
  SoundChunkList chunks;       // every other chunk before `Data`, for the decoder
  std::uint32_t dataOffset = 0;     // where the encoded samples start in the source
  std::uint32_t encodedLength = 0;  // bytes of encoded samples: the whole rest of the `Data` payload
};

// 0; kSoundErrNotContainer for a source that is not a WAVE container or
// whose chunks, cue points or `Data` header do not fit (including a missing
// `Data`); kSoundErrUnsupported for a rate of 0, channels other than 1 or 2
// or bits other than 8 or 16; or the source's read error.
AudioErr ReadWaveContainer(SoundSource& source, WaveContainer& out);

// One cue entry takes (name length + 6) rounded down to even bytes: a u32
// position, a u8 length, the name, and a pad byte when that sum is odd.
constexpr std::uint32_t CueEntrySize(std::uint32_t nameLength) { return (nameLength + 6) & ~1u; }

}  // namespace vorlak::audio::container
