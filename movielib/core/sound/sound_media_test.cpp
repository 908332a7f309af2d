#include "sound/sound_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "block_selectors.h"
#include "block_table.h"
#include "core/moviefile/avi_reader.h"
#include "core/moviefile/movie_data.h"
#include "platform/byte_fields.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "platform/testing/system.h"
#include "sound/sound_media_loading.h"
#include "sound/sound_output_settings.h"
#include "sound/sound_test_support.h"

namespace cincore::test_support {
namespace {

constexpr std::int32_t kRateOne = 0x10000;

struct Shape {
  const char* name;
  bool avi;
  const char* format;
  std::uint16_t channels, bits;
};

moview::SampleChoices SoundChoices(const Shape& shape, std::uint32_t seconds) {
  moview::SampleChoices choices;
  choices.video = false;
  choices.frames = seconds;
  choices.framesPerSecond = 1;
  choices.soundRate = 22050;
  choices.channels = shape.channels;
  choices.bits = shape.bits;
  choices.ima4 = std::string(shape.format) == "ima4";
  return choices;
}

class SoundMediaPlay : public SoundWorld {
 protected:
  // A movie of that many seconds holding the sound; its samples as the
  // device plays them.
  SoundMedia& Load(const Shape& shape, std::uint32_t seconds, Frames* played, MovieRecord** into = nullptr) {
    const moview::SampleChoices choices = SoundChoices(shape, seconds);
    if (shape.avi) {
      MovieRecord& movie = NewMovie(static_cast<std::int32_t>(600 * seconds));
      movie.timeScale = 600;
      const moview::AviMovie written = moview::SampleAvi(choices);
      *played = AsPlayed(StoredSamples(written.sound->pcm, "avi ", shape.channels, shape.bits), shape.channels);
      if (into != nullptr) *into = &movie;
      return AddAviSound(movie, written);
    }
    MovieRecord& movie = NewMovie(static_cast<std::int32_t>(kRate * seconds));
    moview::Movie written = moview::SampleMovie(choices);
    written.timeScale = kRate;
    *played =
        AsPlayed(StoredSamples(written.tracks[0].sound->pcm, shape.format, shape.channels, shape.bits), shape.channels);
    if (into != nullptr) *into = &movie;
    return AddSound(movie, written);
  }

