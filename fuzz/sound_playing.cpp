/*
 * Plays a movie's sound media into the null wave output on a manual clock. TakeNullOutputs sets up
 * the clock and output once per process, and NewPlayingMovie calls it so any movie it makes plays
 * into them. PlaySoundBothWays moves to each start time, changes the rate, then runs a few 40 ms
 * clock steps, each followed by the sounds' tasks.
 */
#include "sound_playing.h"

#include <cstring>

#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "sound/sound_media.h"
#include "sound/sound_output_settings.h"
#include "time/movie_clock.h"
#include "win/winmm.h"

namespace fuzz_support {
namespace {

using cincore::MovieRecord;

// Rate one; 2 * kRateOne is double speed and -kRateOne / 2 is half speed backward.
constexpr std::int32_t kRateOne = 0x10000;
constexpr std::uint32_t kStepMs = 40;

class InputSource final : public cincore::SoundSource {
 public:
  explicit InputSource(std::span<const std::uint8_t> input) : input_(input) {}
  bool Read(std::uint32_t offset, void* destination, std::uint32_t count) override {
    // The 64-bit sum cannot wrap, so a read reaching past the input fails rather than copying.
    if (std::uint64_t{offset} + count > input_.size()) return false;
    std::memcpy(destination, input_.data() + offset, count);
    return true;
  }
  void ScheduleReadAhead(std::uint32_t, std::uint32_t, std::int32_t) override {}
  std::int32_t CancelReadAheads() override { return 0; }
  std::int32_t ReadAheadMs() override { return 1000; }

 private:
  std::span<const std::uint8_t> input_;
};

// What SetMovieRate does to the sound and the clock.
void SetRate(MovieRecord& movie, std::int32_t rate) {
  // Read while the old rate factors still hold; SetRateFactors comes last, so the new anchor
  // starts where the old rate had reached.
  const std::int32_t now = cincore::GetMovieTimeNow(movie);
  for (auto& sound : movie.sound) sound->SetRate(rate);
  movie.anchorTime = now;
  movie.anchorMs = timeGetTime();
  for (auto& sound : movie.sound) sound->Task();
  cincore::SetRateFactors(movie, rate);
}

void Run(MovieRecord& movie, int steps) {
  for (int i = 0; i < steps; ++i) {
    // The clock moves first, then the null audio consumes that much and its callbacks finish, so
    // each task sees the buffers already played.
    platform::test_hooks::AdvanceClock(kStepMs);
    platform::test_hooks::CatchUpNullAudio();
    platform::test_hooks::WaitForWaveCallbacks();
    for (auto& sound : movie.sound) sound->Task();
  }
}

void GoTo(MovieRecord& movie, std::int32_t time) {
  movie.anchorTime = time;
  movie.anchorMs = timeGetTime();
  for (auto& sound : movie.sound) sound->GoToTime(time);
}

}  // namespace

void TakeNullOutputs() {
  // The static local runs this setup only on the first call.
  static const bool taken = [] {
    platform::test_hooks::UseManualClock(50000);
    platform::test_hooks::UseWaveOutputs({});
    return cincore::StartSoundOutput();
  }();
  (void)taken;
}

std::unique_ptr<cincore::SoundSource> InputSoundSource(std::span<const std::uint8_t> input) {
  return std::make_unique<InputSource>(input);
}

std::unique_ptr<MovieRecord> NewPlayingMovie(std::int32_t timeScale, std::int32_t duration) {
  TakeNullOutputs();
  auto movie = std::make_unique<MovieRecord>();
  movie->timeScale = timeScale;
  movie->duration = movie->playEnd = duration;
  movie->active = true;
  movie->anchorMs = timeGetTime();
  return movie;
}

void PlaySoundBothWays(MovieRecord& movie) {
  if (movie.sound.empty()) return;
  for (auto& sound : movie.sound) {
    sound->SetPlayRange(0, movie.duration);
    sound->SetActive(true);
  }
  for (const std::int32_t from : {movie.duration / 2, 0, movie.duration}) {
    GoTo(movie, from);
    for (const std::int32_t rate : {kRateOne, -kRateOne, 2 * kRateOne, -kRateOne / 2}) {
      SetRate(movie, rate);
      Run(movie, 3);
    }
    SetRate(movie, 0);
  }
  movie.sound.clear();  // every output closed
  // Closing the outputs can still leave callbacks pending; this waits for them before the next
  // input.
  platform::test_hooks::WaitForWaveCallbacks();
}

}  // namespace fuzz_support
