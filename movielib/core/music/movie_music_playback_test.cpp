// Movies with a music track play through the library's API: opened from a
// file the writer made, started with SetMovieRate and given the movie's
// task every 35 ms, the track's notes reach the MIDI mapper from the event
// ring's task on the scheduler's timer, each at its place on the movie's
// clock. Through the layer's synthesizer on the null device the notes are
// heard at their pitch. With VELMOR_SOUND_RECORDING naming a folder, that
// recording is also written there as "music_track.wav".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "datahandler/movie_playback_world.h"
#include "movie/movie_record.h"
#include "movie/playback_functions.h"
#include "movie/validation.h"
#include "music/music_media.h"
#include "movie_atom_writer.h"
#include "music/music_output.h"
#include "music_track.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "platform/testing/tone.h"
#include "platform/testing/wav_file.h"
#include "win/kernel.h"
#include "win/user.h"
#include "platform/lock_order.h"

namespace cincore::test_support {
namespace movie_music_playback_test {

constexpr std::uint32_t kStartMs = 300000;
constexpr std::uint32_t kRate = 22050;
constexpr std::uint32_t kTaskMs = 35;
constexpr std::uint32_t kFlute = 74;  // General MIDI number

struct Heard {
  std::uint32_t ms;
  DWORD word;
};
platform::RankedMutex gMutex{platform::LockRank::kTestRecords};
std::vector<Heard> gHeard;

const music::MusicMidiCalls kRecording{
    [](LPHMIDIOUT out, UINT, DWORD_PTR, DWORD_PTR, DWORD) -> MMRESULT {
      *out = reinterpret_cast<HMIDIOUT>(std::uintptr_t{0x77});
      return MMSYSERR_NOERROR;
    },
    [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](HMIDIOUT, DWORD word) -> MMRESULT {
      std::lock_guard lock(gMutex);
      gHeard.push_back({timeGetTime() - kStartMs, word});
      return MMSYSERR_NOERROR;
    },
    [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](HMIDIOUT, LPDWORD volume) -> MMRESULT {
      *volume = 0xFFFFFFFF;
      return MMSYSERR_NOERROR;
    },
    [](HMIDIOUT, DWORD) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](UINT_PTR, LPMIDIOUTCAPSA, UINT) -> MMRESULT { return MMSYSERR_BADDEVICEID; }};

// A2... : A4 for half a second, a rest to 1 s, C5 for half a second, then
// silence to 2 s; media time in 600ths of a second.
moview::Bytes TuneSample() {
  return moview::music::MusicSample({moview::music::Note(1, 69, 100, 300), moview::music::Rest(600),
                                     moview::music::Note(1, 72, 90, 300), moview::music::Rest(600)});
}

// With `preload`, a 'load' atom asks for the whole track to be read at once.
moview::Bytes TuneMovie(bool preload = false, std::uint32_t timeScale = 600, const moview::Bytes& tune = TuneSample(),
                        std::uint32_t duration = 1200, std::uint32_t movieTimeScale = 600) {
  moview::Movie movie;
  movie.timeScale = movieTimeScale;
  moview::Track track;
  track.kind = "musi";
  track.timeScale = timeScale;
  track.trackDuration = duration;
  track.descriptions.push_back(moview::music::MusicDescription({{1, kFlute}}));
  moview::Sample sample;
  sample.duration = duration;
  sample.data = tune;
  track.samples.push_back(sample);
  if (preload) track.load = moview::Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  movie.tracks.push_back(track);
  return moview::WriteMovieAtomFile(movie);
}

bool FileExists(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0;
}

class MovieMusicPlayback : public MoviePlaybackWorld {
 protected:
  MovieMusicPlayback() : MoviePlaybackWorld({kStartMs, kRate, 16, 16, false}) {}
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT}; }
  void SetUp() override {
    gHeard.clear();
    MoviePlaybackWorld::SetUp();
  }
  void TearDown() override {
    music::UseMusicMidiCalls(nullptr);
    MoviePlaybackWorld::TearDown();
  }

  void Open(bool preload = false) { Open(TuneMovie(preload)); }
  void Open(const moview::Bytes& file) { movie_ = OpenMovie(file, "tune.mov"); }

  // Plays from kStartMs, the clock moving a millisecond at a time with the
  // timers due firing, the movie's task every 35 ms; answers what the null
  // device played.
  std::vector<std::int16_t> Play(std::uint32_t ms) {
    platform::test_hooks::SetClock(kStartMs);
    SetMovieRate(movie_, 0x10000);
    for (std::uint32_t t = 0; t <= ms; ++t) {
      platform::test_hooks::SetClock(kStartMs + t);
      platform::test_hooks::WaitForDueTimers();
      platform::test_hooks::CatchUpNullAudio();
      if (t % kTaskMs == 0) RunMovieTask(movie_);
    }
    return platform::test_hooks::TakeNullAudio();
  }

  // The notes the mapper was sent.
  static std::vector<std::pair<std::uint32_t, DWORD>> Notes() {
    std::lock_guard lock(gMutex);
    std::vector<std::pair<std::uint32_t, DWORD>> notes;
    for (const Heard& heard : gHeard) notes.emplace_back(heard.ms, heard.word);
    return notes;
  }

  CinMovie movie_ = 0;
};