  // Frames of the recording from `first`, against the sound's from `from`.
  static void ExpectSame(const Frames& recorded, std::size_t first, const Frames& played, std::size_t from,
                         std::size_t frames) {
    ASSERT_GE(recorded.size(), 2 * (first + frames));
    ASSERT_GE(played.size(), 2 * (from + frames));
    for (std::size_t f = 0; f < frames; ++f) {
      ASSERT_EQ(recorded[2 * (first + f)], played[2 * (from + f)]) << "frame " << first + f;
      ASSERT_EQ(recorded[2 * (first + f) + 1], played[2 * (from + f) + 1]) << "frame " << first + f;
    }
  }
};

// Every stored shape plays sample for sample, its first sample at the
// moment the movie starts: the recording is the sound as stored.
TEST_F(SoundMediaPlay, EveryShapePlaysInStepWithTheClock) {
  const Shape shapes[] = {
      {"raw 8-bit mono", false, "raw ", 1, 8},    {"twos 16-bit stereo", false, "twos", 2, 16},
      {"ima4 mono", false, "ima4", 1, 16},        {"ima4 stereo", false, "ima4", 2, 16},
      {"AVI 16-bit stereo", true, "avi ", 2, 16}, {"AVI 8-bit mono", true, "avi ", 1, 8},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    Frames played;
    SoundMedia& sound = Load(shape, 4, &played);
    MovieRecord& movie = *sound.movie;
    sound.SetActive(true);
    SetRate(movie, kRateOne);
    ASSERT_TRUE(sound.HasOutput());
    Run(3000);
    const Frames recorded = TakeRecorded();
    ExpectSame(recorded, 0, played, 0, 3 * kRate);
    // Each forward fill told the file which bytes come next.
    EXPECT_GT(*static_cast<MemorySoundSource&>(*sound.source).hints, 0);
    movies_.clear();
    TakeRecorded();
  }
}

// The clock ran 300 ms past the start before the first buffer went out: the
// pieces that ended before then are not written, the one under the clock
// starts at the clock's sample.
TEST_F(SoundMediaPlay, ALateStartBeginsAtTheClocksSample) {
  Frames played;
  SoundMedia& sound = Load({"twos", false, "twos", 1, 16}, 3, &played);
  MovieRecord& movie = *sound.movie;
  sound.SetActive(true);
  SetRate(movie, kRateOne, false);
  Run(300, false);
  sound.Task();
  Run(1000);
  const Frames recorded = TakeRecorded();
  const std::size_t late = 300 * kRate / 1000;
  EXPECT_TRUE(std::all_of(recorded.begin(), recorded.begin() + 2 * late, [](std::int16_t s) { return s == 0; }));
  ExpectSame(recorded, late, played, late, kRate);
}

// The same at half speed, where each source frame plays twice: the trim
// of the first buffer is counted in source frames, so it takes twice as
// many frames of the expanded buffer, and the sound starts at the clock's
// sample, not half way there.
TEST_F(SoundMediaPlay, ALateStartAtHalfSpeedBeginsAtTheClocksSample) {
  Frames played;
  SoundMedia& sound = Load({"twos", false, "twos", 1, 16}, 3, &played);
  MovieRecord& movie = *sound.movie;
  sound.SetPlayFlags(0, 0x80);  // inserted frames repeat the last one
  sound.SetActive(true);
  SetRate(movie, kRateOne / 2, false);
  Run(600, false);  // 300 ms of movie time
  sound.Task();
  Run(1000);
  const Frames recorded = TakeRecorded();
  const std::size_t late = 600 * kRate / 1000;
  const std::size_t clockSample = 300 * kRate / 1000;
  // Each played frame is a source frame from the clock's sample on, twice.
  std::size_t best = 0;
  std::ptrdiff_t bestShift = 0;
  for (std::ptrdiff_t shift = -4; shift <= 4; ++shift) {
    std::size_t same = 0;
    for (std::size_t j = 0; j < 2000; ++j) {
      const std::size_t source = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(2 * clockSample + j) + shift) / 2;
      if (recorded[2 * (late + j)] == played[2 * source]) ++same;
    }
    if (same > best) {
      best = same;
      bestShift = shift;
    }
  }
  EXPECT_EQ(best, 2000u) << "best shift " << bestShift;
}

// The device runs dry while the movie's task is held up; the next task
// starts the sound again at the clock's sample.
TEST_F(SoundMediaPlay, AnUnderrunRestartsAtTheClock) {
  Frames played;
  SoundMedia& sound = Load({"twos", false, "twos", 2, 16}, 6, &played);
  MovieRecord& movie = *sound.movie;
  sound.SetActive(true);
  SetRate(movie, kRateOne);
  Run(1000);
  Run(3000, false);
  EXPECT_EQ(sound.queuedCount.load(), 0);
  Run(1000);
  const Frames recorded = TakeRecorded();
  ExpectSame(recorded, 0, played, 0, 2 * kRate);              // what was queued ahead
  const std::size_t restart = 4 * kRate + 40 * kRate / 1000;  // the first task after the gap
  ExpectSame(recorded, restart, played, restart, kRate / 2);
  EXPECT_TRUE(std::all_of(recorded.begin() + 2 * 3 * kRate + 2 * kRate / 10, recorded.begin() + 2 * 4 * kRate,
                          [](std::int16_t s) { return s == 0; }));
}

// At rate 2 every second sample plays; back at rate 1 the sound plays at
// its own speed again, from the clock.
TEST_F(SoundMediaPlay, RateChangesKeepTheSoundOnTheClock) {
  Frames played;
  SoundMedia& sound = Load({"twos", false, "twos", 1, 16}, 8, &played);
  MovieRecord& movie = *sound.movie;
  sound.SetActive(true);
  SetRate(movie, kRateOne);
  Run(1000);
  SetRate(movie, 2 * kRateOne);
  Run(1000);
  SetRate(movie, kRateOne);
  Run(1000);
  const Frames recorded = TakeRecorded();
  ExpectSame(recorded, 0, played, 0, kRate);
  // One second at rate 2 covers movie time 1 s to 3 s.
  const std::size_t fast = kRate;
  std::size_t matched = 0;
  for (std::size_t f = 0; f < kRate / 2; ++f) {
    if (recorded[2 * (fast + f)] == played[2 * (kRate + 2 * f)] ||
        recorded[2 * (fast + f)] == played[2 * (kRate + 2 * f + 1)])
      ++matched;
  }
  EXPECT_GT(matched, kRate / 2 - 8);
  ExpectSame(recorded, 2 * kRate, played, 3 * kRate, kRate / 2);
}

// Backward from a time: the pieces are queued from there down, each
// reversed, and the first sound heard is the sample just before the clock,
// whether the clock stands inside a piece or where one starts.
TEST_F(SoundMediaPlay, PlayingBackwardReversesTheSound) {
  for (const std::size_t from : {std::size_t{37485}, std::size_t{44100}}) {
    SCOPED_TRACE(from);
    Frames played;
    SoundMedia& sound = Load({"twos", false, "twos", 2, 16}, 3, &played);
    ASSERT_EQ(sound.chunks[24].startTime, 44100);  // a piece starts at 2 s
    MovieRecord& movie = *sound.movie;
    movie.anchorTime = static_cast<std::int32_t>(from);
    sound.GoToTime(movie.anchorTime);
    sound.SetActive(true);
    SetRate(movie, -kRateOne);
    Run(1500);
    const Frames recorded = TakeRecorded();
    ASSERT_GE(recorded.size(), 2 * kRate);
    for (std::size_t j = 0; j < kRate; ++j) {
      ASSERT_EQ(recorded[2 * j], played[2 * (from - 1 - j)]) << "frame " << j;
      ASSERT_EQ(recorded[2 * j + 1], played[2 * (from - 1 - j) + 1]) << "frame " << j;
    }
    movies_.clear();
    TakeRecorded();
  }
}

// Tracks whose tables place no sound at all load with no pieces: an edit
// at the slowest rate puts every sample past the movie's end, and chunks of
// no samples hold none. Such a sound plays either way, silently.
TEST_F(SoundMediaPlay, ASoundWithNoPiecesPlaysSilentlyEitherWay) {
  const auto noSamplesPerChunk = [](moview::Bytes& file) {
    const auto stsc = std::search(file.begin(), file.end(), std::begin("stsc"), std::end("stsc") - 1);
    ASSERT_NE(stsc, file.end());
    const std::size_t data = static_cast<std::size_t>(stsc - file.begin()) + 4;
    const std::uint32_t runs = platform::LoadBigEndianU32(&file[data + 4]);
    for (std::uint32_t i = 0; i < runs; ++i) platform::StoreField(&file[data + 8 + 12 * i + 4], 0, 4);
  };
  struct Case {
    const char* name;
    std::optional<moview::Edit> edit;
    bool emptyChunks;
  } cases[] = {
      {"an edit at the slowest rate", moview::Edit{2 * kRate, 0, 1}, false},
      {"chunks of no samples", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    moview::Movie written = moview::SampleMovie(SoundChoices({"twos", false, "twos", 2, 16}, 2));
    written.timeScale = kRate;
    if (c.edit) written.tracks[0].edits = std::vector<moview::Edit>{*c.edit};
    moview::Bytes file = moview::WriteMovieAtomFile(written);
    if (c.emptyChunks) noSamplesPerChunk(file);
    MovieRecord& movie = NewMovie(static_cast<std::int32_t>(2 * kRate));
    SoundMedia& sound = AddSoundFile(movie, file);
    ASSERT_TRUE(sound.chunks.empty());
    movie.anchorTime = static_cast<std::int32_t>(kRate);
    sound.GoToTime(movie.anchorTime);
    sound.SetActive(true);
    for (const std::int32_t rate : {-kRateOne, kRateOne, -kRateOne}) {
      SetRate(movie, rate);
      Run(300);
    }
    const Frames recorded = TakeRecorded();
    EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](std::int16_t s) { return s == 0; }));
    movies_.clear();
  }
}

