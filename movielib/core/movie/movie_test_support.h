// Movies made in memory for the core's tests: media that record every
// operation the movie routines call on them, and a builder that publishes
// a movie for the calling thread as the file reader would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cincore/movie_calls.h"
#include "core_test_support.h"
#include "movie/media_record.h"
#include "movie/movie_record.h"

namespace cincore::test_support {

// What the media of one movie were asked, in order ("sound0:SetActive(1)").
using CallLog = std::shared_ptr<std::vector<std::string>>;

class RecordingMedium : public VisualMedia {
 public:
  RecordingMedium(MediaKind kind, std::string name, CallLog log);
  ~RecordingMedium() override;

  std::int32_t status = 0;
  std::int32_t timeScale = 600;
  std::int16_t language = 0;
  std::int32_t dataPerUnit = 1;  // GetDataSize answers (end - start) x this
  std::int32_t prepareResult = 0;

  void SetActive(bool active) override;
  void SetPlayFlags(std::uint32_t value, std::uint32_t mask) override;
  std::int32_t GetStatus() override;
  std::int32_t GetDataSize(std::int32_t start, std::int32_t end) override;
  std::int32_t Prepare(std::int32_t time, std::int32_t rate) override;
  void GoToTime(std::int32_t time) override;
  std::int32_t GetTimeScale() override { return timeScale; }
  std::int16_t GetLanguage() override { return language; }
  // One sample of 42 bytes and 10 units at the time asked for, not a sync sample.
  std::int32_t ReadSample(SampleRead& read) override;

 private:
  void Note(const std::string& what);
  std::string name_;
  CallLog log_;
};

class MovieBuilder {
 public:
  MovieBuilder();
  // Media, each with its display rectangle (sound and music have none).
  MovieBuilder& Video(RECT rect, bool visible = true);
  MovieBuilder& Text(RECT rect, bool visible = true);
  MovieBuilder& Mpeg(RECT rect, bool visible = true);
  MovieBuilder& Sprite(RECT rect, bool visible = true);
  MovieBuilder& Sound(bool enabled = true);
  MovieBuilder& Music();
  MovieBuilder& Duration(std::int32_t duration, std::int32_t timeScale = 600);
  MovieBuilder& Window(HWND window);
  // The video's sample table: one sample at each time, the end row at end.
  MovieBuilder& VideoSamples(const std::vector<std::int32_t>& times, std::int32_t end);

  CallLog log() const { return log_; }
  // The published movie; 0 when it could not be made.
  CinMovie Publish();

 private:
  RecordingMedium* Add(std::unique_ptr<VisualMedia>& slot, MediaKind kind, const char* name, RECT rect, bool visible);
  std::unique_ptr<MovieRecord> record_;
  CallLog log_;
};

// Calls through the entry with a typed record.
template <typename Args>
std::int32_t CallWith(std::int16_t selector, Args args) {
  return CoreWorld::Call(selector, &args);
}

}  // namespace cincore::test_support
