// Movies with sound play through the library's API: opened from files the
// writer made (movie-atom files with 'raw ', 'twos' and 'ima4' sound, AVI
// files with PCM), started with SetMovieRate and fed by the movie's task
// every 35 ms, the sound goes out through the layer's null device, and the
// recording is the stored sound, each sample at its place on the movie's
// clock. With VELMOR_SOUND_RECORDING naming a folder, each recording and
// the stored sound it should equal are also written there as WAV files
// ("<case>.wav", "<case>_stored.wav"), and the window stays up for two
// seconds after each movie, for a look at it on a real display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "datahandler/movie_playback_world.h"
#include "movie/playback_functions.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "platform/testing/wav_file.h"
#include "sample_movies.h"
#include "sound/sound_test_support.h"

namespace cincore::test_support {
namespace {

constexpr std::uint32_t kStartMs = 200000;
constexpr std::uint32_t kSoundRate = 22050;

class MovieSoundPlayback : public MoviePlaybackWorld {
 protected:
  MovieSoundPlayback() : MoviePlaybackWorld({kStartMs, kSoundRate}) {}
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT, RAWDCMP_COMPONENT}; }

  CinMovie Open(const moview::Bytes& file, const std::string& name) {
    movie_ = OpenMovie(file, name);
    return movie_;
  }
  void Dispose() {
    if (movie_ != 0) DisposeMovie(movie_);
    movie_ = 0;
  }

  // The movie plays from kStartMs for that long; answers the recording.
  Frames Play(std::uint32_t ms) {
    platform::test_hooks::SetClock(kStartMs);
    SetMovieRate(movie_, 0x10000);
    PlayBetween(movie_, 0, ms);
    return platform::test_hooks::TakeNullAudio();
  }

  CinMovie movie_ = 0;
};

struct SoundCase {
  const char* name;
  bool avi;
  std::uint16_t channels, bits;
  bool ima4;
};

// Each shape of sound, with pictures at 10 frames a second: the recording
// holds the stored samples from the first frame on, sample for sample at
// the movie's clock (the device rate is the sound's, so nothing is
// resampled), and GetMovieSoundInfo describes what is stored.
TEST_F(MovieSoundPlayback, SoundPlaysInStepWithTheMovie) {
  const SoundCase cases[] = {
      {"raw8_mono", false, 1, 8, false},        {"twos16_stereo", false, 2, 16, false},
      {"ima4_mono", false, 1, 16, true},        {"ima4_stereo", false, 2, 16, true},
      {"avi_pcm16_stereo", true, 2, 16, false}, {"avi_pcm8_mono", true, 1, 8, false},
  };
  const char* recordings = std::getenv("VELMOR_SOUND_RECORDING");
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    moview::SampleChoices choices;
    choices.frames = 30;
    choices.framesPerSecond = 10;
    choices.width = 40;
    choices.height = 30;
    choices.soundRate = kSoundRate;
    choices.channels = c.channels;
    choices.bits = c.bits;
    choices.ima4 = c.ima4;
    Frames stored;
    if (c.avi) {
      const moview::AviMovie movie = moview::SampleAvi(choices);
      stored = AsPlayed(StoredSamples(movie.sound->pcm, "avi ", c.channels, c.bits), c.channels);
      ASSERT_NE(Open(moview::WriteAviFile(movie), std::string(c.name) + ".avi"), 0u);
    } else {
      const moview::Movie movie = moview::SampleMovie(choices);
      const char* format = c.ima4 ? "ima4" : c.bits == 8 ? "raw " : "twos";
      stored = AsPlayed(StoredSamples(movie.tracks[1].sound->pcm, format, c.channels, c.bits), c.channels);
      ASSERT_NE(Open(moview::WriteMovieAtomFile(movie), std::string(c.name) + ".mov"), 0u);
    }
    CinSoundInfo info{};
    CinMovieSoundInfoArgs ask{movie_, &info};
    ASSERT_EQ(Call(kCoreGetMovieSoundInfo, &ask), 0);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.sampleRate, kSoundRate << 16);

    const Frames recorded = Play(2500);
    if (recordings != nullptr) {
      platform::test_hooks::WriteStereoWav(std::string(recordings) + "/" + c.name + ".wav", recorded, kSoundRate);
      platform::test_hooks::WriteStereoWav(
          std::string(recordings) + "/" + c.name + "_stored.wav",
          Frames(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(std::min(recorded.size(), stored.size()))),
          kSoundRate);
      ShowFor(2000);
    }
    const std::size_t frames = 2 * kSoundRate;
    ASSERT_GE(recorded.size(), 2 * frames);
    for (std::size_t i = 0; i < 2 * frames; ++i)
      ASSERT_EQ(recorded[i], stored[i]) << "frame " << i / 2 << " (" << (i / 2) * 1000 / kSoundRate << " ms)";
    Dispose();
  }
}

}  // namespace
}  // namespace cincore::test_support