// Volume 0 gives the port back; volume 256 takes it again and starts at
// the clock.
TEST_F(SoundMediaPlay, SilencingClosesTheOutputAndFullVolumeReopensIt) {
  Frames played;
  SoundMedia& sound = Load({"raw", false, "raw ", 1, 8}, 4, &played);
  MovieRecord& movie = *sound.movie;
  sound.SetActive(true);
  SetRate(movie, kRateOne);
  Run(1000);
  sound.SetVolume(0);
  EXPECT_FALSE(sound.HasOutput());
  EXPECT_FALSE(SoundOutput().ports[0].inUse);
  Run(1000);
  TakeRecorded();
  sound.SetVolume(256);
  ASSERT_TRUE(sound.HasOutput());
  Run(1000);
  // The device started recording again when the output reopened, at 2 s.
  ExpectSame(TakeRecorded(), 0, played, 2 * kRate, kRate / 2);
}

// The callback's thread may read the record whatever memory it is in: a
// system that refuses to lock its pages still loads and plays the sound.
TEST_F(SoundMediaPlay, ASoundLoadsWhenItsPagesCannotBeLocked) {
  platform::test_hooks::RefusePageLocks(true);
  Frames played;
  SoundMedia& sound = Load({"raw", false, "raw ", 1, 8}, 2, &played);
  platform::test_hooks::RefusePageLocks(false);
  EXPECT_TRUE(sound.IsTagged());
  EXPECT_FALSE(sound.pagesLocked);
  sound.SetActive(true);
  SetRate(*sound.movie, kRateOne);
  Run(500);
  ExpectSame(TakeRecorded(), 0, played, 0, kRate / 4);
}

