/*
 * Builds an expanded picture object of a movie at a movie time from the frames its video, text and
 * MPEG media show then. Each medium's builder fetches that medium's stored description and frame
 * data and rewrites the description as an uncompressed "raw " image. It then fills a part header
 * that places the frame through the movie's and the track's matrices, relative to the movie's
 * tracks rectangle. MakePictureAtTime validates the track, the movie and the time, and gathers the
 * parts in the order video, text, MPEG. It then copies the movie's colour table and hands the
 * object to a new picture block. The three selector routines unpack their records and call it.
 */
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
#include "default_colour_tables.h"
#include "text/text_media.h"
#include "picture/picture_objects.h"
#include "platform/byte_fields.h"

namespace cincore {
namespace {

namespace imaging = movielib::imaging;
namespace desc = imaging::description;

// Every part built here carries this value as its header version.
constexpr std::int16_t kMadeOfFrames = 0x100;

// A block of the core's memory freed on every way out.
struct CoreBlock {
  // Null when the core gave no block; the destructor then frees nothing.
  std::uint8_t* p;
  ~CoreBlock() {
    if (p != nullptr) FreeMemory(p);
  }
};

// Copies the edges in the same left, top, right, bottom order.
imaging::PictureRect ToPictureRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The video frame at the time as an uncompressed part, or none (no video
// medium, or its frame cannot be had).
std::optional<imaging::PicturePart> VideoPart(CinMovie number, MovieRecord& movie, std::int32_t time) {
  // The stored description comes from the core, and holding it in a CoreBlock frees it on each of
  // the early returns below.
  CoreBlock stored{GetVideoDescriptionAtTime(number, time)};
  if (stored.p == nullptr) return std::nullopt;
  const std::int32_t frameSize = GetVideoFrameSizeAtTime(number, time);
  const std::int32_t decodedDepth = GetVideoFrameDepthAtTime(number, time);
  if (frameSize <= 0 || decodedDepth <= 0) return std::nullopt;
  // The description's first four bytes hold its own big-endian length. Anything shorter than the
  // basic fields cannot be rewritten in place, so no part is made.
  const std::uint32_t storedSize = platform::LoadBigEndianU32(stored.p);
  if (storedSize < desc::kBasicBytes) return std::nullopt;

  imaging::PicturePart part;
  // Works on a copy so the movie's stored description is left as it is.
  part.description.assign(stored.p, stored.p + storedSize);
  std::uint8_t* d = part.description.data();
  // The copy is relabelled as raw data at the depth the decoder delivers, not the depth the frame
  // was stored at.
  std::memcpy(d + desc::kCodecType, "raw ", 4);
  platform::StoreBigEndianU16(d + desc::kDepth, static_cast<std::uint16_t>(decodedDepth));
  const int width = platform::LoadBigEndianU16(d + desc::kWidth);
  const int height = platform::LoadBigEndianU16(d + desc::kHeight);
  // Depths above 32 are reduced by 32 to get the bits per pixel, so 40 gives 8.
  const int bits = decodedDepth > 32 ? decodedDepth - 32 : decodedDepth;
  // 24-bit rows are three bytes a pixel with no padding, and other depths round each row up to a
  // multiple of four bytes. For width 13, 24 bits gives 39, 8 bits gives (104 + 31) / 32 * 4 = 16,
  // and 4 bits gives 8.
  const std::size_t rowBytes =
      bits == 24 ? 3 * std::size_t(width) : (std::size_t(width) * bits + 31) / 32 * 4;
  const std::size_t dataSize = rowBytes * std::size_t(height);
  platform::StoreBigEndianU32(d + desc::kDataSize, static_cast<std::uint32_t>(dataSize));
  d[desc::kName] = 0;

  // Sized to the larger of the decoder's frame size and the computed image, so the decoder has
  // room for its whole frame. Any bytes it does not write stay zero.
  part.data.assign(std::max<std::size_t>(static_cast<std::size_t>(frameSize), dataSize), 0);
  // A nonzero return from the decoder means no frame and so no part.
  if (DecodeVideoFrameAtTime(number, time, part.data.data()) != 0) return std::nullopt;
  // Then trimmed to exactly the rows the description and header describe.
  part.data.resize(dataSize);

  imaging::PictureHeader& h = part.header;
  h.dataEnd = static_cast<std::int32_t>(dataSize);
  h.rowBytes = static_cast<std::uint16_t>(rowBytes);
  // The frame's own rectangle goes through the movie's matrix, then through the video track's
  // matrix when the movie has one, the same order ThroughMatrices uses.
  RECT dest{0, 0, width, height};
  movielib::core::TransformRect(&dest, &movie.matrix);
  if (movie.video != nullptr) movielib::core::TransformRect(&dest, &movie.video->matrix);
  const RECT frame = GetTracksRect(movie);
  // Shifted so the tracks rectangle's top-left corner is the origin. A tracks rectangle starting
  // at (10, 20) turns a destination of {10, 20, 330, 260} into {0, 0, 320, 240}.
  dest = RECT{dest.left - frame.left, dest.top - frame.top, dest.right - frame.left, dest.bottom - frame.top};
  h.destRect = h.bounds = ToPictureRect(dest);
  // The header's frame is the tracks rectangle's size, placed at the origin.
  h.frame = {0, 0, frame.right - frame.left, frame.bottom - frame.top};
  h.headerVersion = kMadeOfFrames;
  return part;
}

// Moves r by the negated top-left corner of by; the size of by plays no part.
RECT Moved(const RECT& r, const RECT& by) {
  return RECT{r.left - by.left, r.top - by.top, r.right - by.left, r.bottom - by.top};
}

// A rectangle through the movie's matrix, then the medium's track's.
RECT ThroughMatrices(RECT r, const MovieRecord& movie, const VisualMedia* medium) {
  movielib::core::TransformRect(&r, &movie.matrix);
  if (medium != nullptr) movielib::core::TransformRect(&r, &medium->matrix);
  return r;
}

// The text sample's picture at the time as a 24-bit part over its text
// box, which is filled with the box colour; or none.
std::optional<imaging::PicturePart> TextPart(CinMovie number, MovieRecord& movie, std::int32_t time) {
  // The text sample's stored description, freed on every return.
  CoreBlock stored{GetTextDescriptionAtTime(number, time)};
  if (stored.p == nullptr) return std::nullopt;
  const std::int32_t frameSize = GetTextFrameSizeAtTime(number, time);
  TextDescriptionRecord box;
  // A zero from GetTextBoxAtTime means no box, and so no part.
  if (frameSize <= 0 || GetTextBoxAtTime(number, time, &box) == 0) return std::nullopt;
  const std::uint32_t storedSize = platform::LoadBigEndianU32(stored.p);
  if (storedSize < desc::kBasicBytes) return std::nullopt;

  imaging::PicturePart part;
  part.description.assign(stored.p, stored.p + storedSize);
  std::uint8_t* d = part.description.data();
  std::memcpy(d + desc::kCodecType, "raw ", 4);
  // Text frames are always described at 24 bits, whatever depth the stored description names, so
  // rows are three bytes a pixel, unpadded.
  platform::StoreBigEndianU16(d + desc::kDepth, 24);
  const int width = platform::LoadBigEndianU16(d + desc::kWidth);
  const int height = platform::LoadBigEndianU16(d + desc::kHeight);
  const std::size_t rowBytes = 3 * std::size_t(width);
  const std::size_t dataSize = rowBytes * std::size_t(height);
  platform::StoreBigEndianU32(d + desc::kDataSize, static_cast<std::uint32_t>(dataSize));
  d[desc::kName] = 0;
  // The track's box size, as the medium writes it into the copy.
  const auto boxWidth = static_cast<std::int32_t>(platform::LoadField(d + 8, 4, platform::ByteOrder::kLittle));
  const auto boxHeight = static_cast<std::int32_t>(platform::LoadField(d + 12, 4, platform::ByteOrder::kLittle));

  part.data.assign(std::max<std::size_t>(static_cast<std::size_t>(frameSize), dataSize), 0);
  // Rendering counts as done only when it returns exactly 1.
  if (RenderTextFrameAtTime(number, time, part.data.data(), part.data.size()) != 1) return std::nullopt;
  part.data.resize(dataSize);

  imaging::PictureHeader& h = part.header;
  h.dataEnd = static_cast<std::int32_t>(dataSize);
  h.rowBytes = static_cast<std::uint16_t>(rowBytes);
  // Packs the box colour as 0x00BBGGRR, so red 0x80, green 0xC0 and blue 0xFF give 0xFFC080.
  h.fillColor = std::uint32_t{box.red} | std::uint32_t{box.green} << 8 | std::uint32_t{box.blue} << 16;
  const RECT frame = GetTracksRect(movie);
  // The fill covers the track's box size, taken through the movie's matrix and the visible text
  // medium's matrix, relative to the tracks rectangle.
  const RECT fill = Moved(ThroughMatrices(RECT{0, 0, boxWidth, boxHeight}, movie,
                                          GetVisibleMedia(movie, MediaKind::kText)), frame);
  h.fillRect = ToPictureRect(fill);
  h.frame = {0, 0, frame.right - frame.left, frame.bottom - frame.top};
  // The rendered text lands at the box's own rectangle shifted by the fill's top-left corner, so
  // its placement follows the transformed box.
  h.destRect = h.bounds = {box.left + fill.left, box.top + fill.top, box.right + fill.left, box.bottom + fill.top};
  h.headerVersion = kMadeOfFrames;
  return part;
}

// The MPEG picture shown at the time as a 24-bit part; or none. Its rows
// are the frame's: three bytes a pixel, unpadded.
std::optional<imaging::PicturePart> MpegPart(CinMovie number, MovieRecord& movie, std::int32_t time) {
  // Filled by GetMPEGDescriptions; its version, vendor, quality and resolution fields are copied
  // into the new description below.
  CinImageDescription mpeg{};
  std::uint8_t sound[36] = {};
  if (GetMPEGDescriptions(number, reinterpret_cast<std::uint8_t*>(&mpeg), sound) != 0) return std::nullopt;
  const std::int32_t frameSize = GetMPEGFrameSizeAtTime(number, time);
  if (frameSize <= 0) return std::nullopt;
  imaging::PicturePart part;
  // The buffer is the frame size the stream reports; the rectangle the frame shows comes back
  // along with the pixels.
  part.data.assign(static_cast<std::size_t>(frameSize), 0);
  RECT shown{};
  if (GetMPEGFrameAtTime(number, time, part.data.data(), &shown) != 1) return std::nullopt;
  const int width = shown.right - shown.left;
  const int height = shown.bottom - shown.top;
  const std::size_t rowBytes = 3 * std::size_t(width);
  const std::size_t dataSize = rowBytes * std::size_t(height);
  // The shown rectangle decides the image size. A rectangle that is empty, or that needs more than
  // the frame data holds, gives no part; for example, 320 by 240 needs 230400 bytes.
  if (width <= 0 || height <= 0 || dataSize > part.data.size()) return std::nullopt;
  part.data.resize(dataSize);

  // Unlike the video and text parts, this description is built from zeros at the raw size instead
  // of being copied.
  part.description.assign(desc::kRawBytes, 0);
  std::uint8_t* d = part.description.data();
  platform::StoreBigEndianU32(d + desc::kSize, static_cast<std::uint32_t>(desc::kRawBytes));
  std::memcpy(d + desc::kCodecType, "raw ", 4);
  platform::StoreBigEndianU16(d + desc::kVersion, static_cast<std::uint16_t>(mpeg.version));
  platform::StoreBigEndianU16(d + 18, static_cast<std::uint16_t>(mpeg.revision));
  // The vendor is byte-reversed before its big-endian store, so on a little-endian host its four
  // bytes land in the order they had in memory.
  platform::StoreBigEndianU32(d + 20, platform::ReverseBytes32(mpeg.vendor));
  platform::StoreBigEndianU32(d + 24, mpeg.temporalQuality);
  platform::StoreBigEndianU32(d + 28, mpeg.spatialQuality);
  platform::StoreBigEndianU16(d + desc::kWidth, static_cast<std::uint16_t>(width));
  platform::StoreBigEndianU16(d + desc::kHeight, static_cast<std::uint16_t>(height));
  platform::StoreBigEndianU32(d + desc::kHRes, static_cast<std::uint32_t>(mpeg.hRes));
  platform::StoreBigEndianU32(d + desc::kVRes, static_cast<std::uint32_t>(mpeg.vRes));
  platform::StoreBigEndianU32(d + desc::kDataSize, static_cast<std::uint32_t>(dataSize));
  platform::StoreBigEndianU16(d + desc::kDepth, 24);

  imaging::PictureHeader& h = part.header;
  h.dataEnd = static_cast<std::int32_t>(dataSize);
  h.rowBytes = static_cast<std::uint16_t>(rowBytes);
  const RECT frame = GetTracksRect(movie);
  // Placement uses the description's width and height, not the shown rectangle's, taken through
  // the movie's matrix and the visible MPEG medium's matrix.
  const RECT dest = Moved(ThroughMatrices(RECT{0, 0, mpeg.width, mpeg.height}, movie,
                                          GetVisibleMedia(movie, MediaKind::kMpeg)), frame);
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
  // Track 0 means the whole movie and tries all three media. A given track is validated first and
  // limits the picture to its own kind.
  if (track != 0) {
    const ValidTrack valid = ValidateTrackRef(track);
    // When ValidateTrackRef fails, this returns 0 without recording a further error.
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
  // Both ends count: time 0 and the duration itself are accepted, while -1 and duration + 1 are
  // not.
  if (time < 0 || time > movie->duration) {
    RecordMovieError(*movie, kCoreErrTimeOutside);
    return 0;
  }
  auto object = std::make_unique<PictureObject>();
  object->expanded = true;
  const bool wholeMovie = track == 0;
  // Parts are tried in the fixed order video, text, MPEG, and a medium that yields nothing is
  // skipped. A movie with text and video therefore has its video part first.
  if (wholeMovie || kind == MediaKind::kVideo) {
    if (std::optional<imaging::PicturePart> video = VideoPart(number, *movie, time)) {
      object->parts.push_back(std::move(*video));
    }
  }
  if (wholeMovie || kind == MediaKind::kText) {
    if (std::optional<imaging::PicturePart> text = TextPart(number, *movie, time)) {
      object->parts.push_back(std::move(*text));
    }
  }
  if (wholeMovie || kind == MediaKind::kMpeg) {
    if (std::optional<imaging::PicturePart> mpeg = MpegPart(number, *movie, time)) {
      object->parts.push_back(std::move(*mpeg));
    }
  }
  // No medium gave a part, so no picture object is made.
  if (object->parts.empty()) return 0;
  std::int16_t owner = 0;
  if (std::uint8_t* table = GetMovieColorTable(number, &owner)) {
    // The table's last index sits at byte 8 of its 10-byte header, and each entry takes 8 bytes,
    // so 255 gives 10 + 8 * 256 = 2058 bytes. A negative last index is held at -1, which gives the
    // header alone.
    const std::int16_t last = static_cast<std::int16_t>(platform::LoadBigEndianU16(table + 8));
    const std::size_t bytes = 10 + 8 * std::size_t(std::max<std::int16_t>(last, -1) + 1);
    // An owner of -1 is checked against the size of the movie's stored table, and the block is not
    // freed here. Any other owner is checked against that owner's default table size, and the
    // block is freed once copied.
    if (owner == -1) {
      if (bytes <= movie->colorTable.size()) object->colorTable.assign(table, table + bytes);
    } else {
      if (bytes <= DefaultColourTableBytes(owner)) object->colorTable.assign(table, table + bytes);
      FreeMemory(table);
    }
  }
  // The object keeps a copy of its first part and uses that part's header as the picture's own
  // header.
  object->first = object->parts.front();
  object->picture = object->first.header;
  // The new block takes ownership of the object.
  return NewPictureBlock(std::move(object));
}

std::int32_t GetMoviePictureAtTimeRoutine(void* args) {
  const auto* a = static_cast<const CinMoviePictureArgs*>(args);
  // A null record gives 0; otherwise the picture is of the whole movie at the record's time.
  return a != nullptr ? static_cast<std::int32_t>(PictureOf(a->movie, a->time, 0)) : 0;
}

std::int32_t GetMoviePosterPictureRoutine(void* args) {
  const auto* a = static_cast<const CinMoviePosterArgs*>(args);
  if (a == nullptr) return 0;
  // The movie is validated here only to read its poster time; MakePictureAtTime validates it
  // again.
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
  // The movie number is taken from the validated track, so callers pass only the track and the
  // time.
  return static_cast<std::int32_t>(PictureOf(track.movie->self, a->time, a->track));
}

}  // namespace cincore
