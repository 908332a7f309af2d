// The MPEG medium's frames: stepping through its segments picture by
// picture, the start of the picture shown at a time, copies of the picture
// the decoder shows, and the medium's image and sound descriptions.
#include <algorithm>
#include <cstring>

#include "cincore/image_codec_calls.h"
#include "memory_exports.h"
#include "movie/movie_record.h"
#include "mpeg/mpeg_decoder_client.h"
#include "mpeg/mpeg_media.h"
#include "win/gdi.h"

namespace cincore {
namespace {

// Extra bytes the decode block holds beyond the padded pixel rows, for the header the decoder
// writes in front of them; whether that header and the rows fit is checked before any row is read.
constexpr std::uint32_t kDibHeaderSlack = 296;

// One segment's span of movie time and the number of pictures it is stepped by.
struct Stretch {
  std::int64_t start = 0;
  std::int64_t length = 0;  // to the next entry
  std::int64_t frames = 1;  // an empty segment counts as one
};

// The last entry has no next start, so its length is 0 and FrameOf answers 0 there. A segment
// without a stream counts as one picture.
Stretch StretchOf(const MpegMedia& medium, std::size_t i) {
  const MpegSegment& s = medium.segments[i];
  Stretch stretch;
  stretch.start = s.startTime;
  stretch.length = i + 1 < medium.segments.size() ? medium.segments[i + 1].startTime - s.startTime : 0;
  stretch.frames = s.stream != nullptr ? std::max<std::int64_t>(s.frameCount, 1) : 1;
  return stretch;
}

// Frame k of a stretch at t: (t - start) x frames / length, rounded.
std::int64_t FrameOf(const Stretch& s, std::int64_t t) {
  // This avoids dividing by zero on the closing entry or on two entries with the same start.
  if (s.length <= 0) return 0;
  // The result is rounded to the nearest picture: with start 0, length 600 and 10 frames, t = 130
  // gives (1300 + 300) / 600 = 2.
  return ((t - s.start) * s.frames + s.length / 2) / s.length;
}

// Picture k begins at start + k × length / frames, truncated: with start 0, length 600 and 10
// frames, k = 2 gives 120.
std::int64_t TimeOfFrame(const Stretch& s, std::int64_t k) { return s.start + k * s.length / s.frames; }

// When stepping back, the stops are segments with a stream, or the segment at time 0.
bool Steppable(const MpegSegment& s) { return s.stream != nullptr || s.startTime == 0; }

}  // namespace

// Moves n pictures from t, forward or back, across segments. Segments without a stream are passed
// over, except the one at 0. Returns t unchanged for n = 0 or for a table with fewer than two
// entries.
std::int32_t MPEGMediaStepSamples(const MpegMedia& medium, std::int32_t t, std::int32_t n) {
  if (n == 0 || medium.segments.size() < 2) return t;
  auto at = static_cast<std::size_t>(std::max(medium.SegmentAt(t), 0));
  // A time on the closing entry is stepped from the stretch before it.
  if ((medium.segments[at].flags & kSegmentFinal) != 0) at = at > 0 ? at - 1 : 0;
  Stretch s = StretchOf(medium, at);
  std::int64_t k = FrameOf(s, t);
  const bool lastBeforeEnd = at + 1 < medium.segments.size() && (medium.segments[at + 1].flags & kSegmentFinal) != 0;
  // Rounding can give k = frames at a stretch's end. That is kept only before the closing entry,
  // where stepping back one from the end (k = 10 of 10) lands on picture 9. Elsewhere k is clamped
  // to the last picture.
  if (!lastBeforeEnd) k = std::min(k, s.frames - 1);
  std::int64_t remaining = n < 0 ? -std::int64_t{n} : n;
  if (n < 0) {
    while (remaining > k) {
      // Backing past the segment at 0 stops at time 0. For example, at t = 120 (k = 2), a step of
      // -5 returns 0.
      if (medium.segments[at].startTime == 0) return 0;
      // It takes k steps to reach picture 0 and one more to reach the previous stretch's last
      // picture.
      remaining -= k + 1;
      // Back to the previous segment with a stream, or the one at 0.
      do {
        --at;
      } while (at > 0 && !Steppable(medium.segments[at]));
      s = StretchOf(medium, at);
      k = s.frames - 1;
    }
    return static_cast<std::int32_t>(TimeOfFrame(s, k - remaining));
  }
  // Only frames - 1 - k pictures follow k in this stretch. Going past them takes frames - k steps,
  // which lands on the next stretch's picture 0.
  while (remaining > s.frames - 1 - k) {
    remaining -= s.frames - k;
    do {
      ++at;
    } while ((medium.segments[at].flags & kSegmentFinal) == 0 && medium.segments[at].stream == nullptr);
    // Stepping past the last stream's pictures gives the movie's duration when a movie is
    // attached, and the medium's otherwise. For example, 1440 plus 5 gives 1500.
    if ((medium.segments[at].flags & kSegmentFinal) != 0) return medium.movie != nullptr ? medium.movie->duration : medium.duration;
    s = StretchOf(medium, at);
    k = 0;
  }
  return static_cast<std::int32_t>(TimeOfFrame(s, k + remaining));
}

// Finds the start of the picture shown at t. A time outside every segment comes back as it is; a
// segment without a stream gives its own start, so 700 in an empty stretch from 600 gives 600.
std::int32_t MPEGMediaSampleTimeAt(const MpegMedia& medium, std::int32_t t) {
  const std::int32_t at = medium.SegmentAt(t);
  if (at < 0) return t;
  const MpegSegment& segment = medium.segments[static_cast<std::size_t>(at)];
  if (segment.stream == nullptr) return segment.startTime;
  const Stretch s = StretchOf(medium, static_cast<std::size_t>(at));
  std::int64_t k = FrameOf(s, t);
  std::int64_t time = TimeOfFrame(s, k);
  // FrameOf rounds, so k can be a picture that starts after t. With 10 frames over 0..600, t = 170
  // gives k = 3 at 180, so this steps back to 120.
  if (time > t && k > 0) time = TimeOfFrame(s, k - 1);
  return static_cast<std::int32_t>(time);
}

// Bytes for one 24-bit copy of the picture at t, with the whole size rounded up to a multiple of 4
// (5 × 3 pixels: 45 becomes 48). Gives 0 for a null medium, for a time outside every segment, or
// for a segment without a stream.
std::int32_t MPEGMediaGetFrameSize(const MpegMedia* medium, std::int32_t t) {
  if (medium == nullptr) return 0;
  const std::int32_t at = medium->SegmentAt(t);
  if (at < 0) return 0;
  const CinMpegStreamRecord* stream = medium->segments[static_cast<std::size_t>(at)].stream;
  if (stream == nullptr) return 0;
  return static_cast<std::int32_t>((std::int64_t{stream->width} * stream->height * 3 + 3) & ~std::int64_t{3});
}

// Fills buffer with width × height × 3 bytes: unpadded rows, top row first, in R, G, B order. Sets
// rect to the stream's size. Returns 1 when the buffer is filled and 0 otherwise.
std::int32_t MPEGMediaGetFrame(MpegMedia* medium, std::int32_t t, std::uint8_t* buffer, RECT* rect) {
  if (medium == nullptr || buffer == nullptr) return 0;
  const std::int32_t at = medium->SegmentAt(t);
  if (at < 0) return 0;
  const MpegSegment& segment = medium->segments[static_cast<std::size_t>(at)];
  const CinMpegStreamRecord* stream = segment.stream;
  if (stream == nullptr) return 0;
  const std::uint32_t width = stream->width;
  const std::uint32_t height = stream->height;
  if (rect != nullptr) *rect = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  // Only the current segment's decoder is positioned, so any other segment gives an all-zero frame
  // and still reports 1.
  if (at != medium->currentSegment) {
    std::memset(buffer, 0, std::size_t{width} * height * 3);
    return 1;
  }
  // The decoder's DIB pads each row to 4 bytes: 90 pixels take 270 bytes, padded to 272.
  const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
  const std::uint32_t blockBytes = rowBytes * height + kDibHeaderSlack;
  // Once this succeeds, every path below reaches FreeMemory.
  auto* block = static_cast<std::uint8_t*>(GetMemory(blockBytes));
  if (block == nullptr) return 0;
  std::int32_t result = 0;
  // A return of 0 means the decoder wrote a header followed by bottom-up rows into the block.
  if (mpeg_decoder::GetFrame(stream->decoder, t, medium->StreamPosition(segment, t), block, blockBytes) == 0) {
    BITMAPINFOHEADER header;
    // The header is copied out because the block may not be aligned for BITMAPINFOHEADER.
    std::memcpy(&header, block, sizeof header);
    // A picture of another size or depth leaves the result at 0 and the buffer untouched.
    if (header.biWidth == static_cast<LONG>(width) && header.biHeight == static_cast<LONG>(height) &&
        header.biBitCount == 24) {
      // The DIB's rows are bottom-up B, G, R; the copy is top-down R, G, B.
      const std::uint8_t* rows = block + header.biSize;
      // The sum is taken in 64 bits so that a large biSize cannot wrap past the check.
      if (header.biSize >= sizeof header && header.biSize + std::uint64_t{rowBytes} * height <= blockBytes) {
        for (std::uint32_t y = 0; y < height; ++y) {
          const std::uint8_t* in = rows + std::size_t{height - 1 - y} * rowBytes;
          std::uint8_t* out = buffer + std::size_t{y} * width * 3;
          for (std::uint32_t x = 0; x < width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
          }
        }
        result = 1;
      }
    }
  }
  FreeMemory(block);
  return result;
}

// Writes CIN_NATIVE_DESCRIPTION_BYTES into image and sizeof(CinSoundInfo) into sound, taken from
// the first segment with a stream. Without such a segment, both descriptions stay zero apart from
// their sizes.
std::int32_t MPEGMediaGetDescriptions(const MpegMedia& medium, std::uint8_t* image, std::uint8_t* sound) {
  if (image == nullptr || sound == nullptr) return kCoreErrNoMemory;
  CinImageDescription picture{};
  picture.size = CIN_NATIVE_DESCRIPTION_BYTES;
  CinSoundInfo audio{};
  audio.size = sizeof audio;
  const auto first = std::find_if(medium.segments.begin(), medium.segments.end(),
                                  [](const MpegSegment& s) { return s.stream != nullptr; });
  if (first != medium.segments.end()) {
    const CinMpegStreamRecord& stream = *first->stream;
    if (stream.audioFound != 0) {
      audio.format = CIN_FOUR_CC('r', 'a', 'w', ' ');
      audio.dataReferenceIndex = 1;
      audio.channels = 2;
      audio.sampleBits = 16;
      audio.sampleRate = stream.audioRate;
    }
    if (stream.videoFound != 0) {
      picture.codecType = CIN_FOUR_CC('m', 'p', 'e', 'g');
      picture.vendor = CIN_FOUR_CC('p', 'm', 'r', 'n');
      picture.dataRefIndex = 1;
      // The width and height are 16.16 values rounded to the nearest whole number: 160 << 16 plus
      // half, shifted down, gives 160.
      picture.width = static_cast<std::int16_t>((medium.width + 0x8000) >> 16);
      picture.height = static_cast<std::int16_t>((medium.height + 0x8000) >> 16);
      // 0x480000 is 72.0 in 16.16.
      picture.hRes = picture.vRes = 0x480000;
      // Copying 7 bytes includes the terminating zero.
      std::memcpy(picture.name, "MPEG I", 7);
      picture.depth = 24;
    }
  }
  std::memcpy(image, &picture, CIN_NATIVE_DESCRIPTION_BYTES);
  std::memcpy(sound, &audio, sizeof audio);
  return 0;
}

}  // namespace cincore
