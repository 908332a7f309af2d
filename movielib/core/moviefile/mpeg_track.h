// An 'MPEG' track of a movie-atom file: where each of its samples (each a
// whole MPEG-1 system stream) lies and when it starts, and the mapping of
// the track's edits onto its segments. Pure functions over the track's
// tables and a segment table, so they are tested and fuzzed apart from the
// decoders.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/fixed_math.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/track_tables.h"

namespace movielib::core::moviefile {

struct MpegStreamPlace {
  std::uint32_t offset = 0;  // in the file
  std::uint32_t size = 0;
  std::int64_t start = 0;    // media time
};

// No track holds more streams than this: each is scanned when it loads.
inline constexpr std::uint32_t kMaxMpegStreams = 4096;

// Each sample's place from 'stsz', 'stsc' and 'stco' (a chunk's samples lie
// back to back), its start from 'stts': 0, or -2010 when a table does not
// hold what it promises or 'stts' times fewer samples than there are.
std::int16_t PlaceMpegStreams(const TrackTables& tables, std::vector<MpegStreamPlace>* places);

inline constexpr std::uint16_t kMpegSegmentEmpty = 0x1;  // shows nothing
inline constexpr std::uint16_t kMpegSegmentFinal = 0x2;  // its start is the medium's end

struct MpegTimeEdit {
  std::int32_t duration = 0;   // movie time units
  std::int32_t mediaTime = 0;  // -1: an empty edit
  std::int32_t rate = 0x10000;
};

// Maps a table of segments (in media time, the final entry last) through
// the edits onto movie time. A segment type has startTime, flags,
// streamOffset (1/600 s) and stream (null for none). 0, or -108 when the
// new table cannot be had.
template <typename Segment>
std::int16_t MapMpegEdits(std::vector<Segment>& segments, const std::vector<MpegTimeEdit>& edits,
                          std::int32_t mediaTimeScale, std::int32_t movieTimeScale, std::int32_t movieDuration);

}  // namespace movielib::core::moviefile

#include "core/moviefile/mpeg_edit_mapping.inc"