// An AVI sound stream the output cannot take is no sound: channels other
// than one or two, sizes other than 8 or 16 bits, rates below 1 Hz or
// beyond what a 16.16 rate holds.
TEST_F(SoundMediaPlay, AviStreamsOfShapesTheOutputCannotTakeAreRefused) {
  moview::SampleChoices choices = SoundChoices({"avi", true, "avi ", 1, 8}, 1);
  const moview::Bytes file = moview::WriteAviFile(moview::SampleAvi(choices));
  movielib::core::moviefile::MemoryMovieData data(file);
  movielib::core::moviefile::AviContents read;
  ASSERT_EQ(movielib::core::moviefile::ReadAviFile(data, 0, &read), 0);
  struct Case {
    std::uint16_t channels, bits;
    std::uint32_t rate;
    std::int32_t error;
  };
  const Case cases[] = {{1, 8, 22050, 0},      {3, 8, 22050, -2010}, {1, 24, 22050, -2010},
                        {1, 12, 22050, -2010}, {2, 16, 65535, 0},    {2, 16, 65536, -2010}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " x " << c.bits << " at " << c.rate);
    movielib::core::moviefile::AviContents contents = read;
    contents.sound->channels = c.channels;
    contents.sound->bitsPerSample = c.bits;
    contents.sound->samplesPerSecond = c.rate;
    std::unique_ptr<SoundMedia> medium;
    std::int32_t duration = 0;
    EXPECT_EQ(LoadAviSoundMedia(contents, nullptr, nullptr, 600, 256, &medium, &duration), c.error);
    EXPECT_EQ(medium != nullptr, c.error == 0);
  }
}

// Two movies, one output port: the first to play holds it, the other stays
// silent until the port is free and it starts again.
TEST_F(SoundMediaPlay, TwoMoviesShareTheOnePort) {
  Frames first, second;
  MovieRecord* a = nullptr;
  MovieRecord* b = nullptr;
  SoundMedia& one = Load({"twos", false, "twos", 1, 16}, 4, &first, &a);
  SoundMedia& two = Load({"raw", false, "raw ", 2, 8}, 4, &second, &b);
  one.SetActive(true);
  two.SetActive(true);
  SetRate(*a, kRateOne);
  SetRate(*b, kRateOne);
  EXPECT_TRUE(one.HasOutput());
  EXPECT_FALSE(two.HasOutput());
  Run(1000);
  ExpectSame(TakeRecorded(), 0, first, 0, kRate);
  SetRate(*a, 0);
  EXPECT_FALSE(one.HasOutput());
  SetRate(*b, 0);
  SetRate(*b, kRateOne);
  ASSERT_TRUE(two.HasOutput());
  Run(1000);
  ExpectSame(TakeRecorded(), 0, second, kRate, kRate / 2);
}

// With the port's volume control off, the volume goes into the samples.
TEST_F(SoundMediaPlay, SoftwareVolumeScalesTheSamples) {
  WriteHost("c/WINDOWS/CVW.INI", "[Sound 32]\nVolControl=1\n");
  StartSoundOutput();
  Frames played;
  SoundMedia& sound = Load({"twos", false, "twos", 1, 16}, 2, &played);
  sound.SetVolume(128);
  sound.SetActive(true);
  SetRate(*sound.movie, kRateOne);
  ASSERT_FALSE(sound.hardwareVolume);
  Run(1000);
  for (std::int16_t& s : played) {
    const int scaled = 2 * (((s < 0 ? -s : s) >> 1) * 128 >> 8);
    s = static_cast<std::int16_t>(s < 0 ? -scaled : scaled);
  }
  ExpectSame(TakeRecorded(), 0, played, 0, kRate / 2);
}

