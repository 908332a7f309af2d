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

#include "datahandler/data_handler_test_support.h"
#include "movie/playback_functions.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "platform/testing/wav_file.h"
#include "sample_movies.h"
#include "sound/sound_test_support.h"
#include "win/kernel.h"
#include "win/user.h"

namespace cincore::test_support {
namespace {

constexpr std::uint32_t kStartMs = 200000;
constexpr std::uint32_t kSoundRate = 22050;
constexpr std::uint32_t kTaskMs = 35;

class MovieSoundPlayback : public DataHandlerWorld {
 protected:
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT, RAWDCMP_COMPONENT}; }
  void BeforeRegistryStarts() override {
    platform::test_hooks::UseManualClock(kStartMs);
    platform::test_hooks::UseWaveOutputs({});
    platform::test_hooks::SetNullAudioRate(kSoundRate);
    platform::test_hooks::CaptureNullAudio(true);
  }
  void SetUp() override {
    DataHandlerWorld::SetUp();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "MovieSoundTest";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "MovieSoundTest", "Movie with sound", WS_POPUP | WS_VISIBLE, 0, 0, 160, 120, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    Dispose();
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassA("MovieSoundTest", nullptr);
    platform::test_hooks::WaitForWaveCallbacks();
    platform::test_hooks::CaptureNullAudio(false);
    platform::test_hooks::SetNullAudioRate(44100);
    platform::test_hooks::UseDesktopWaveOutputs();
    platform::test_hooks::UseRealClock();
    DataHandlerWorld::TearDown();
  }

  CinMovie Open(const moview::Bytes& file, const std::string& name) {
    WriteHost("c/app/" + name, std::string(file.begin(), file.end()));
    const std::string path = "C:\\app\\" + name;
    CinMovieFile handle = 0;
    CinOpenMovieFileArgs open{path.c_str(), &handle};
    EXPECT_EQ(Call(kCoreOpenMovieFile, &open), 0);
    CinNewMovieFromFileArgs args{&movie_, handle, 0, 0, 0, nullptr};
    EXPECT_EQ(Call(kCoreNewMovieFromFile, &args), 0);
    CinMovieFileArgs close{handle};
    Call(kCoreCloseMovieFile, &close);
    SetMovieWindow(movie_, window_);
    CinMovieActiveArgs active{movie_, 1};
    Call(kCoreSetMovieActive, &active);
    return movie_;
  }

  void Dispose() {
    if (movie_ == 0) return;
    CinMovieArgs args{movie_};
    Call(kCoreDisposeMovie, &args);
    movie_ = 0;
  }

  // The movie plays from kStartMs for that long, its task every 35 ms and
  // the device keeping up in between; answers the recording.
  Frames Play(std::uint32_t ms) {
    platform::test_hooks::SetClock(kStartMs);
    SetMovieRate(movie_, 0x10000);
    for (std::uint32_t t = 0; t <= ms; t += kTaskMs) {
      platform::test_hooks::SetClock(kStartMs + t);
      platform::test_hooks::CatchUpNullAudio();
      platform::test_hooks::WaitForWaveCallbacks();
      RunMovieTask(movie_);
    }
    return platform::test_hooks::TakeNullAudio();
  }

  // Lets the window be seen: messages are pumped for that long, real time.
  static void ShowFor(std::uint32_t ms) {
    for (std::uint32_t waited = 0; waited < ms; waited += 20) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      Sleep(20);
    }
  }

  HWND window_ = nullptr;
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
