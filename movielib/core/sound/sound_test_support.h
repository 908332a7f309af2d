// A world for the sound media's tests: the null audio device as the only
// output, at the sound's own rate and recorded frame by frame; the manual
// clock; movies in memory whose sound media read their bytes from a movie
// file the writer made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/sound/ima4_decoder.h"
#include "core_test_support.h"
#include "movie/movie_record.h"
#include "movie_atom_writer.h"
#include "sample_movies.h"
#include "sound/sound_media.h"

namespace cincore::test_support {

// A movie file's bytes, read as a sound medium reads them; it counts the
// read-ahead hints it is given.
class MemorySoundSource final : public SoundSource {
 public:
  explicit MemorySoundSource(std::shared_ptr<const std::vector<std::uint8_t>> file) : file_(std::move(file)) {}
  bool Read(std::uint32_t offset, void* destination, std::uint32_t count) override;
  void ScheduleReadAhead(std::uint32_t offset, std::uint32_t count, std::int32_t deadlineMs) override;
  std::int32_t CancelReadAheads() override;
  std::int32_t ReadAheadMs() override { return 1000; }

  std::shared_ptr<std::int32_t> hints = std::make_shared<std::int32_t>(0);

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> file_;
};

// 16-bit stereo frames, as the null device records them.
using Frames = std::vector<std::int16_t>;

// What the null device plays for a sound's stored samples at its own rate:
// 8-bit samples scaled to 16 bits, mono doubled.
Frames AsPlayed(const std::vector<std::int16_t>& samples, std::uint16_t channels);
// A stored sound's samples as signed 16-bit values, in order: 'raw ' 8-bit
// unsigned, 'twos' 16-bit big-endian, 'avi ' 8-bit unsigned or 16-bit
// little-endian, 'ima4' decoded by a decoder of the test's own, packet
// after packet from a fresh state.
std::vector<std::int16_t> StoredSamples(const std::vector<std::uint8_t>& stored, const std::string& format,
                                        std::uint16_t channels, std::uint16_t bits);

class SoundWorld : public CoreWorld {
 protected:
  static constexpr std::uint32_t kRate = 22050;
  void SetUp() override;
  void TearDown() override;

  // A movie in memory (time scale 22,050: one unit a sample) with no media yet.
  MovieRecord& NewMovie(std::int32_t duration);
  // Loads the first sound track of the written movie into the movie's chain.
  SoundMedia& AddSound(MovieRecord& movie, const moview::Movie& written);
  SoundMedia& AddSoundFile(MovieRecord& movie, const moview::Bytes& written);
  SoundMedia& AddAviSound(MovieRecord& movie, const moview::AviMovie& written);

  // What the movie's SetMovieRate does to its sound and its clock; without
  // task, nothing is written yet.
  void SetRate(MovieRecord& movie, std::int32_t rate, bool task = true);
  // Time passes in steps of 40 ms; after each the device plays what is due
  // and the movie's task feeds the first enabled sound medium.
  void Run(std::uint32_t ms, bool task = true);

  Frames TakeRecorded();

  std::vector<std::unique_ptr<MovieRecord>> movies_;
};

}  // namespace cincore::test_support