// Of a movie's sound tracks only the first enabled one sounds, even when
// another port is free for the second; disabling the first hands the sound
// to the second, at the clock.
TEST_F(SoundMediaPlay, OnlyTheFirstEnabledSoundOfAMovieSounds) {
  platform::test_hooks::UseWaveOutputs({"Speakers"});
  StartSoundOutput();
  ASSERT_EQ(SoundOutput().portCount, 2u);
  Frames first, second;
  MovieRecord* movie = nullptr;
  SoundMedia& one = Load({"twos", false, "twos", 1, 16}, 4, &first, &movie);
  const moview::SampleChoices choices = SoundChoices({"raw", false, "raw ", 1, 8}, 4);
  moview::Movie written = moview::SampleMovie(choices);
  written.timeScale = kRate;
  second = AsPlayed(StoredSamples(written.tracks[0].sound->pcm, "raw ", 1, 8), 1);
  SoundMedia& two = AddSound(*movie, written);
  one.SetActive(true);
  two.SetActive(true);
  SetRate(*movie, kRateOne);
  EXPECT_TRUE(one.HasOutput());
  EXPECT_FALSE(two.HasOutput());
  Run(1000);
  one.SetEnabled(false);
  EXPECT_FALSE(one.HasOutput());
  ASSERT_TRUE(two.HasOutput());
  EXPECT_EQ(two.deviceId, 0u);  // the port the first one gave back
  one.SetEnabled(true);
  EXPECT_TRUE(one.HasOutput());
  EXPECT_FALSE(two.HasOutput());
}

class SoundMediaSamples : public SoundWorld {
 protected:
  void SetUp() override {
    SoundWorld::SetUp();
    ASSERT_EQ(Call(kCoreRegisterClient), 0);
  }
  void TearDown() override {
    Call(kCoreUnregisterClient);
    SoundWorld::TearDown();
  }
};

// Samples are read from the piece that holds them: IMA4 in whole packets.
TEST_F(SoundMediaSamples, ReadSampleGivesThePiecesBytes) {
  struct Case {
    Shape shape;
    std::int32_t mediaTime;
    std::int32_t firstSample;
    std::int32_t bytesPerSample;
  };
  const Case cases[] = {
      {{"twos", false, "twos", 1, 16}, 100, 100, 2},
      {{"ima4 stereo", false, "ima4", 2, 16}, 100, 64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape.name);
    const moview::SampleChoices choices = SoundChoices(c.shape, 1);
    moview::Movie written = moview::SampleMovie(choices);
    written.timeScale = kRate;
    MovieRecord& movie = NewMovie(kRate);
    SoundMedia& sound = AddSound(movie, written);
    BlockTable* table = nullptr;
    ASSERT_NE(table = OwnTable(), nullptr);
    const BlockHandle handle = table->New(1);
    SampleRead read;
    read.data = handle;
    read.mediaTime = c.mediaTime;
    read.maxCount = 1000;
    ASSERT_EQ(sound.ReadSample(read), 0);
    EXPECT_EQ(read.sampleTime, c.firstSample);
    EXPECT_EQ(read.descriptionIndex, 1);
    const auto& pcm = written.tracks[0].sound->pcm;
    table->Lock(handle);
    const auto* data = static_cast<const std::uint8_t*>(table->Pointer(handle));
    const std::size_t at = c.bytesPerSample != 0 ? static_cast<std::size_t>(c.firstSample * c.bytesPerSample)
                                                 : static_cast<std::size_t>(c.firstSample / 64 * 68);
    ASSERT_EQ(std::memcmp(data, pcm.data() + at, static_cast<std::size_t>(read.size)), 0);
    table->Unlock(handle);
    if (c.bytesPerSample == 0) {
      EXPECT_EQ(read.count, 960);  // whole packets, at most the count asked for
      EXPECT_EQ(read.size, 15 * 68);
    }
    // Past the sound's end there is no sample.
    read.mediaTime = sound.endTime;  // movie time is media time here
    EXPECT_EQ(sound.ReadSample(read), -2015);

    ASSERT_EQ(sound.GetSampleDescription(1, handle), 0);
    CinSoundInfo info{};
    table->Lock(handle);
    std::memcpy(&info, table->Pointer(handle), sizeof info);
    table->Unlock(handle);
    EXPECT_EQ(info.size, 36u);
    EXPECT_EQ(info.channels, c.shape.channels);
    EXPECT_EQ(info.sampleBits, 16);
    EXPECT_EQ(info.sampleRate, 22050u << 16);
    EXPECT_EQ(sound.GetSampleDescription(2, handle), kCoreErrParameter);
    table->Dispose(handle);
    movies_.clear();
  }
}

}  // namespace
}  // namespace cincore::test_support
