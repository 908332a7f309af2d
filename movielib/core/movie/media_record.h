// A track's medium: one of six kinds, its sample table and the operations
// every kind answers. Movie-level routines call a medium only through these
// operations; each kind's handler overrides the ones it implements, and the
// neutral answers below stand for an operation a kind does not have.
#pragma once

#include <cstdint>
#include <vector>

#include "cincore/core_calls.h"
#include "core/math/matrix.h"
#include "core/math/rect_math.h"
#include "core/moviefile/sample_table.h"
#include "win/types.h"

namespace cincore {

struct MovieRecord;

enum class MediaKind : std::uint32_t { kSound = 1, kVideo = 2, kText = 3, kMpeg = 4, kMusic = 5, kSprite = 6 };

inline constexpr bool IsVisualKind(MediaKind kind) {
  return kind == MediaKind::kVideo || kind == MediaKind::kText || kind == MediaKind::kMpeg ||
         kind == MediaKind::kSprite;
}

// A visual kind's bit in the movie's visibleMask.
inline constexpr std::uint16_t VisibleBit(MediaKind kind) {
  switch (kind) {
    case MediaKind::kVideo: return 0x1;
    case MediaKind::kText: return 0x2;
    case MediaKind::kMpeg: return 0x4;
    case MediaKind::kSprite: return 0x8;
    default: return 0;
  }
}

// One row of a sample table, as the movie file readers build it. A table of
// N samples has N + 1 rows; the last holds the end time and kSampleEnd.
using SampleEntry = movielib::core::moviefile::SampleEntry;
inline constexpr std::uint16_t kSampleNotDisplayable = 0x1;
inline constexpr std::uint16_t kSampleEnd = 0x2;
inline constexpr std::uint16_t kSampleSync = 0x4;

// What ReadMediaSample hands a medium and what it gets back.
struct SampleRead {
  BlockHandle data = 0;
  std::int32_t maxSize = 0x7FFFFFFF;
  std::int32_t mediaTime = 0;
  std::int32_t maxCount = 0x7FFFFFFF;
  std::int32_t size = 0;               // out
  std::int32_t sampleTime = 0;         // out
  std::int32_t sampleDuration = 0;     // out
  std::int32_t descriptionIndex = 0;   // out
  std::int32_t count = 0;              // out
  bool sync = true;                    // out
};

class MediaRecord {
 public:
  explicit MediaRecord(MediaKind kind) : kind_(kind) {}
  virtual ~MediaRecord() = default;
  MediaRecord(const MediaRecord&) = delete;
  MediaRecord& operator=(const MediaRecord&) = delete;

  MediaKind kind() const { return kind_; }

  MovieRecord* movie = nullptr;
  std::vector<SampleEntry> samples;  // N + 1 rows, or empty
  std::int32_t currentSample = 0;    // 1-based; 0 = none yet
  // Sound, MPEG and music media keep their own enabled state.
  bool enabled = true;

  // ---- The kind's operations ------------------------------------------
  virtual void SetActive(bool /*active*/) {}
  virtual void SetPlayFlags(std::uint32_t /*value*/, std::uint32_t /*mask*/) {}
  virtual std::int32_t GetStatus() { return 0; }
  virtual std::int32_t GetDataSize(std::int32_t /*start*/, std::int32_t /*end*/) { return 0; }
  virtual std::int32_t Prepare(std::int32_t /*time*/, std::int32_t /*rate*/) { return 0; }
  virtual void GoToTime(std::int32_t /*time*/) {}
  // Video: the clock stands at (or before) the play range's start.
  virtual void AtStart() {}
  virtual std::int32_t GetTimeScale() { return 0; }
  virtual std::int16_t GetLanguage() { return 0; }
  virtual bool IsEnabled() { return enabled; }
  virtual void SetEnabled(bool on) { enabled = on; }
  virtual std::int32_t ReadSample(SampleRead& /*read*/) { return kCoreErrParameter; }
  // Fills the handle with the description, in native byte order.
  virtual std::int32_t GetSampleDescription(std::int32_t /*index*/, BlockHandle /*handle*/) {
    return kCoreErrParameter;
  }
  // Video: the image description of the current frame into the handle.
  virtual std::int32_t GetImageDescription(BlockHandle /*handle*/) { return kCoreErrParameter; }
  // Text: searches for the text from *time (and *offset); on a find both
  // move there. 0, or the error.
  virtual std::int32_t FindText(const char* /*text*/, std::int32_t /*length*/, std::uint32_t /*flags*/,
                                std::int32_t* /*time*/, std::int32_t* /*offset*/) {
    return 0;
  }
  // Playback: the medium's turn in the movie's task, and what the movie
  // tells its timed media (sound, music, MPEG) of its rate, volume and play
  // range.
  virtual void Task() {}
  virtual void SetRate(std::int32_t /*rate*/) {}
  virtual void SetVolume(std::int16_t /*volume*/) {}
  virtual void SetPlayRange(std::int32_t /*start*/, std::int32_t /*end*/) {}
  // The file offset of the medium's data at a movie time, -1 where not
  // known (video: the sample there; sound: its chunk), and how far ahead of
  // the clock sound reads, for the interleave plan.
  virtual std::int64_t DataOffsetAt(std::int32_t /*movieTime*/) { return -1; }
  virtual void SetBufferAhead(std::int32_t /*milliseconds*/) {}
  // MPEG: the movie's window or its background brush changed.
  virtual void WindowChanged() {}

 private:
  MediaKind kind_;
};

// The four visual kinds share what movie-level routines read: the display
// rectangle, the medium's own matrix, its place in the movie's full frame
// and the redraw flag.
class VisualMedia : public MediaRecord {
 public:
  using MediaRecord::MediaRecord;

  RECT displayRect{};
  RECT naturalRect{};  // the display rectangle the movie's reader computed
  // The track's frame as three points through the track's matrix: the
  // top-left, the bottom-right, the top-left again (rows of the matrix).
  movielib::core::Matrix corners{};
  movielib::core::Matrix matrix{};
  movielib::core::RectFraction layout{};
  bool redraw = false;

  // Whether the medium has what it needs to draw (a text medium without
  // any image session is searched but not shown).
  virtual bool CanDraw() const { return true; }
};

}  // namespace cincore
