// The MPEG medium: a time line of segments, each showing a stretch of one
// MPEG-1 system stream (or nothing), and the decoders that play the
// streams. The library decodes nothing itself: it tells the decoder of the
// segment in force where to play from, at what rate and volume, in which
// rectangle and window, and gives it its turn at every task.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cincore/mpeg_decoder_calls.h"
#include "core/moviefile/mpeg_track.h"
#include "media/media_loaders.h"
#include "movie/media_record.h"

namespace cincore {

inline constexpr std::uint16_t kSegmentEmpty = movielib::core::moviefile::kMpegSegmentEmpty;
inline constexpr std::uint16_t kSegmentFinal = movielib::core::moviefile::kMpegSegmentFinal;

struct MpegSegment {
  std::int32_t startTime = 0;  // movie time
  std::uint32_t frameCount = 0;
  std::uint16_t flags = 0;
  std::int32_t streamOffset = 0;  // where in its stream it starts, 1/600 s
  CinMpegStreamRecord* stream = nullptr;
};

// A stream record in a block from GetMemory, its decoder closed and the
// block freed with it.
class StreamRecordBlock {
 public:
  StreamRecordBlock();
  ~StreamRecordBlock();
  StreamRecordBlock(const StreamRecordBlock&) = delete;
  StreamRecordBlock& operator=(const StreamRecordBlock&) = delete;
  CinMpegStreamRecord* get() const { return record_; }

 private:
  CinMpegStreamRecord* record_;
};

class MpegMedia final : public VisualMedia {
 public:
  MpegMedia() : VisualMedia(MediaKind::kMpeg) {}

  std::int32_t duration = 0;
  std::vector<MpegSegment> segments;  // in time order, the final entry last
  std::int32_t width = 0;             // 16.16
  std::int32_t height = 0;
  std::int32_t rate = 0;
  std::uint32_t frameTotal = 0;
  std::vector<std::unique_ptr<StreamRecordBlock>> streams;
  std::int32_t currentSegment = -1;  // index of the segment in force at the last task
  std::int32_t timeScale = 600;
  std::uint16_t language = 0;
  bool active = false;
  std::int32_t decoderFlag = 0;
  bool started = false;
  std::int16_t volume = 0;
  std::int16_t loadVolume = 0;
  // The redraw flag of every visual medium stands for "needs erase": the
  // task clears it once it erased or redrew.

  // The medium's operations.
  void SetActive(bool active) override;
  void SetPlayFlags(std::uint32_t value, std::uint32_t mask) override;
  std::int32_t GetDataSize(std::int32_t start, std::int32_t end) override;
  void GoToTime(std::int32_t time) override;
  std::int32_t GetTimeScale() override;
  std::int16_t GetLanguage() override { return static_cast<std::int16_t>(language); }
  std::int32_t ReadSample(SampleRead& read) override;
  std::int32_t GetSampleDescription(std::int32_t index, BlockHandle handle) override;
  void Task() override;
  void SetRate(std::int32_t rate) override;
  void SetVolume(std::int16_t volume) override;
  void WindowChanged() override;

  // The segment whose stretch holds t (the final entry from its start on).
  std::int32_t SegmentAt(std::int32_t t) const;
  const MpegSegment* Current() const {
    return currentSegment >= 0 ? &segments[static_cast<std::size_t>(currentSegment)] : nullptr;
  }
  // Where movie time t lies in segment s's stream, 90 kHz.
  std::uint64_t StreamPosition(const MpegSegment& s, std::int32_t t) const;
};

// The loaders: a movie-atom file's 'MPEG' track, and a file that is one
// system stream.
std::int32_t MPEGMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium);
std::int32_t MPEGMediaLoadFile(MovieRecord& movie, std::uint32_t dataHandlerRecord, std::int64_t offset,
                               std::int64_t size, std::int16_t volume, std::unique_ptr<MpegMedia>* medium);

// Frames and their times.
std::int32_t MPEGMediaStepSamples(const MpegMedia& medium, std::int32_t t, std::int32_t n);
std::int32_t MPEGMediaSampleTimeAt(const MpegMedia& medium, std::int32_t t);
// The picture at t as packed 24-bit RGB rows, top row first, and its
// rectangle: 1, or 0 when there is none.
std::int32_t MPEGMediaGetFrame(MpegMedia* medium, std::int32_t t, std::uint8_t* buffer, RECT* rect);
std::int32_t MPEGMediaGetFrameSize(const MpegMedia* medium, std::int32_t t);
// An 86-byte image description and a 36-byte sound description, native.
std::int32_t MPEGMediaGetDescriptions(const MpegMedia& medium, std::uint8_t* image, std::uint8_t* sound);

}  // namespace cincore
