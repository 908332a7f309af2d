// The sound stream of an AVI file as the list of pieces its medium plays:
// each chunk the index lists for the stream is cut into pieces of at most
// 4096 file bytes (so every piece fits one output buffer), each with the
// movie time it starts at.
#pragma once

#include <cstdint>
#include <vector>

#include "core/moviefile/avi_reader.h"
#include "core/moviefile/sound_chunk.h"

namespace movielib::core::moviefile {

inline constexpr std::uint32_t kAviSoundPieceBytes = 4096;

struct AviSoundChunks {
  std::vector<SoundChunk> chunks;  // in time order
  std::int32_t endTime = 0;        // movie time after the last piece
};

// The pieces in kAviTimeScale units. A piece whose bytes do not all lie in
// the file plays as silence of its length, so the sound after it keeps its
// place against the video. 0; -2010 without a sound stream; -108 when the
// index makes more pieces than a sample table may hold (nothing is
// allocated for them).
std::int16_t BuildAviSoundChunks(const AviContents& contents, AviSoundChunks* list);

// The sound stream's duration in kAviTimeScale units: the end time of its
// pieces, held to what a movie time can say; 0 without a sound stream.
std::int32_t AviSoundDuration(const AviContents& contents);

}  // namespace movielib::core::moviefile
