// Movies written at every raw depth play through the library into a window
// of the layer: at set clock times the window shows the frame due, pixel
// for pixel as the layer shows the source picture; stepping, play ranges,
// rates and the end; the frame log; AVI files; a description no
// decompressor takes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "block_table.h"
#include "client_records.h"
#include "movie/movie_routines.h"
#include "movie/playback_functions.h"
#include "time/movie_clock.h"
#include "video/video_media.h"
#include "video/video_playback_test_support.h"

namespace cincore::test_support {
namespace {

TEST_F(VideoPlayback, EveryRawDepthShowsTheFrameDueAtItsTime) {
  for (std::uint16_t depth : {1, 2, 4, 8, 16, 24, 32, 34, 36, 40}) {
    SCOPED_TRACE(depth);
    const CinMovie movie = Open(MovieOfDepth(depth));
    ASSERT_NE(movie, 0u);
    platform::test_hooks::SetClock(kStartMs);
    SetMovieRate(movie, 0x10000);  // 10 frames a second from kStartMs
    TaskAt(movie, kStartMs);
    EXPECT_TRUE(Shows(SourceColours(depth, 0)));
    TaskAt(movie, kStartMs + 350);
    EXPECT_TRUE(Shows(SourceColours(depth, 3)));
    if (depth == 24) {
      EXPECT_FALSE(Shows(SourceColours(depth, 4)));
    }
    SetMovieRate(movie, 0);
  }
}

TEST_F(VideoPlayback, RatesPlayRangesAndTheEnd) {
  const CinMovie movie = Open(MovieOfDepth(24));
  ASSERT_NE(movie, 0u);
  // Twice the rate: frame 4 after 200 ms.
  SetMovieRate(movie, 0x20000);
  TaskAt(movie, kStartMs + 200);
  EXPECT_TRUE(Shows(SourceColours(24, 4)));
  EXPECT_EQ(IsMovieDone(movie), 0);
  TaskAt(movie, kStartMs + 600);
  EXPECT_EQ(IsMovieDone(movie), 1);
  // Backward from the end.
  SetMovieRate(movie, -0x10000);
  TaskAt(movie, kStartMs + 850);
  EXPECT_TRUE(Shows(SourceColours(24, 7)));
  EXPECT_EQ(IsMovieDone(movie), 0);
  SetMovieRate(movie, 0);

  // A play range of frames 2 to 4: a time past it moves to its last unit,
  // and a movie playing in it is done one unit before its end.
  SetMoviePlayRange(movie, 120, 180);
  EXPECT_EQ(GetMovieTimeNow(*ValidateMovie(movie)), 299);
  CinTimeRecord start{120, 0, 600, 0};
  GoToMovieTime(movie, &start);
  TaskAt(movie, kStartMs + 1000);
  EXPECT_TRUE(Shows(SourceColours(24, 2)));
  SetMovieRate(movie, 0x10000);
  platform::test_hooks::SetClock(kStartMs + 1000 + 250);
  EXPECT_EQ(IsMovieDone(movie), 0);
  platform::test_hooks::SetClock(kStartMs + 1000 + 300);
  EXPECT_EQ(IsMovieDone(movie), 1);
  SetMovieRate(movie, 0);
  SetMoviePlayRange(movie, -1, 0);
  EXPECT_EQ(IsMovieDone(movie), 0);
}

TEST_F(VideoPlayback, StepsByFramesAndKeyFrames) {
  // Sync samples every fifth frame, 60 units a frame.
  const CinMovie movie = Open(MovieOfDepth(24));
  ASSERT_NE(movie, 0u);
  EXPECT_EQ(StepMovieFrames(movie, 0, 3), 180);
  EXPECT_EQ(StepMovieFrames(movie, 200, -1), 120);
  EXPECT_EQ(StepMovieFrames(movie, 600, -1), 540);
  EXPECT_EQ(StepMovieSampleTimes(movie, 130, 0), 130);
  EXPECT_EQ(StepMovieSampleTimes(movie, 130, 2), 240);
  EXPECT_EQ(StepMovieKeyFrames(movie, 0, 1), 0);
  EXPECT_EQ(StepMovieKeyFrames(movie, 10, 1), 300);
  EXPECT_EQ(StepMovieKeyFrames(movie, 250, 0), 0);
  EXPECT_EQ(StepMovieKeyFrames(movie, 400, -2), 0);
  EXPECT_EQ(CountMovieFramesInRange(movie, -1, 0), 10);
  EXPECT_EQ(CountMovieFramesInRange(movie, 60, 120), 2);
  EXPECT_EQ(CountMovieFramesInRange(movie, 600, 0), 1);
  // The whole movie holds its ten frames: the end row is no frame.
  EXPECT_EQ(CountMovieFramesInRange(movie, 0, 600), 10);
  EXPECT_EQ(CountMovieFramesInRange(movie, 300, 300), 5);
  EXPECT_EQ(GetMovieFrameNumber(movie, 250), 5);
  // Stepping the clock there shows that frame, decoded from its own sample.
  CinTimeRecord time{240, 0, 600, 0};
  GoToMovieTime(movie, &time);
  TaskAt(movie, kStartMs + 10);
  EXPECT_TRUE(Shows(SourceColours(24, 4)));
}

// A range counts the frames that start in it: one inside the last frame
// holds none, as one inside any other frame does; the whole movie holds its
// ten frames, and a range at the movie's end counts the last frame.
TEST_F(VideoPlayback, ARangeCountsTheFramesThatStartInIt) {
  moview::SampleChoices choices;
  choices.width = kWidth;
  choices.height = kHeight;
  choices.depth = 24;
  moview::Movie written = moview::SampleMovie(choices);
  written.timeScale = 1000;  // ten frames of 100 units, 1,000 ms
  written.tracks[0].timeScale = 1000;
  written.tracks[0].edits.reset();
  for (moview::Sample& sample : written.tracks[0].samples) sample.duration = 100;
  const CinMovie movie = Open(moview::WriteMovieAtomFile(written));
  ASSERT_NE(movie, 0u);
  ASSERT_EQ(ValidateMovie(movie)->duration, 1000);
  struct Case {
    std::int32_t start, duration, count;
  };
  for (const Case c : {Case{901, 50, 0}, Case{950, 49, 0}, Case{901, 99, 0}, Case{401, 50, 0}, Case{900, 100, 1},
                       Case{850, 100, 1}, Case{0, 1000, 10}, Case{1000, 0, 1}, Case{0, 0, 0}, Case{300, 350, 4}}) {
    EXPECT_EQ(CountMovieFramesInRange(movie, c.start, c.duration), c.count) << c.start << ", " << c.duration;
  }
}

TEST_F(VideoPlayback, TheFrameLogListsEachDecodeAndARunGoesOnFromTheImageDecodedLast) {
  // Sync samples every fifth frame, 60 units a frame; sample n + 1 is frame n.
  const CinMovie movie = Open(MovieOfDepth(24));
  ASSERT_NE(movie, 0u);
  std::vector<std::uint32_t> block(12 + 4 * 6);  // the header and six records
  auto* log = reinterpret_cast<FrameLogHeader*>(block.data());
  log->size = static_cast<std::uint32_t>(block.size() * 4);
  log->type = 1;
  SetMovieFrameLog(movie, log);
  EXPECT_EQ(log->capacity, 6u);
  const auto* records = reinterpret_cast<const FrameLogRecord*>(log + 1);
  auto showFrame = [&](std::int32_t frame, std::uint32_t ms) {
    CinTimeRecord time{static_cast<std::uint32_t>(frame * 60), 0, 600, 0};
    GoToMovieTime(movie, &time);
    TaskAt(movie, ms);
    return Shows(SourceColours(24, static_cast<std::uint32_t>(frame)));
  };
  constexpr std::uint32_t kSync = kFrameLogSyncStart;
  constexpr std::uint32_t kKept = kFrameLogOffscreen;
  constexpr std::uint32_t kDue = kFrameLogDue;

  // Frame 3: its group decoded from the sync sample, only frame 3 drawn.
  EXPECT_TRUE(showFrame(3, kStartMs + 10));
  ASSERT_EQ(log->total, 4u);
  const std::uint32_t firstRun[] = {1 | kSync | kKept, 2 | kKept, 3 | kKept, 4 | kDue | kKept};
  for (std::size_t n = 0; n < 4; ++n) EXPECT_EQ(records[n].sample, firstRun[n]) << n;
  EXPECT_EQ(records[3].sampleMs, MovieTimeToMs(*ValidateMovie(movie), 180));
  // The next frame decodes only itself; the frame on the screen is not drawn again.
  EXPECT_TRUE(showFrame(4, kStartMs + 20));
  EXPECT_TRUE(showFrame(4, kStartMs + 30));
  ASSERT_EQ(log->total, 5u);
  EXPECT_EQ(records[4].sample, 5 | kDue | kKept);
  // Frame 7, in the next group: three more, the log wrapping after six.
  EXPECT_TRUE(showFrame(7, kStartMs + 40));
  EXPECT_EQ(log->total, 8u);
  EXPECT_EQ(log->wraps, 1u);
  EXPECT_EQ(log->next, 2u);
  EXPECT_EQ(records[5].sample, 6 | kSync | kKept);
  EXPECT_EQ(records[0].sample, 7 | kKept);
  EXPECT_EQ(records[1].sample, 8 | kDue | kKept);
  // A next index the caller moved past the records goes back to the first.
  log->next = 500;
  EXPECT_TRUE(showFrame(8, kStartMs + 50));
  EXPECT_EQ(records[0].sample, 9 | kDue | kKept);
  EXPECT_EQ(log->next, 1u);
  SetMovieFrameLog(movie, nullptr);
  EXPECT_TRUE(showFrame(9, kStartMs + 60));
  EXPECT_EQ(log->total, 9u);
}

// Samples are read by media time: a medium of 1200 units a second in a movie
// of 600 answers each sample with its start and length in its own units,
// and its stored description (86 bytes, whatever the file's entry holds
// after them) with that size.
TEST_F(VideoPlayback, SamplesAreReadInTheirMediasTime) {
  moview::SampleChoices choices;
  choices.width = kWidth;
  choices.height = kHeight;
  choices.depth = 24;
  moview::Movie written = moview::SampleMovie(choices);
  moview::Track& video = written.tracks[0];
  video.timeScale = 1200;
  for (moview::Sample& sample : video.samples) sample.duration *= 2;
  // An extension atom after the description's 86 bytes, as writers add.
  moview::Bytes& description = video.descriptions[0];
  const moview::Bytes extension = moview::AtomBytes("pasp", {0, 0, 0, 1, 0, 0, 0, 1});
  description.insert(description.end(), extension.begin(), extension.end());
  platform::StoreField(description.data(), static_cast<std::uint32_t>(description.size()), 4);
  const CinMovie movie = Open(moview::WriteMovieAtomFile(written));
  ASSERT_NE(movie, 0u);
  CinFindTrackArgs find{movie, 1, CIN_MEDIA_VIDEO, CIN_TRACK_BY_TYPE};
  CinTrackArgs track{static_cast<CinTrack>(Call(kCoreFindMovieTrackOfType, &find))};
  const auto media = static_cast<CinMedia>(Call(kCoreGetTrackMedia, &track));
  ASSERT_NE(media, 0u);
  BlockTable& blocks = *OwnBlockTable(GetClientRecord());
  const BlockHandle data = blocks.New(0);
  const BlockHandle stored = blocks.New(0);
  struct Case {
    std::int32_t mediaTime, sampleTime, frame;
  };
  // Frames are 120 media units long.
  for (const Case c : {Case{0, 0, 0}, Case{900, 840, 7}, Case{1100, 1080, 9}}) {
    SCOPED_TRACE(c.mediaTime);
    std::int32_t size = 0, time = -1, duration = 0, index = 0, count = 0, flags = -1;
    CinReadSampleArgs read{media, data, 0, &size, c.mediaTime, &time, &duration, stored, &index, 0, &count, &flags};
    ASSERT_EQ(Call(kCoreReadMediaSample, &read), 0);
    EXPECT_EQ(time, c.sampleTime);
    EXPECT_EQ(duration, 120);
    EXPECT_EQ(index, 1);
    const moview::Bytes frame = moview::RawFrame(kWidth, kHeight, 24, static_cast<std::uint32_t>(c.frame));
    ASSERT_EQ(size, static_cast<std::int32_t>(frame.size()));
    blocks.Lock(data);
    EXPECT_EQ(std::memcmp(blocks.Pointer(data), frame.data(), frame.size()), 0);
    blocks.Unlock(data);
    ASSERT_EQ(blocks.Size(stored), std::size_t{CIN_NATIVE_DESCRIPTION_BYTES});
    CinImageDescription native{};
    blocks.Lock(stored);
    std::memcpy(&native, blocks.Pointer(stored), CIN_NATIVE_DESCRIPTION_BYTES);
    blocks.Unlock(stored);
    EXPECT_EQ(native.size, CIN_NATIVE_DESCRIPTION_BYTES);
    EXPECT_EQ(native.width, kWidth);
  }
  std::int32_t size = 0;
  CinReadSampleArgs past{media, data, 0, &size, 1200, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr};
  EXPECT_EQ(Call(kCoreReadMediaSample, &past), kCoreErrTimeOutside);
  blocks.Dispose(data);
  blocks.Dispose(stored);
}

TEST_F(VideoPlayback, AviFramesPlayAlike) {
  moview::SampleChoices choices;
  choices.width = kWidth;
  choices.height = kHeight;
  choices.frames = 6;
  const CinMovie movie = Open(moview::WriteAviFile(moview::SampleAvi(choices)));
  ASSERT_NE(movie, 0u);
  SetMovieRate(movie, 0x10000);
  TaskAt(movie, kStartMs + 250);
  // AVI frames store blue, green, red where movie frames store red, green, blue.
  std::vector<Rgb> colours = SourceColours(24, 2);
  for (Rgb& c : colours) std::swap(c.r, c.b);
  EXPECT_TRUE(Shows(colours));
}

// The main header's size becomes the movie's box as it stands; a size no
// window could have still plays without its arithmetic overflowing.
TEST_F(VideoPlayback, AviMainHeaderSizesBeyondAnyScreenPlayWithoutOverflow) {
  moview::SampleChoices choices;
  choices.width = kWidth;
  choices.height = kHeight;
  choices.frames = 6;
  const moview::Bytes whole = moview::WriteAviFile(moview::SampleAvi(choices));
  const std::size_t avih = std::string(whole.begin(), whole.end()).find("avih") + 8;
  for (const std::uint32_t size : {0x40000000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    moview::Bytes file = whole;
    platform::StoreField(&file[avih + 32], size, 4, platform::ByteOrder::kLittle);
    platform::StoreField(&file[avih + 36], size, 4, platform::ByteOrder::kLittle);
    const CinMovie movie = Open(file);
    ASSERT_NE(movie, 0u);
    SetMovieRate(movie, 0x10000);
    TaskAt(movie, kStartMs + 250);
    SetMovieRate(movie, 0);
  }
}

// A bitmap height that makes no picture drops the video, -2^31 (which has
// no magnitude) as 0 does: without sound there is no movie, with it the
// sound plays alone.
TEST_F(VideoPlayback, AviBitmapHeightsOfNoPictureDropTheVideo) {
  for (const std::uint32_t height : {0u, 0x80000000u}) {
    for (const std::uint32_t soundRate : {0u, 11025u}) {
      SCOPED_TRACE(testing::Message() << "height " << height << ", sound " << soundRate);
      moview::SampleChoices choices;
      choices.width = kWidth;
      choices.height = kHeight;
      choices.frames = 6;
      choices.soundRate = soundRate;
      moview::Bytes file = moview::WriteAviFile(moview::SampleAvi(choices));
      const std::size_t strf = std::string(file.begin(), file.end()).find("strf") + 8;
      platform::StoreField(&file[strf + 8], height, 4, platform::ByteOrder::kLittle);
      std::int32_t error = 0;
      const CinMovie movie = Open(file, &error);
      if (soundRate == 0) {
        EXPECT_EQ(movie, 0u);
        EXPECT_EQ(error, kCoreErrBadMovie);
        continue;
      }
      ASSERT_NE(movie, 0u);
      EXPECT_EQ(ValidateMovie(movie)->video, nullptr);
      EXPECT_FALSE(ValidateMovie(movie)->sound.empty());
    }
  }
}

TEST_F(VideoPlayback, ADescriptionNoDecompressorTakesDropsTheVideoAndTheRestPlays) {
  for (const std::uint32_t soundRate : {0u, 11025u}) {
    SCOPED_TRACE(soundRate);
    moview::SampleChoices choices;
    choices.soundRate = soundRate;
    moview::Movie written = moview::SampleMovie(choices);
    written.tracks[0].descriptions[0] = moview::ImageDescription("xyz ", 32, 24, 24);
    std::int32_t error = 0;
    Call(kCoreClearFirstError);
    const CinMovie movie = Open(moview::WriteMovieAtomFile(written), &error);
    EXPECT_EQ(Call(kCoreGetFirstError), -2004);
    if (soundRate == 0) {
      // Nothing else to play: no movie.
      EXPECT_EQ(movie, 0u);
      EXPECT_EQ(error, kCoreErrBadMovie);
      continue;
    }
    ASSERT_NE(movie, 0u);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ValidateMovie(movie)->video, nullptr);
    EXPECT_FALSE(ValidateMovie(movie)->sound.empty());
    RECT box{};
    GetMovieTracksRect(movie, &box);
    EXPECT_EQ(box.right - box.left, 0);
  }
}

// The palette of a movie holds every colour of its table, the last one
// too; the entries after them are black, and a run of black entries at the
// palette's end is cut to one.
TEST_F(VideoPlayback, ThePaletteHoldsEveryColourOfTheMoviesTable) {
  struct Case {
    const char* what;
    std::uint16_t depth;
    std::vector<Rgb> own;  // the movie's own table, instead of the writer's grey one
    std::size_t count;     // the palette's entries
  };
  const std::vector<Rgb> distinct{{0x10, 0xF0, 0x5A}, {0x20, 0xE0, 0x5A}, {0x30, 0xD0, 0x5A}, {0x40, 0xC0, 0x5A},
                                  {0x50, 0xB0, 0x5A}, {0x60, 0xA0, 0x5A}, {0x70, 0x90, 0x5A}, {0x80, 0x80, 0x5A}};
  const std::vector<Rgb> blackEnd{{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}, {0, 0, 0}, {0, 0, 0},
                                  {0, 0, 0}};
  const Case cases[] = {
      {"its own table", 8, distinct, 9},
      {"black at its end", 8, blackEnd, 4},
      {"the grey table", 8, {}, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    moview::SampleChoices choices;
    choices.width = kWidth;
    choices.height = kHeight;
    choices.depth = c.depth;
    choices.palette = c.depth == 8;
    moview::Movie written = moview::SampleMovie(choices);
    if (!c.own.empty()) {
      std::vector<moview::ColourEntry> table;
      for (std::size_t i = 0; i < c.own.size(); ++i)
        table.push_back({static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(c.own[i].r * 0x101),
                         static_cast<std::uint16_t>(c.own[i].g * 0x101), static_cast<std::uint16_t>(c.own[i].b * 0x101)});
      written.colourTable = table;
    }
    const CinMovie movie = Open(moview::WriteMovieAtomFile(written));
    ASSERT_NE(movie, 0u);
    std::vector<std::uint8_t> block(4 + 4 * 256, 0);
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    ASSERT_EQ(GetMoviePaletteEntries(movie, palette), 1);
    EXPECT_EQ(palette->palNumEntries, c.count);
    const std::vector<Rgb> colours = c.own.empty() ? TableColours(c.depth) : c.own;
    for (std::size_t i = 0; i < std::min<std::size_t>(colours.size(), palette->palNumEntries); ++i) {
      const PALETTEENTRY& e = palette->palPalEntry[i];
      EXPECT_EQ(e.peRed, colours[i].r) << i;
      EXPECT_EQ(e.peGreen, colours[i].g) << i;
      EXPECT_EQ(e.peBlue, colours[i].b) << i;
      EXPECT_EQ(e.peFlags, PC_NOCOLLAPSE) << i;
    }
    Dispose(movie);
  }
}

TEST_F(VideoPlayback, AccessorsRefuseAMadeUpMovie) {
  // Any number that is no live movie of the thread is refused.
  EXPECT_EQ(GetVideoDescriptionAtTime(0x12345678, 0), nullptr);
  EXPECT_EQ(DecodeVideoFrameAtTime(0x12345678, 0, nullptr), kCoreErrBadMovie);
}

}  // namespace
}  // namespace cincore::test_support
