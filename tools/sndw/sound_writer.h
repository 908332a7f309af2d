// Writes sound (tWAV) and music resources in the engine's chunked container:
// raw PCM, IMA ADPCM in the engine's nibble order with recorded decoder
// states, or an already-encoded MPEG audio payload; cue points and loops;
// and MIDI containers with program and drum key maps.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sndw {

struct Chunk {
  std::string fourcc;  // exactly four characters
  std::vector<std::uint8_t> payload;
};

struct Cue {
  std::uint32_t position = 0;  // sample frame
  std::string name;            // at most 255 bytes
};

struct Loop {
  std::uint16_t count = 0;  // 0 none, 0xFFFF endless, else extra passes
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// Everything a WAVE container holds. Chunks are written in this order:
// `Cue#` (when there are cues), the extra chunks, then `Data`.
struct WaveParts {
  std::uint16_t rate = 22050;
  std::uint32_t frames = 0;
  std::uint8_t bits = 16;     // of the decoded output
  std::uint8_t channels = 1;  // of the decoded output
  std::uint16_t encoding = 0;
  Loop loop;
  std::vector<Cue> cues;
  std::vector<Chunk> chunks;
  std::vector<std::uint8_t> encoded;
};

// Raw PCM from interleaved samples: 8-bit unsigned as given, 16-bit stored
// big-endian.
WaveParts Pcm8Sound(std::uint16_t rate, std::uint8_t channels, std::span<const std::uint8_t> samples);
WaveParts Pcm16Sound(std::uint16_t rate, std::uint8_t channels, std::span<const std::int16_t> samples);
// IMA ADPCM from interleaved 16-bit samples, with an `ADPC` chunk holding the
// decoder state every recordEvery frames (0: no chunk; at most the first
// 65,535 records are kept).
WaveParts AdpcmSound(std::uint16_t rate, std::uint8_t channels, std::span<const std::int16_t> samples,
                     std::uint32_t recordEvery);
// An MPEG audio payload made elsewhere; decoded output is 16-bit.
WaveParts MpegSound(std::uint16_t rate, std::uint8_t channels, std::uint32_t frames, std::vector<std::uint8_t> payload);

// The whole resource, or nothing when the parts cannot be written (a fourcc
// not four characters, a cue name over 255 bytes, more than 65,535 cues).
std::optional<std::vector<std::uint8_t>> WriteWave(const WaveParts& parts);

struct MidiMapEntry {
  std::uint16_t number = 0;
  std::uint16_t channelMask = 0;
};

struct MidiParts {
  std::uint16_t format = 1;
  std::uint16_t division = 96;
  std::optional<std::uint16_t> trackCount;  // default: the number of tracks
  std::optional<std::vector<MidiMapEntry>> programMap;  // `Prg#`
  std::optional<std::vector<MidiMapEntry>> keyMap;      // `Key#`
  std::vector<std::vector<std::uint8_t>> tracks;        // `MTrk` payloads
  std::vector<Chunk> chunks;                            // others, after the maps
};

// `MThd`, the maps, the extra chunks, then the tracks, each padded to even
// length; nothing when a fourcc is not four characters.
std::optional<std::vector<std::uint8_t>> WriteMidi(const MidiParts& parts);

}  // namespace sndw
