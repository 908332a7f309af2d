// The MPEG medium's loaders: a file that is one system stream, and a
// movie-atom file's 'MPEG' track whose samples are system streams; and the
// mapping of the track's edits onto its segments.
#include <algorithm>
#include <cstring>
#include <limits>

#include "core/math/fixed_math.h"
#include "core/math/matrix.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/mpeg_track.h"
#include "core/moviefile/track_tables.h"
#include "media/track_corners.h"
#include "movie/movie_record.h"
#include "mpeg/mpeg_media.h"
#include "mpeg/mpeg_streams.h"
#include "platform/byte_fields.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;
namespace core = movielib::core;

// The scale of stream durations: CountFrames converts segment lengths to it before comparing them
// with a stream's duration.
constexpr std::int32_t kStreamScale = 600;
// Truncates, and gives 0 when the source scale is not positive. For example, 300 at scale 300
// becomes 600 at scale 600.
std::int64_t Rescale(std::int64_t value, std::int64_t from, std::int64_t to) {
  return from > 0 ? value * to / from : 0;
}

// Picture counts of the segments with a stream: their length in stream
// units times the stream's pictures over its duration.
void CountFrames(MpegMedia& medium, std::int32_t movieTimeScale) {
  // This is reset first because the loop adds to it.
  medium.frameTotal = 0;
  // The closing entry is skipped, since it has no next start to measure against.
  for (std::size_t i = 0; i + 1 < medium.segments.size(); ++i) {
    MpegSegment& s = medium.segments[i];
    if (s.stream == nullptr) continue;
    const std::int64_t length =
        Rescale(std::int64_t{medium.segments[i + 1].startTime} - s.startTime, movieTimeScale, kStreamScale);
    // The floor of 1 keeps the division defined for a zero or negative duration.
    const std::int64_t streamDuration = std::max(s.stream->duration, 1);
    // Rounded to the nearest picture: 1200 units of a stream lasting 1200 with 50 pictures gives
    // (60000 + 600) / 1200 = 50.
    const std::int64_t frames = (length * s.stream->pictures + streamDuration / 2) / streamDuration;
    // A negative length counts 0 pictures, and counts too large for 32 bits are capped.
    s.frameCount = static_cast<std::uint32_t>(std::clamp<std::int64_t>(frames, 0, 0xFFFFFFFF));
    medium.frameTotal += s.frameCount;
  }
}

}  // namespace

// Loads a file that is one system stream. On any error, out is left as it was, and the partly
// built medium and its stream block are destroyed.
std::int32_t MPEGMediaLoadFile(MovieRecord& movie, std::uint32_t dataHandlerRecord, std::int64_t offset,
                               std::int64_t size, std::int16_t volume, std::unique_ptr<MpegMedia>* out) {
  auto medium = std::make_unique<MpegMedia>();
  auto block = std::make_unique<StreamRecordBlock>();
  if (block->get() == nullptr) return mf::kNoMemory;
  CinMpegStreamRecord* stream = block->get();
  // The medium owns the block, while segments hold only the raw pointer to it.
  medium->streams.push_back(std::move(block));
  if (const std::int16_t error = ScanMPEGStream(dataHandlerRecord, offset, size, stream); error != 0) return error;
  medium->movie = &movie;
  medium->width = std::int32_t{stream->width} << 16;
  medium->height = std::int32_t{stream->height} << 16;
  medium->duration = stream->duration;
  medium->timeScale = kStreamScale;
  medium->frameTotal = stream->pictures;
  // The table is one stream from 0 and a closing entry at the stream's duration.
  medium->segments.push_back({0, stream->pictures, 0, 0, stream});
  medium->segments.push_back({stream->duration, 0, kSegmentFinal, 0, nullptr});
  medium->enabled = true;
  medium->active = false;
  medium->volume = medium->loadVolume = volume;
  core::SetIdentityMatrix(&medium->matrix);
  // This needs the size and the matrix set above.
  medium->corners = TrackCorners(medium->width, medium->height, medium->matrix);
  *out = std::move(medium);
  return 0;
}