TEST_F(MovieMusicPlayback, NotesReachTheMapperInStepWithTheMoviesClock) {
  music::UseMusicMidiCalls(&kRecording);
  Open();
  ASSERT_NE(movie_, 0u);
  Play(2200);
  std::lock_guard lock(gMutex);
  const std::vector<std::pair<std::uint32_t, DWORD>> expected{
      {0, 0x0049C0}, {0, 0x644590}, {500, 0x004580}, {1000, 0x5A4890}, {1500, 0x004880}};
  std::vector<std::pair<std::uint32_t, DWORD>> notes;
  for (const Heard& heard : gHeard) {
    if ((heard.word & 0xF0) != 0xB0) notes.emplace_back(heard.ms, heard.word);  // resets' controllers aside
  }
  ASSERT_EQ(notes.size(), expected.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].second, expected[i].second) << i;
    EXPECT_LE(notes[i].first - expected[i].first + 2, 4u) << "at " << notes[i].first << ", not " << expected[i].first;
  }
}

// Each note goes at its place on the movie's clock however many rests come
// before it: rests of 100/600 s, which are no whole number of ms, must not
// add up their rounding over a long tune.
TEST_F(MovieMusicPlayback, NotesKeepTheirTimeToTheEndOfALongTune) {
  music::UseMusicMidiCalls(&kRecording);
  constexpr std::uint32_t kNotes = 240;  // 40 s
  std::vector<std::uint32_t> words;
  for (std::uint32_t i = 0; i < kNotes; ++i) {
    words.push_back(moview::music::Note(1, 69, 100, 50));
    words.push_back(moview::music::Rest(100));
  }
  // A second's silence at the end: the last half second of a track is
  // generated only with what comes before it.
  words.push_back(moview::music::Rest(600));
  Open(TuneMovie(false, 600, moview::music::MusicSample(words), kNotes * 100 + 600));
  ASSERT_NE(movie_, 0u);
  Play(kNotes * 1000 / 6 + 200);
  std::vector<std::uint32_t> starts;
  for (const auto& [ms, word] : Notes()) {
    if ((word & 0xFFFFF0) == 0x644590) starts.push_back(ms);  // A4 on, on any channel
  }
  ASSERT_EQ(starts.size(), kNotes);
  for (std::uint32_t i = 0; i < kNotes; ++i) {
    const std::uint32_t exact = i * 1000 / 6;
    EXPECT_LE(starts[i] - exact + 2, 4u) << "note " << i << " at " << starts[i] << ", not " << exact;
  }
}

// The file's sample is wiped once the movie is open: a track whose 'load'
// atom had it read at once still plays its notes; one without plays none.
TEST_F(MovieMusicPlayback, APreloadedTrackPlaysWhatItReadAtLoading) {
  music::UseMusicMidiCalls(&kRecording);
  for (const bool preload : {true, false}) {
    gHeard.clear();
    Open(preload);
    ASSERT_NE(movie_, 0u);
    std::string file = ReadHost("c/app/tune.mov");
    const moview::Bytes tune = TuneSample();
    const std::size_t at = file.find(std::string(tune.begin(), tune.end()));
    ASSERT_NE(at, std::string::npos);
    file.replace(at, tune.size(), std::string(tune.size(), '\0'));
    WriteHost("c/app/tune.mov", file);
    Play(1200);
    EXPECT_EQ(Notes().size(), preload ? 4u : 0u) << (preload ? "preloaded" : "read when played");
    DisposeMovie(movie_);
    movie_ = 0;
  }
}

