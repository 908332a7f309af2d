// A movie-atom file's sound track as its medium plays it: the sound's shape
// and rate from its first sample description, and the list of pieces that
// says, for every stretch of the track's edits, which bytes of the file
// sound there (or that it is silent). No piece holds more than 7936
// decoded bytes, so each fits one output buffer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/moviefile/sound_chunk.h"

namespace movielib::core::moviefile {

inline constexpr std::uint32_t kMaxSoundPieceBytes = 7936;

// The first sample description, fields in native order; vendor keeps its
// four bytes as stored.
struct SoundDescriptionFields {
  std::uint32_t size = 0;
  std::uint32_t format = 0;
  std::uint32_t reserved0 = 0;
  std::uint16_t reserved1 = 0;
  std::uint16_t dataReferenceIndex = 0;
  std::uint16_t version = 0;
  std::uint16_t revision = 0;
  std::uint32_t vendor = 0;
  std::uint16_t channels = 0;
  std::uint16_t sampleBits = 0;
  std::uint16_t compressionId = 0;
  std::uint16_t packetSize = 0;
  std::uint32_t sampleRate = 0;  // 16.16
  // Version 1 only (0 otherwise): the frames one packet holds and the
  // bytes one packet of all channels takes. Their 'stsc' counts packets.
  std::uint32_t samplesPerPacket = 0;
  std::uint32_t bytesPerPacket = 0;
  std::uint32_t bytesPerFrame = 0;
};

struct SoundTrack {
  SoundDescriptionFields description;  // format 0 reads as 'raw '
  std::uint16_t language = 0;          // of 'mdhd'
  std::int32_t duration = 0;           // of 'tkhd', movie time: when the sound ends
  std::vector<SoundChunk> chunks;

  SoundShape Shape() const {
    return {description.format, description.channels, description.sampleBits, description.samplesPerPacket,
            description.bytesPerFrame};
  }
  // The integer part of the sample rate, also the medium's time scale.
  std::int32_t SampleRate() const { return static_cast<std::int32_t>(description.sampleRate >> 16); }
};

// Reads the track's copied atoms (sizes native). 0; -2048 when they cannot
// be walked, a table claims more than its atom holds, or the sound is not
// one the library plays ('raw ', 'twos' or 'ima4', 1 or 2 channels of 8 or
// 16 bits, 16 for 'ima4', at a rate of at least 1 Hz); -2010 when 'tkhd',
// 'mdhd', 'stsd', 'stsc', 'stsz' or 'stco' is missing; -108 when the edits
// make more pieces than a table may hold.
std::int16_t ReadSoundTrack(std::span<std::uint8_t> trackAtoms, std::int32_t movieTimeScale, SoundTrack* track);

// One chunk of the file as 'stco' and 'stsc' give it: its first sample in
// media order, where it lies and how many samples it holds.
struct SoundFileChunk {
  std::uint64_t firstSample = 0;
  std::uint32_t offset = 0;
  std::uint32_t samples = 0;
};

// An edit in movie time: where it starts, how long it lasts, the media
// sample it starts at (-1: silence) and its 16.16 rate.
struct SoundEdit {
  std::int64_t startTime = 0;
  std::int32_t duration = 0;
  std::int32_t mediaTime = 0;
  std::int32_t rate = 0x10000;
};

// Cuts the edits into pieces. 0, or -108 past kMaxSampleEntries pieces.
std::int16_t BuildSoundChunkList(std::span<const SoundEdit> edits, std::span<const SoundFileChunk> fileChunks,
                                 const SoundShape& shape, std::int32_t sampleRate, std::int32_t movieTimeScale,
                                 std::vector<SoundChunk>* chunks);

}  // namespace movielib::core::moviefile