// Builds the medium from an 'MPEG' track's atoms. Each located stream becomes a segment; the
// track's edits then move those segments onto the movie's time, and the pictures are counted last.
std::int32_t MPEGMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* out) {
  MovieRecord& movie = track.movie;
  mf::TrackTables tables;
  if (mf::FindTrackTables(track.trackAtoms, &tables) != 0) return mf::kBadMovieAtoms;
  // The track header is read up to offset 84: the matrix from 40, the size at 76 and 80, and the
  // volume at 36.
  if (!tables.hasMdhd || !tables.hasStco || !tables.hasStsc || !tables.hasStsz || !tables.hasStts ||
      !tables.hasTkhd || tables.tkhd.size() < 84)
    return mf::kBadStreamBounds;
  mf::MediaHeader header;
  // A positive time scale is required because MapMpegEdits is given it as the media scale.
  if (!mf::ReadMediaHeader(tables.mdhd, &header) || header.timeScale <= 0) return mf::kBadStreamBounds;
  std::vector<mf::MpegStreamPlace> places;
  if (const std::int16_t error = mf::PlaceMpegStreams(tables, &places); error != 0) return error;

  auto medium = std::make_unique<MpegMedia>();
  medium->movie = &movie;
  medium->enabled = true;
  medium->active = false;
  medium->timeScale = header.timeScale;
  medium->duration = header.duration;
  medium->language = header.language;
  const std::uint8_t* tkhd = tables.tkhd.data();
  std::int32_t matrix[9];
  for (int i = 0; i < 9; ++i) matrix[i] = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 40 + 4 * i));
  std::memcpy(&medium->matrix, matrix, sizeof medium->matrix);
  medium->width = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 76));
  medium->height = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 80));
  // The track's volume, 8.8 with 1.0 full, in the library's -256..256.
  medium->volume = medium->loadVolume = static_cast<std::int16_t>(platform::LoadBigEndianU16(tkhd + 36));

  for (const mf::MpegStreamPlace& place : places) {
    auto block = std::make_unique<StreamRecordBlock>();
    if (block->get() == nullptr) return mf::kNoMemory;
    CinMpegStreamRecord* stream = block->get();
    medium->streams.push_back(std::move(block));
    if (const std::int16_t scanError = ScanMPEGStream(movie.dataHandlerRecord, place.offset, place.size, stream);
        scanError != 0)
      return scanError;
    // Starts are in media units until the edits are mapped. Values past INT32_MAX are clamped.
    medium->segments.push_back({static_cast<std::int32_t>(std::min<std::int64_t>(place.start, INT32_MAX)), 0, 0, 0,
                                stream});
  }
  // The closing entry starts at the media duration.
  medium->segments.push_back({medium->duration, 0, kSegmentFinal, 0, nullptr});

  std::vector<mf::MpegTimeEdit> edits;
  std::vector<mf::Edit> listed;
  // The edit list is used only when it is present, readable and non-empty. Otherwise one edit
  // covers the whole movie from media time 0 at rate 1.0.
  if (tables.hasElst && mf::ReadEditList(tables.elst, &listed) && !listed.empty()) {
    for (const mf::Edit& e : listed) edits.push_back({e.duration, e.mediaTime, e.rate});
  } else {
    edits.push_back({movie.duration, 0, 0x10000});
  }
  if (const std::int16_t mapError =
          mf::MapMpegEdits(medium->segments, edits, header.timeScale, movie.timeScale, movie.duration);
      mapError != 0)
    return mapError;
  // After mapping, the closing entry sits at the movie's end and counts one frame.
  medium->segments.back().startTime = movie.duration;
  medium->segments.back().frameCount = 1;
  // Counting runs after mapping, so the segment lengths are in the movie's scale.
  CountFrames(*medium, movie.timeScale);
  medium->corners = TrackCorners(medium->width, medium->height, medium->matrix);
  *out = std::move(medium);
  return 0;
}

}  // namespace cincore
