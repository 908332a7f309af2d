#include "picture/picture_at_time.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <memory>

#include "core/math/rect_math.h"
#include "memory_exports.h"
#include "movie/movie_record.h"
#include "movie/movie_routines.h"
#include "movie/playback_functions.h"
#include "movie/validation.h"
#include "picture/picture_objects.h"
#include "platform/byte_fields.h"

namespace cincore {
namespace {

namespace imaging = movielib::imaging;
namespace desc = imaging::description;

constexpr std::int16_t kMadeOfFrames = 0x100;

// A block of the core's memory freed on every way out.
struct CoreBlock {
  std::uint8_t* p;
  ~CoreBlock() {
    if (p != nullptr) FreeMemory(p);
  }
};

imaging::PictureRect ToPictureRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The video frame at the time as an uncompressed part, or none (no video
// medium, or its frame cannot be had).
std::optional<imaging::PicturePart> VideoPart(CinMovie number, MovieRecord& movie, std::int32_t time) {
  CoreBlock stored{GetVideoDescriptionAtTime(number, time)};
  if (stored.p == nullptr) return std::nullopt;
  const std::int32_t frameSize = GetVideoFrameSizeAtTime(number, time);
  const std::int32_t decodedDepth = GetVideoFrameDepthAtTime(number, time);
  if (frameSize <= 0 || decodedDepth <= 0) return std::nullopt;
  const std::uint32_t storedSize = platform::LoadBigEndianU32(stored.p);
  if (storedSize < desc::kBasicBytes) return std::nullopt;

  imaging::PicturePart part;
  part.description.assign(stored.p, stored.p + storedSize);
  std::uint8_t* d = part.description.data();
  std::memcpy(d + desc::kCodecType, "raw ", 4);
  platform::StoreBigEndianU16(d + desc::kDepth, static_cast<std::uint16_t>(decodedDepth));
  const int width = platform::LoadBigEndianU16(d + desc::kWidth);
  const int height = platform::LoadBigEndianU16(d + desc::kHeight);
  const int bits = decodedDepth > 32 ? decodedDepth - 32 : decodedDepth;
  const std::size_t rowBytes =
      bits == 24 ? 3 * std::size_t(width) : (std::size_t(width) * bits + 31) / 32 * 4;
  const std::size_t dataSize = rowBytes * std::size_t(height);
  platform::StoreBigEndianU32(d + desc::kDataSize, static_cast<std::uint32_t>(dataSize));
  d[desc::kName] = 0;

  part.data.assign(std::max<std::size_t>(static_cast<std::size_t>(frameSize), dataSize), 0);
  if (DecodeVideoFrameAtTime(number, time, part.data.data()) != 0) return std::nullopt;
  part.data.resize(dataSize);

  imaging::PictureHeader& h = part.header;
  h.dataEnd = static_cast<std::int32_t>(dataSize);
  h.rowBytes = static_cast<std::uint16_t>(rowBytes);
  RECT dest{0, 0, width, height};
  movielib::core::TransformRect(&dest, &movie.matrix);
  if (movie.video != nullptr) movielib::core::TransformRect(&dest, &movie.video->matrix);
  const RECT frame = GetTracksRect(movie);
  dest = RECT{dest.left - frame.left, dest.top - frame.top, dest.right - frame.left, dest.bottom - frame.top};
  h.destRect = h.bounds = ToPictureRect(dest);
  h.frame = {0, 0, frame.right - frame.left, frame.bottom - frame.top};
  h.headerVersion = kMadeOfFrames;
  return part;
}

CinPicture PictureOf(CinMovie movie, std::int32_t time, CinTrack track) {
  return MakePictureAtTime(movie, time, track);
}

}  // namespace

CinPicture MakePictureAtTime(CinMovie number, std::int32_t time, CinTrack track) {
  MediaKind kind = MediaKind::kVideo;
  if (track != 0) {
    const ValidTrack valid = ValidateTrackRef(track);
    if (!valid) return 0;
    kind = valid.kind;
    if (kind != MediaKind::kVideo && kind != MediaKind::kText && kind != MediaKind::kMpeg) {
      RecordCallerError(kCoreErrBadTrack);
      return 0;
    }
  }
  MovieRecord* movie = ValidateMovie(number);
  if (movie == nullptr) {
    RecordCallerError(kCoreErrBadMovie);
    return 0;
  }
  if (time < 0 || time > movie->duration) {
    RecordMovieError(*movie, kCoreErrTimeOutside);
    return 0;
  }
  auto object = std::make_unique<PictureObject>();
  object->expanded = true;
  if (kind == MediaKind::kVideo) {
    if (std::optional<imaging::PicturePart> video = VideoPart(number, *movie, time)) {
      object->parts.push_back(std::move(*video));
    }
  }
  if (object->parts.empty()) return 0;
  object->first = object->parts.front();
  object->picture = object->first.header;
  return NewPictureBlock(std::move(object));
}

std::int32_t GetMoviePictureAtTimeRoutine(void* args) {
  const auto* a = static_cast<const CinMoviePictureArgs*>(args);
  return a != nullptr ? static_cast<std::int32_t>(PictureOf(a->movie, a->time, 0)) : 0;
}

std::int32_t GetMoviePosterPictureRoutine(void* args) {
  const auto* a = static_cast<const CinMoviePosterArgs*>(args);
  if (a == nullptr) return 0;
  const MovieRecord* movie = ValidateMovie(a->movie);
  if (movie == nullptr) {
    RecordCallerError(kCoreErrBadMovie);
    return 0;
  }
  return static_cast<std::int32_t>(PictureOf(a->movie, movie->posterTime, 0));
}

std::int32_t GetTrackPictureAtTimeRoutine(void* args) {
  const auto* a = static_cast<const CinTrackPictureArgs*>(args);
  if (a == nullptr) return 0;
  const ValidTrack track = ValidateTrackRef(a->track);
  if (!track) return 0;
  return static_cast<std::int32_t>(PictureOf(track.movie->self, a->time, a->track));
}

}  // namespace cincore
