// The video medium of a movie: the track's sample table, one decompression
// session per sample description, and the state of what is on the screen
// and in the offscreen image, which its task keeps as it draws the frame
// due at the movie's time into the movie's window.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "imaging/decompression_session.h"
#include "imaging/grown_buffer.h"
#include "media/media_loaders.h"
#include "media/session_ptr.h"
#include "movie/media_record.h"

namespace cincore {

// A caller's frame log (SetMovieFrameLog): a 48-byte header, then records.
struct FrameLogHeader {
  std::uint32_t size;
  std::uint32_t type;  // 1
  std::uint32_t capacity;
  std::uint32_t next;
  std::uint32_t wraps;
  std::uint32_t total;
  std::uint32_t skipped;
  std::uint32_t drawnOnTheWay;
  std::uint32_t unused[4];
};
static_assert(sizeof(FrameLogHeader) == 48);
struct FrameLogRecord {
  std::uint32_t sample;  // kFrameLog* bits above the index
  std::uint32_t sampleMs;
  std::uint32_t startedMs;
  std::uint32_t loggedMs;
};
inline constexpr std::uint32_t kFrameLogDue = 0x80000000u;
inline constexpr std::uint32_t kFrameLogSyncStart = 0x40000000u;
inline constexpr std::uint32_t kFrameLogOffscreen = 0x20000000u;

class VideoMedia final : public VisualMedia {
 public:
  VideoMedia() : VisualMedia(MediaKind::kVideo) {}

  std::int32_t duration = 0;
  std::vector<SessionPtr> sessions;  // one per sample description
  movielib::imaging::DecompressionSession* currentSession = nullptr;
  std::uint16_t currentDescription = 0;
  int scaleClass = 0;
  std::uint32_t dataHandlerRecord = 0;
  std::int32_t lastDrawn = 0;
  std::int32_t lastDecoded = 0;
  std::int32_t failedSync = 0;
  std::vector<std::uint8_t> sampleBuffer;  // the largest sample + 256
  std::int64_t loadedOffset = -1;
  movielib::imaging::GrownBuffer imageBuffer;
  movielib::imaging::GrownBuffer maskBuffer;
  std::uint32_t frameCount = 0;
  std::int32_t width = 0;  // 16.16
  std::int32_t height = 0;
  std::int32_t mediaTimeScale = 0;  // 0 for AVI: the table is in movie time
  std::uint16_t language = 0;
  bool blankShown = false;
  std::int32_t status = 0;
  bool keyFramesOnly = false;
  bool keyFramesSeen = false;
  std::uint16_t paletteStamp = 0;
  bool repositioned = false;
  FrameLogHeader* frameLog = nullptr;
  std::uint32_t frameLogCapacity = 0;  // as set when attached: the caller's block may change later
  bool clipped = false;
  int sessionMode = 0;
  std::vector<std::uint8_t> frameSummaries;
  RECT lastRect{};

  // The medium's operations.
  void SetPlayFlags(std::uint32_t value, std::uint32_t mask) override;
  std::int32_t GetStatus() override { return status; }
  std::int32_t GetDataSize(std::int32_t start, std::int32_t end) override;
  void GoToTime(std::int32_t) override { repositioned = true; }
  void AtStart() override { failedSync = 0; }
  std::int32_t GetTimeScale() override { return mediaTimeScale; }
  std::int16_t GetLanguage() override { return static_cast<std::int16_t>(language); }
  std::int32_t ReadSample(SampleRead& read) override;
  std::int32_t GetSampleDescription(std::int32_t index, BlockHandle handle) override;
  void Task() override;
  std::int64_t DataOffsetAt(std::int32_t movieTime) override;

  std::span<const SampleEntry> Table() const { return samples; }
  std::int32_t EntryCount() const { return static_cast<std::int32_t>(samples.size()); }
};

// The loaders (media_loaders.h).
std::int32_t VideoMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium);
std::int32_t VideoMediaLoadAVI(MovieRecord& movie, const movielib::core::moviefile::AviContents& avi,
                               std::unique_ptr<MediaRecord>* medium, std::int32_t* duration);

// Picks the session of sample i's description: true when the current one
// changed (the one left has its codec closed).
bool SelectSampleDescription(VideoMedia& media, std::int32_t i);
// Classifies the destination against the current session's image size:
// true when the class changed; false for a sample without description.
bool UpdateScaleMode(VideoMedia& media, std::int32_t i, const RECT& destination);
// The nearest sync sample at or before i, not below `lowest` (held to 1..i).
std::int32_t FindPreviousSyncSample(const VideoMedia& media, std::int32_t i, std::int32_t lowest);
// Whether the sample buffer holds the bytes at offset (read when needed).
bool LoadSampleData(VideoMedia& media, std::uint32_t offset, std::uint32_t size);

// Decodes sample i (from the sync sample before it) and draws it.
std::int32_t DrawVideoSample(VideoMedia& media, std::int32_t i, std::uint16_t stamp, MediaRecord* sound);

// Frames and their times.
std::int32_t VideoMediaStepSamples(const VideoMedia& media, std::int32_t t, std::int32_t n);
std::int32_t VideoMediaStepKeyFrames(const VideoMedia& media, std::int32_t t, std::int32_t n);
std::int32_t VideoMediaCountFrames(VideoMedia& media, std::int32_t start, std::int32_t duration);
std::int32_t VideoMediaGetFrameNumber(const VideoMedia& media, std::int32_t t);
// The caller's buffer gets the decoded frame at t: 1 or 0.
std::int32_t VideoMediaDecodeFrame(VideoMedia& media, std::int32_t t, std::uint8_t* buffer);
std::int32_t VideoMediaGetFrameSize(VideoMedia& media, std::int32_t t);
std::int32_t VideoMediaGetFrameDepth(VideoMedia& media, std::int32_t t);
// A copy of the description of the entry at t (the caller frees it), or null.
std::uint8_t* VideoMediaGetDescriptionAtTime(VideoMedia& media, std::int32_t t);

}  // namespace cincore