// Every time of a music track is divided by its media time scale: a track
// whose scale is 0 is refused at loading, and a movie with nothing else to
// play does not open.
TEST_F(MovieMusicPlayback, AMediaTimeScaleOfZeroIsRefusedAtLoading) {
  const moview::Bytes file = TuneMovie(false, 0);
  WriteHost("c/app/zero.mov", std::string(file.begin(), file.end()));
  CinMovieFile handle = 0;
  CinOpenMovieFileArgs open{"C:\\app\\zero.mov", &handle};
  ASSERT_EQ(Call(kCoreOpenMovieFile, &open), 0);
  CinNewMovieFromFileArgs args{&movie_, handle, 0, 0, 0, nullptr};
  EXPECT_EQ(Call(kCoreNewMovieFromFile, &args), -2010);
  CinMovieFileArgs close{handle};
  Call(kCoreCloseMovieFile, &close);
  movie_ = 0;
}

// A sample no file of the track's can hold is never read: a track whose
// 'stsz' gives its one sample more bytes than the file has is refused at
// loading, as every other track's table refuses one, and a movie with
// nothing else to play does not open.
TEST_F(MovieMusicPlayback, ASampleLargerThanTheFileIsRefusedAtLoading) {
  moview::Bytes file = TuneMovie();
  const std::string bytes(file.begin(), file.end());
  const std::size_t stsz = bytes.find("stsz");
  ASSERT_NE(stsz, std::string::npos);
  // After the version and flags: the uniform size, else the first entry.
  const std::size_t uniform = stsz + 8;
  const bool isUniform = (file[uniform] | file[uniform + 1] | file[uniform + 2] | file[uniform + 3]) != 0;
  const std::size_t size = isUniform ? uniform : uniform + 8;
  constexpr std::uint8_t kHugeSize[] = {0xFF, 0x00, 0x00, 0x10};
  std::copy(std::begin(kHugeSize), std::end(kHugeSize), file.begin() + static_cast<std::ptrdiff_t>(size));
  std::int32_t error = 0;
  EXPECT_EQ(OpenMovie(file, "huge.mov", &error), 0u);
  EXPECT_EQ(error, -2010);
}

// A music track generates its events two seconds of movie time ahead of
// the movie's clock, however fine the movie's time scale: beyond 2^30
// units a second those two seconds no longer fit 32 bits.
TEST_F(MovieMusicPlayback, ItLooksTwoSecondsAheadInAMovieOfAnyTimeScale) {
  for (const std::uint32_t movieTimeScale : {600u, 1767637592u, 0x7FFFFFFFu}) {
    SCOPED_TRACE(movieTimeScale);
    Open(TuneMovie(false, 600, TuneSample(), 1200, movieTimeScale));
    ASSERT_NE(movie_, 0u);
    const MovieRecord* movie = ValidateMovie(movie_);
    ASSERT_NE(movie->music, nullptr);
    EXPECT_EQ(static_cast<const MusicMedia&>(*movie->music).lookAhead, 2 * std::int64_t{movieTimeScale});
    DisposeMovie(movie_);
    movie_ = 0;
  }
}

TEST_F(MovieMusicPlayback, TheSynthesizerSoundsEachNoteAtItsPitch) {
  const char* font = platform::test_hooks::DefaultMidiSoundFont();
  ASSERT_TRUE(FileExists(font)) << "the General MIDI sound font " << font
                                << " is missing: run scripts/setup.sh (package timgm6mb-soundfont)";
  Open();
  ASSERT_NE(movie_, 0u);
  const std::vector<std::int16_t> played = Play(2000);
  namespace tone = platform::test_hooks::tone;
  const auto first = tone::LeftChannel(played, kRate / 10, kRate * 3 / 10);
  const auto second = tone::LeftChannel(played, kRate * 11 / 10, kRate * 3 / 10);
  EXPECT_NEAR(tone::StrongestFrequency(first, kRate, 100, 2000), 440.0, 8.8);
  EXPECT_NEAR(tone::StrongestFrequency(second, kRate, 100, 2000), 523.25, 10.5);
  EXPECT_LT(tone::Rms(tone::LeftChannel(played, kRate * 19 / 10, kRate / 10)), tone::Rms(first) / 10);
  if (const char* folder = std::getenv("VELMOR_SOUND_RECORDING")) {
    platform::test_hooks::WriteStereoWav(std::string(folder) + "/music_track.wav", played, kRate);
  }
}

}  // namespace movie_music_playback_test
}  // namespace cincore::test_support
