/*
 * Builds movies in memory for tests and records, in call order, what the movie code asks of their
 * media. RecordingMedium appends "name:operation" strings to a log shared by every medium of one
 * builder. MovieBuilder fills a MovieRecord with such media, a duration, a window and an optional
 * video sample table. Publish then lays the movie out, marks it prepared at time 0 and hands it
 * over under the API lock. The builder methods must come before Publish, which moves the record
 * out, so the builder is used once.
 */
#include "movie/movie_test_support.h"

#include "api_lock.h"
#include "movie/movie_life.h"
#include "time/movie_clock.h"

namespace cincore::test_support {

// Each medium starts with the identity matrix, so geometry tests see no transform unless they set
// one.
RecordingMedium::RecordingMedium(MediaKind kind, std::string name, CallLog log)
    : VisualMedia(kind), name_(std::move(name)), log_(std::move(log)) {
  movielib::core::SetIdentityMatrix(&matrix);
}

// Logging in the destructor lets a test see when and in what order the movie frees its media.
RecordingMedium::~RecordingMedium() { Note("Dispose"); }

void RecordingMedium::Note(const std::string& what) { log_->push_back(name_ + ":" + what); }

// std::to_string on a bool goes through int, so this logs "SetActive(1)" or "SetActive(0)".
void RecordingMedium::SetActive(bool active) { Note("SetActive(" + std::to_string(active) + ")"); }
void RecordingMedium::SetPlayFlags(std::uint32_t value, std::uint32_t mask) {
  Note("SetPlayFlags(" + std::to_string(value) + "," + std::to_string(mask) + ")");
}
std::int32_t RecordingMedium::GetStatus() {
  Note("GetStatus");
  return status;
}
// This call is not logged. Example: start 100, end 250 and dataPerUnit 2 give (250 - 100) x 2 =
// 300.
std::int32_t RecordingMedium::GetDataSize(std::int32_t start, std::int32_t end) { return (end - start) * dataPerUnit; }
std::int32_t RecordingMedium::Prepare(std::int32_t time, std::int32_t rate) {
  Note("Prepare(" + std::to_string(time) + "," + std::to_string(rate) + ")");
  return prepareResult;
}
// The answer is fixed: 42 bytes, 10 units long, at the requested media time, with description 1
// and a count of 1. Only the request itself is logged.
std::int32_t RecordingMedium::ReadSample(SampleRead& read) {
  Note("ReadSample(" + std::to_string(read.mediaTime) + "," + std::to_string(read.maxSize) + ")");
  read.size = 42;
  read.sampleTime = read.mediaTime;
  read.sampleDuration = 10;
  read.descriptionIndex = 1;
  read.count = 1;
  read.sync = false;
  return 0;
}
void RecordingMedium::GoToTime(std::int32_t time) { Note("GoToTime(" + std::to_string(time) + ")"); }

// The default Duration(6000) at scale 600 makes a ten-second movie whose play range is the whole
// movie.
MovieBuilder::MovieBuilder() : record_(NewMovieRecord()), log_(std::make_shared<std::vector<std::string>>()) {
  Duration(6000);
}

// Ownership moves into the record's slot. The returned raw pointer stays valid only while the
// record (and later the published movie) keeps the medium. A visible medium also sets its kind's
// bit in visibleMask.
RecordingMedium* MovieBuilder::Add(std::unique_ptr<VisualMedia>& slot, MediaKind kind, const char* name, RECT rect,
                                   bool visible) {
  auto medium = std::make_unique<RecordingMedium>(kind, name, log_);
  medium->displayRect = rect;
  RecordingMedium* raw = medium.get();
  slot = std::move(medium);
  if (visible) record_->visibleMask |= VisibleBit(kind);
  return raw;
}

MovieBuilder& MovieBuilder::Video(RECT rect, bool visible) {
  Add(record_->video, MediaKind::kVideo, "video", rect, visible);
  return *this;
}
// The text medium is owned through textMediaAlt, while textMedia keeps a raw pointer to it;
// RunMovieTask reads textMedia.
MovieBuilder& MovieBuilder::Text(RECT rect, bool visible) {
  record_->textMedia = Add(record_->textMediaAlt, MediaKind::kText, "text", rect, visible);
  return *this;
}
MovieBuilder& MovieBuilder::Mpeg(RECT rect, bool visible) {
  Add(record_->mpeg, MediaKind::kMpeg, "mpeg", rect, visible);
  return *this;
}
MovieBuilder& MovieBuilder::Sprite(RECT rect, bool visible) {
  Add(record_->sprite, MediaKind::kSprite, "sprite", rect, visible);
  return *this;
}
// Sounds are named by their index before they are pushed, so the first is "sound0", the next
// "sound1", and so on. Sound media get no rectangle and no visible bit.
MovieBuilder& MovieBuilder::Sound(bool enabled) {
  auto medium =
      std::make_unique<RecordingMedium>(MediaKind::kSound, "sound" + std::to_string(record_->sound.size()), log_);
  medium->enabled = enabled;
  record_->sound.push_back(std::move(medium));
  return *this;
}
// A second call replaces, and so destroys, the earlier music medium; that destruction logs
// "music:Dispose".
MovieBuilder& MovieBuilder::Music() {
  record_->music = std::make_unique<RecordingMedium>(MediaKind::kMusic, "music", log_);
  return *this;
}
// Setting a new duration also resets the play range to cover the whole new duration.
MovieBuilder& MovieBuilder::Duration(std::int32_t duration, std::int32_t timeScale) {
  record_->duration = duration;
  record_->timeScale = timeScale;
  record_->playStart = 0;
  record_->playEnd = duration;
  return *this;
}
MovieBuilder& MovieBuilder::Window(HWND window) {
  record_->window = window;
  return *this;
}
// Video must be added first, because this dereferences record_->video. Example: times {0, 600}
// with end 1200 give three rows: sync samples at 0 and 600, then the end row at 1200.
MovieBuilder& MovieBuilder::VideoSamples(const std::vector<std::int32_t>& times, std::int32_t end) {
  auto& samples = record_->video->samples;
  samples.clear();
  for (std::int32_t time : times) samples.push_back(SampleEntry{time, 1, kSampleSync, 0, 0});
  samples.push_back(SampleEntry{end, 0, kSampleEnd, 0, 0});
  return *this;
}

// Once published, record_ is empty, so a second Publish returns 0.
CinMovie MovieBuilder::Publish() {
  if (!record_) return 0;
  // The layout is computed, the movie marked prepared and its time set to 0 before it is
  // published, so a test gets a movie already positioned at its start. The lock is held only for
  // the publish itself.
  ComputeMovieLayout(*record_);
  record_->prepared = true;
  SetMovieTimeInternal(*record_, 0);
  HeldApiLock held;
  return PublishMovie(std::move(record_));
}

}  // namespace cincore::test_support
