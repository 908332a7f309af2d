// Text tracks the writer makes play through the library into a window of
// the layer: at set times the window shows each sample's picture with its
// highlight, pixel for pixel as golden images drawn through the layer's own
// text calls; the highlight settings; the search through the API with the
// match shown; stepping and counting; what the loader refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "block_table.h"
#include "client_records.h"
#include "memory_exports.h"
#include "movie/movie_record.h"
#include "movie/movie_routines.h"
#include "movie/playback_functions.h"
#include "text/text_media.h"
#include "text/text_playback_test_support.h"
#include "time/movie_clock.h"
#include "time/sample_index.h"

namespace cincore::test_support {
namespace {

COLORREF SystemHighlight() { return static_cast<COLORREF>(GetSysColor(COLOR_HIGHLIGHT)); }

class TextPlayback : public VideoPlayback {
 protected:
  void TearDown() override {
    WritePrivateProfileStringA("Cinevo for Windows 32", nullptr, nullptr, "CVW.INI");
    VideoPlayback::TearDown();
  }

  // The movie at time t, its task run and the window's messages taken, so
  // that a real desktop shows what was drawn.
  void ShowAt(CinMovie movie, std::int32_t t) {
    const CinTimeRecord time{static_cast<std::uint32_t>(t), 0, 600, 0};
    GoToMovieTime(movie, &time);
    TaskAt(movie, kStartMs);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageA(&message);
  }
  ::testing::AssertionResult ShowsText(const std::vector<Rgb>& golden) {
    return Shows(golden, nullptr, kTextWidth, kTextHeight);
  }
  static TextMedia& TextOf(CinMovie movie) { return static_cast<TextMedia&>(*ValidateMovie(movie)->textMediaAlt); }
  std::int32_t Find(CinMovie movie, const std::string& text, std::uint32_t flags, std::int32_t* time = nullptr,
                    std::int32_t* offset = nullptr) {
    CinFindTextArgs args{movie, text.data(), static_cast<std::int32_t>(text.size()), flags, nullptr, time, offset};
    return Call(kCoreFindTextInMovie, &args);
  }
  static std::int32_t Now(CinMovie movie) { return GetMovieTimeNow(*ValidateMovie(movie)); }
};

std::vector<moview::TextSampleChoices> HighlightedSamples() {
  moview::TextSampleChoices second = PictureSample("Second sample");
  second.highlight = std::make_pair(7u, 13u);
  second.highlightColour = moview::Colour8(255, 0, 0);
  return {PictureSample("Hello world"), second, HighlightUpdate(0, 6), PictureSample("hello again")};
}

TEST_F(TextPlayback, ShowsEachSampleWithItsHighlightAtItsTime) {
  const CinMovie movie = Open(TextMovie(HighlightedSamples()));
  ASSERT_NE(movie, 0u);
  ShowAt(movie, 0);
  EXPECT_TRUE(ShowsText(GoldenText("Hello world")));
  ShowAt(movie, 700);
  EXPECT_TRUE(ShowsText(GoldenText("Second sample", Golden::kFill, 7, 6, RGB(255, 0, 0))));
  // A highlight update shows its sync sample's text with its own range, in
  // the system's colour when it gives none.
  ShowAt(movie, 1300);
  EXPECT_TRUE(ShowsText(GoldenText("Second sample", Golden::kFill, 0, 6, SystemHighlight())));
  ShowAt(movie, 1900);
  EXPECT_TRUE(ShowsText(GoldenText("hello again")));
  // Back again, the sync sample's own highlight comes back.
  ShowAt(movie, 650);
  EXPECT_TRUE(ShowsText(GoldenText("Second sample", Golden::kFill, 7, 6, RGB(255, 0, 0))));
  // A frame rendered into a buffer is the same picture.
  std::vector<std::uint8_t> frame(kTextWidth * kTextHeight * 3);
  EXPECT_EQ(GetTextFrameSizeAtTime(movie, 1300), kTextWidth * kTextHeight * 3 + 16);
  EXPECT_EQ(RenderTextFrameAtTime(movie, 1300, frame.data(), frame.size() - 1), 0);
  ASSERT_EQ(RenderTextFrameAtTime(movie, 1300, frame.data(), frame.size()), 1);
  const std::vector<Rgb> golden = GoldenText("Second sample", Golden::kFill, 0, 6, SystemHighlight());
  for (std::size_t i = 0; i < golden.size(); ++i) {
    ASSERT_EQ(frame[3 * i], golden[i].r) << i;
    ASSERT_EQ(frame[3 * i + 1], golden[i].g) << i;
    ASSERT_EQ(frame[3 * i + 2], golden[i].b) << i;
  }
  // The text box of a sample is its description's.
  TextDescriptionRecord box{};
  ASSERT_EQ(GetTextBoxAtTime(movie, 1300, &box), 1);
  EXPECT_EQ(box.right, kTextWidth);
  EXPECT_EQ(box.bottom, kTextHeight);
  EXPECT_EQ(box.red, 255);
  std::uint8_t* description = GetTextDescriptionAtTime(movie, 1300);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(std::memcmp(description + 4, "raw ", 4), 0);
  FreeMemory(description);
  // A hidden text medium answers none of them.
  CinFindTrackArgs find{movie, 1, CIN_MEDIA_TEXT, CIN_TRACK_BY_TYPE};
  const auto track = static_cast<CinTrack>(Call(kCoreFindMovieTrackOfType, &find));
  ASSERT_NE(track, 0u);
  CinTrackEnabledArgs off{track, 0};
  ASSERT_EQ(Call(kCoreSetTrackEnabled, &off), 0);
  EXPECT_EQ(GetTextFrameSizeAtTime(movie, 1300), -1);
  EXPECT_EQ(GetTextBoxAtTime(movie, 1300, &box), 0);
}

// A picture too large for a frame size to be told in 32 bits has no size.
TEST_F(TextPlayback, APictureTooLargeToMeasureHasNoFrameSize) {
  moview::TextSampleChoices huge = PictureSample("Hello world");
  huge.pictureDescription = moview::ImageDescription("raw ", 30000, 30000, 24);
  const CinMovie movie = Open(TextMovie({huge}));
  ASSERT_NE(movie, 0u);
  EXPECT_EQ(GetTextFrameSizeAtTime(movie, 0), -1);
}

TEST_F(TextPlayback, HighlightSettingsPaintSolidInvertedOutlinedOrNothing) {
  const struct {
    const char* highlight;
    const char* render;
    Golden golden;
  } cases[] = {
      {nullptr, nullptr, Golden::kFill},
      {"SOLID", "image", Golden::kFill},
      {"invert", nullptr, Golden::kInvert},
      {"Outline", nullptr, Golden::kFrame},
      {"none", nullptr, Golden::kPlain},
      // Rendering text instead of the picture has no mask to paint through:
      // the picture shows as it is.
      {nullptr, "text", Golden::kPlain},
      {nullptr, "other", Golden::kPlain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.highlight != nullptr ? c.highlight : "-") + "/" +
                 (c.render != nullptr ? c.render : "-"));
    WritePrivateProfileStringA("Cinevo for Windows 32", "Highlight", c.highlight, "CVW.INI");
    WritePrivateProfileStringA("Cinevo for Windows 32", "TextRender", c.render, "CVW.INI");
    const CinMovie movie = Open(TextMovie(HighlightedSamples()));
    ASSERT_NE(movie, 0u);
    ShowAt(movie, 700);
    EXPECT_TRUE(ShowsText(GoldenText("Second sample", c.golden, 7, 6, RGB(255, 0, 0))));
    Dispose(movie);
  }
}

TEST_F(TextPlayback, AFoundMatchIsShownUntilTheMovieLeavesItsSample) {
  const CinMovie movie = Open(TextMovie(HighlightedSamples()));
  ASSERT_NE(movie, 0u);
  ShowAt(movie, 0);
  std::int32_t time = -1;
  std::int32_t offset = -1;
  // The match in the next sample moves the movie there and shows it in
  // place of the sample's own highlight.
  ASSERT_EQ(Find(movie, "samp", 0, &time, &offset), 0);
  EXPECT_EQ(time, 600);
  EXPECT_EQ(offset, 8);
  EXPECT_EQ(Now(movie), 600);
  ShowAt(movie, 600);
  EXPECT_TRUE(ShowsText(GoldenText("Second sample", Golden::kFill, 7, 4, RGB(255, 0, 0))));
  // A match in the sample shown is drawn at once.
  ASSERT_EQ(Find(movie, "Sec", 0x10 | 0x8, &time, &offset), 0);
  EXPECT_EQ(offset, 1);
  EXPECT_TRUE(ShowsText(GoldenText("Second sample", Golden::kFill, 0, 3, RGB(255, 0, 0))));
  ShowAt(movie, 0);
  EXPECT_EQ(TextOf(movie).foundSample, 0);
  ShowAt(movie, 600);
  EXPECT_TRUE(ShowsText(GoldenText("Second sample", Golden::kFill, 7, 6, RGB(255, 0, 0))));
}

TEST_F(TextPlayback, SearchesAcrossSamples) {
  const CinMovie movie = Open(TextMovie(HighlightedSamples()));
  ASSERT_NE(movie, 0u);
  constexpr std::uint32_t kCase = 0x2, kBack = 0x4, kWrap = 0x8, kResume = 0x10, kStay = 0x10000;
  const struct {
    std::int32_t from;
    const char* pattern;
    std::uint32_t flags;
    std::int32_t offsetIn;
    std::int32_t result;
    std::int32_t time;
    std::int32_t offset;
  } cases[] = {
      {0, "hello", 0, -1, 0, 0, 1},                      // ASCII case folded
      {0, "hello", kCase, -1, 0, 1800, 1},               // exact: the last sample
      {600, "hello", 0, -1, 0, 1800, 1},                 // forward from the second
      {1800, "HELLO", kBack, -1, 0, 1800, -1},           // backward starts at the sample shown
      {1200, "hello", kBack, -1, 0, 0, -1},              // and goes back past the highlight update
      {1800, "world", 0, -1, -2034, 0, 0},               // nothing forward
      {1800, "world", kWrap, -1, 0, 0, 7},               // around from the start
      {0, "again", kBack, -1, -2062, 0, 0},              // nothing backward
      {0, "again", kBack | kWrap, -1, 0, 1800, 5},       // around from the end
      {0, "l", kResume, 3, 0, 0, 4},                     // resumes at the offset
      {0, "l", kResume, 10, 0, 600, 12},                 // past the last: from 0 in the next sample
      {0, "world", kResume | kWrap, 7, 0, 0, 7},         // past the only match: found going round
      {1800, "hello", kBack | kResume, 0, 0, 1800, -1},  // backward from the offset
      {0, "Hello world!", 0, -1, -2034, 0, 0},           // longer than every text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " from " + std::to_string(c.from) + " flags " + std::to_string(c.flags));
    ShowAt(movie, c.from);
    std::int32_t time = 0;
    std::int32_t offset = c.offsetIn;
    EXPECT_EQ(Find(movie, c.pattern, c.flags | kStay, &time, c.offsetIn >= 0 ? &offset : nullptr), c.result);
    if (c.result == 0) {
      EXPECT_EQ(time, c.time);
      if (c.offsetIn >= 0) {
        EXPECT_EQ(offset, c.offset);
      }
      EXPECT_EQ(Now(movie), c.from);  // told to stay
      const std::int32_t marked = (c.flags & 0x20000) != 0 ? 0 : SampleIndexAtTime(TextOf(movie).samples, 0, 0, c.time);
      EXPECT_EQ(TextOf(movie).foundSample, marked);
    }
  }
}

// A match in another sample moves the movie there unless the search is told
// to stay (0x10000); not marking it (0x20000) only leaves it unmarked.
TEST_F(TextPlayback, OnlyTheStayFlagKeepsTheMovieFromMovingToTheMatch) {
  const CinMovie movie = Open(TextMovie(HighlightedSamples()));
  ASSERT_NE(movie, 0u);
  constexpr std::uint32_t kCase = 0x2, kStay = 0x10000, kNoMark = 0x20000;
  const struct {
    std::uint32_t flags;
    std::int32_t now;  // the movie's time after the search
    bool marked;
  } cases[] = {
      {0, 1800, true},
      {kStay, 0, true},
      {kNoMark, 1800, false},
      {kStay | kNoMark, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    TextOf(movie).foundSample = 0;
    ShowAt(movie, 0);
    std::int32_t time = -1;
    EXPECT_EQ(Find(movie, "hello", kCase | c.flags, &time, nullptr), 0);
    EXPECT_EQ(time, 1800);
    EXPECT_EQ(Now(movie), c.now);
    EXPECT_EQ(TextOf(movie).foundSample, c.marked ? SampleIndexAtTime(TextOf(movie).samples, 0, 0, 1800) : 0);
  }
}

TEST_F(TextPlayback, SearchesTwoByteTextByCharactersAndFoldsCaseThroughTheTable) {
  moview::TextDescriptionChoices description;
  description.box = {0, 0, kTextHeight, kTextWidth};
  moview::Bytes lead(256, 0);
  lead[0x81] = 1;
  description.leadBytes = lead;
  moview::TextSampleChoices first;
  first.text =
      "a\x81"
      "bcb\x81"
      "b";  // a, <81 b>, c, b, <81 b>
  const CinMovie movie = Open(TextMovie({first}, 600, &description));
  ASSERT_NE(movie, 0u);
  const struct {
    const char* pattern;
    std::uint32_t flags;
    std::int32_t offsetIn;
    std::int32_t result;
    std::int32_t offset;
  } cases[] = {
      {"a", 0x10, 0, 0, 1},      // a single byte at offset 0 is found
      {"b", 0x10, 0, 0, 5},      // the trail byte of <81 b> is no character
      {"b", 0x10, 2, -2034, 0},  // nor is a start inside one
      {"\x81"
       "b",
       0x10, 3, 0, 7},                // two-byte characters step by two
      {"b", 0x14, 0x7FFFFFFF, 0, 3},  // backward by characters: the lone b
      {"\x81"
       "b",
       0x14, 0x7FFFFFFF, 0, 4},  // resuming at the character before it
      {"A", 0x10, 0, -2034, 0},  // two-byte text compares exactly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    ShowAt(movie, 0);
    std::int32_t offset = c.offsetIn;
    EXPECT_EQ(Find(movie, c.pattern, c.flags | 0x10000, nullptr, &offset), c.result);
    if (c.result == 0) {
      EXPECT_EQ(offset, c.offset);
    }
  }

  // An upper-case table folds what it says, and only that.
  moview::TextDescriptionChoices folded;
  folded.box = {0, 0, kTextHeight, kTextWidth};
  moview::Bytes upper(256, 0);
  upper['x'] = static_cast<std::uint8_t>('Q' - 'x');
  folded.upperCase = upper;
  moview::TextSampleChoices sample;
  sample.text = "xyz";
  const CinMovie withTable = Open(TextMovie({sample}, 600, &folded));
  ASSERT_NE(withTable, 0u);
  EXPECT_EQ(Find(withTable, "Qyz", 0x10000), 0);
  EXPECT_EQ(Find(withTable, "XYZ", 0x10000), -2034);
  EXPECT_EQ(Find(withTable, "Qyz", 0x10002), -2034);
}

TEST_F(TextPlayback, StepsAndCountsSamples) {
  // Four samples of 25 units.
  std::vector<moview::TextSampleChoices> samples;
  for (const char* t : {"a", "b", "c", "d"}) samples.push_back(PictureSample(t));
  const CinMovie movie = Open(TextMovie(samples, 25));
  ASSERT_NE(movie, 0u);
  EXPECT_EQ(StepMovieFrames(movie, 0, 2), 50);
  EXPECT_EQ(StepMovieFrames(movie, 60, -1), 25);
  EXPECT_EQ(StepMovieFrames(movie, 100, -1), 75);  // from the end: the last sample
  EXPECT_EQ(StepMovieFrames(movie, 60, 9), 100);   // past the last: the end
  EXPECT_EQ(StepMovieFrames(movie, 60, -9), 0);
  EXPECT_EQ(StepMovieKeyFrames(movie, 0, 1), 25);
  EXPECT_EQ(StepMovieSampleTimes(movie, 30, 1), 50);
  EXPECT_EQ(CountMovieFramesInRange(movie, -1, 0), 4);
  EXPECT_EQ(CountMovieFramesInRange(movie, 0, 100), 4);
  EXPECT_EQ(CountMovieFramesInRange(movie, 25, 50), 2);
  EXPECT_EQ(CountMovieFramesInRange(movie, 25, 0), 0);
  EXPECT_EQ(CountMovieFramesInRange(movie, 101, 0), -1);
  EXPECT_EQ(CountMovieFramesInRange(movie, 0, 101), -1);
  EXPECT_EQ(GetMovieFrameNumber(movie, 0), 1);
  EXPECT_EQ(GetMovieFrameNumber(movie, 80), 4);

  // With video frames every 10 units beside text every 25, sample times
  // step over the boundaries of both.
  moview::Movie both;
  both.tracks.push_back(TextTrack(samples, 25));
  moview::Movie video = moview::SampleMovie([] {
    moview::SampleChoices choices;
    choices.frames = 10;
    choices.framesPerSecond = 60;
    return choices;
  }());
  video.tracks[0].id = 2;
  both.tracks.push_back(video.tracks[0]);
  const CinMovie together = Open(moview::WriteMovieAtomFile(both));
  ASSERT_NE(together, 0u);
  std::vector<std::int32_t> steps{0};
  for (int k = 0; k < 5; ++k) steps.push_back(StepMovieSampleTimes(together, steps.back(), 1));
  EXPECT_EQ(steps, (std::vector<std::int32_t>{0, 10, 20, 25, 30, 40}));
  EXPECT_EQ(StepMovieSampleTimes(together, 30, -1), 25);
  EXPECT_EQ(StepMovieSampleTimes(together, 30, -2), 20);
}

TEST_F(TextPlayback, ReadsSamplesByMediaTimeThroughTheAPI) {
  // A media time scale of 1200 in a movie of 600: samples of 1200 units.
  moview::Movie file;
  file.tracks.push_back(TextTrack({PictureSample("one"), PictureSample("two")}, 1200));
  file.tracks[0].timeScale = 1200;
  const CinMovie movie = Open(moview::WriteMovieAtomFile(file));
  ASSERT_NE(movie, 0u);
  CinFindTrackArgs find{movie, 1, CIN_MEDIA_TEXT, CIN_TRACK_BY_TYPE};
  CinTrackArgs track{static_cast<CinTrack>(Call(kCoreFindMovieTrackOfType, &find))};
  const auto media = static_cast<CinMedia>(Call(kCoreGetTrackMedia, &track));
  ASSERT_NE(media, 0u);
  BlockTable& blocks = *OwnBlockTable(GetClientRecord());
  const BlockHandle data = blocks.New(0);
  const BlockHandle description = blocks.New(0);
  std::int32_t size = 0, time = 0, duration = 0, index = 0, count = 0, flags = -1;
  CinReadSampleArgs read{media, data, 0, &size, 1300, &time, &duration, description, &index, 0, &count, &flags};
  ASSERT_EQ(Call(kCoreReadMediaSample, &read), 0);
  const moview::Bytes stored = moview::TextSample(PictureSample("two"));
  EXPECT_EQ(size, static_cast<std::int32_t>(stored.size()));
  EXPECT_EQ(time, 1200);
  EXPECT_EQ(duration, 1200);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(blocks.Size(description), 59u);  // a description without a picture of its own
  read.mediaTime = 2400;
  EXPECT_EQ(Call(kCoreReadMediaSample, &read), kCoreErrTimeOutside);
  blocks.Dispose(data);
  blocks.Dispose(description);

  // The bytes of the samples in a range of movie time.
  CinMovieDataSizeArgs range{movie, 0, 1200};
  EXPECT_EQ(Call(kCoreGetMovieDataSizeInRange, &range),
            static_cast<std::int32_t>(moview::TextSample(PictureSample("one")).size() + stored.size()));
  range = {movie, 600, 600};
  EXPECT_EQ(Call(kCoreGetMovieDataSizeInRange, &range), static_cast<std::int32_t>(stored.size()));
}

// An 8-bit picture of the canvas: white paper 0, black text 1.
moview::Bytes IndexedPicture(const std::string& text) {
  TextCanvas canvas;
  canvas.Fill(RECT{0, 0, kTextWidth, kTextHeight}, kPaperColour);
  canvas.Text(text);
  moview::Bytes indexes;
  for (const Rgb& c : canvas.Colours()) indexes.push_back(c.r == 0 ? 1 : 0);
  return indexes;
}

TEST_F(TextPlayback, DrawsThroughTheDescriptionsLongImageDescription) {
  // The description's own picture description, 8 bits with a table of 64
  // colours: far longer than a fixed copy of the entry would hold.
  moview::TextDescriptionChoices description;
  description.box = {0, 0, kTextHeight, kTextWidth};
  std::vector<moview::ColourEntry> colours(64);
  colours[0] = {0, 0xFFFF, 0xFFFF, 0xFFFF};
  for (std::uint16_t i = 1; i < 64; ++i) colours[i] = {i, 0, 0, 0};
  description.image = moview::ImageDescription("raw ", kTextWidth, kTextHeight, 8, "", colours);
  moview::TextSampleChoices sample = PictureSample("Indexed text");
  sample.pictureDescription.reset();
  sample.pictureData = IndexedPicture("Indexed text");
  sample.highlight = std::make_pair(0u, 7u);
  sample.highlightColour = moview::Colour8(0, 128, 0);
  moview::TextSampleChoices plain = sample;
  plain.highlight.reset();
  const CinMovie movie = Open(TextMovie({plain, sample}, 600, &description));
  ASSERT_NE(movie, 0u);
  ShowAt(movie, 0);
  EXPECT_TRUE(ShowsText(GoldenText("Indexed text")));
  ShowAt(movie, 600);
  EXPECT_TRUE(ShowsText(GoldenText("Indexed text", Golden::kFill, 0, 7, RGB(0, 128, 0))));

  // Its description as CopyMediaSampleDescription gives it: the data
  // reference index in its place after the reserved bytes, the picture's
  // description after the fixed fields.
  TextMedia& text = TextOf(movie);
  BlockTable& blocks = *OwnBlockTable(GetClientRecord());
  const BlockHandle handle = blocks.New(0);
  ASSERT_EQ(text.GetSampleDescription(1, handle), 0);
  ASSERT_EQ(blocks.Size(handle), 169u);
  blocks.Lock(handle);
  const auto* bytes = static_cast<const std::uint8_t*>(blocks.Pointer(handle));
  std::uint16_t dataReference = 0;
  std::memcpy(&dataReference, bytes + 14, 2);
  EXPECT_EQ(dataReference, 1);
  EXPECT_EQ(std::memcmp(bytes + 4, "text", 4), 0);
  EXPECT_EQ(std::memcmp(bytes + 63, "idsc", 4), 0);
  CinImageDescription native{};
  std::memcpy(&native, bytes + 67, sizeof native);
  EXPECT_EQ(native.width, kTextWidth);
  EXPECT_EQ(native.depth, 8);
  blocks.Unlock(handle);
  EXPECT_EQ(text.GetSampleDescription(2, handle), kCoreErrDescriptionIndex);
  blocks.Dispose(handle);
}

// The canvas's picture at a depth the raw decompressor takes: black text on
// white paper, exactly, at every depth.
moview::Bytes PictureOfDepth(const std::string& text, std::uint16_t depth) {
  TextCanvas canvas;
  canvas.Fill(RECT{0, 0, kTextWidth, kTextHeight}, kPaperColour);
  canvas.Text(text);
  const std::vector<Rgb> colours = canvas.Colours();
  const std::size_t rowBytes = (std::size_t{kTextWidth} * depth + 7) / 8;
  moview::Bytes picture(rowBytes * kTextHeight, 0);
  for (int y = 0; y < kTextHeight; ++y) {
    std::uint8_t* row = &picture[static_cast<std::size_t>(y) * rowBytes];
    for (int x = 0; x < kTextWidth; ++x) {
      const bool ink = colours[static_cast<std::size_t>(y * kTextWidth + x)].r == 0;
      switch (depth) {
        case 1:
          if (ink) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
          break;
        case 16:
          row[2 * x] = ink ? 0 : 0x7F;
          row[2 * x + 1] = ink ? 0 : 0xFF;
          break;
        case 32:
          std::fill_n(row + 4 * x + 1, 3, ink ? 0 : 255);
          break;
        default:
          std::fill_n(row + 3 * x, 3, ink ? 0 : 255);
      }
    }
  }
  return picture;
}

TEST_F(TextPlayback, PicturesOfEveryDirectDepthAreHighlightedAlike) {
  for (std::uint16_t depth : {1, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    moview::TextSampleChoices sample = PictureSample("Depth test");
    sample.pictureDescription = moview::ImageDescription("raw ", kTextWidth, kTextHeight, depth);
    sample.pictureData = PictureOfDepth("Depth test", depth);
    sample.highlight = std::make_pair(6u, 10u);
    sample.highlightColour = moview::Colour8(0, 0, 255);
    const CinMovie movie = Open(TextMovie({sample}));
    ASSERT_NE(movie, 0u);
    ShowAt(movie, 0);
    EXPECT_TRUE(ShowsText(GoldenText("Depth test", Golden::kFill, 6, 4, RGB(0, 0, 255))));
    Dispose(movie);
  }
}

TEST_F(TextPlayback, ErasesAroundASmallerTextBoxWithTheDescriptionsColour) {
  // A track 30 pixels high whose box holds the 20-pixel picture from 6 down:
  // the rows above and below it take the description's background.
  moview::Movie file;
  moview::TextDescriptionChoices description;
  description.box = {6, 0, 26, kTextWidth};
  description.background = moview::Colour8(255, 255, 0);
  file.tracks.push_back(TextTrack({PictureSample("Boxed")}, 600, &description));
  file.tracks[0].height = 30 << 16;
  const CinMovie movie = Open(moview::WriteMovieAtomFile(file));
  ASSERT_NE(movie, 0u);
  ShowAt(movie, 0);
  const std::vector<Rgb> picture = GoldenText("Boxed");
  std::vector<Rgb> golden(std::size_t{kTextWidth} * 6, Rgb{255, 255, 0});
  golden.insert(golden.end(), picture.begin(), picture.end());
  golden.insert(golden.end(), std::size_t{kTextWidth} * 4, Rgb{255, 255, 0});
  EXPECT_TRUE(Shows(golden, nullptr, kTextWidth, 30));

  // Played on into a sample of another description, with another colour:
  // nothing but the colour asks for the redraw, which shows it with its own
  // surroundings.
  moview::TextDescriptionChoices blue = description;
  blue.background = moview::Colour8(0, 0, 255);
  file.tracks[0].descriptions.push_back(moview::TextDescription(blue));
  auto add = [&](const char* text, std::uint16_t index) {
    moview::Sample sample;
    sample.data = moview::TextSample(PictureSample(text));
    sample.duration = 600;
    sample.description = index;
    file.tracks[0].samples.push_back(sample);
  };
  add("Boxed", 1);
  add("Blue box", 2);
  const CinMovie played = Open(moview::WriteMovieAtomFile(file));
  ASSERT_NE(played, 0u);
  ShowAt(played, 0);
  SetMovieRate(played, 0x10000);
  TaskAt(played, kStartMs + 1100);
  EXPECT_TRUE(Shows(golden, nullptr, kTextWidth, 30));
  TaskAt(played, kStartMs + 2100);
  SetMovieRate(played, 0);
  const std::vector<Rgb> bluePicture = GoldenText("Blue box");
  std::vector<Rgb> blueGolden(std::size_t{kTextWidth} * 6, Rgb{0, 0, 255});
  blueGolden.insert(blueGolden.end(), bluePicture.begin(), bluePicture.end());
  blueGolden.insert(blueGolden.end(), std::size_t{kTextWidth} * 4, Rgb{0, 0, 255});
  EXPECT_TRUE(Shows(blueGolden, nullptr, kTextWidth, 30));
}

TEST_F(TextPlayback, ReadsSamplesWholeAndRefusesBrokenDescriptions) {
  // A sample of 70,000 bytes comes back whole.
  moview::TextSampleChoices big = PictureSample("big");
  big.extraAtoms.push_back({"free", moview::Bytes(70000 - moview::TextSample(big).size() - 8, 0x5A)});
  const moview::Bytes stored = moview::TextSample(big);
  ASSERT_EQ(stored.size(), 70000u);
  const CinMovie movie = Open(TextMovie({PictureSample("small"), big}));
  ASSERT_NE(movie, 0u);
  BlockTable& blocks = *OwnBlockTable(GetClientRecord());
  const BlockHandle handle = blocks.New(0);
  SampleRead read;
  read.data = handle;
  read.mediaTime = 700;
  ASSERT_EQ(TextOf(movie).ReadSample(read), 0);
  EXPECT_EQ(read.size, 70000);
  EXPECT_EQ(read.sampleTime, 600);
  EXPECT_EQ(read.sampleDuration, 600);
  EXPECT_EQ(read.descriptionIndex, 1);
  ASSERT_EQ(blocks.Size(handle), 70000u);
  blocks.Lock(handle);
  EXPECT_EQ(std::memcmp(blocks.Pointer(handle), stored.data(), stored.size()), 0);
  blocks.Unlock(handle);
  read.maxSize = 100;
  EXPECT_EQ(TextOf(movie).ReadSample(read), kCoreErrSampleTooLarge);

  // Samples in the 'load' range are read once, when the movie opens, and
  // come from there afterwards.
  moview::Movie preloaded;
  preloaded.tracks.push_back(TextTrack({PictureSample("one"), PictureSample("two"), PictureSample("three")}));
  moview::ByteWriter load = moview::BigEndian();
  load.U32(600);   // start
  load.U32(1200);  // duration
  load.U32(0);
  load.U32(0);
  preloaded.tracks[0].load = load.Take();
  const CinMovie withLoad = Open(moview::WriteMovieAtomFile(preloaded));
  ASSERT_NE(withLoad, 0u);
  TextMedia& loaded = TextOf(withLoad);
  EXPECT_EQ(loaded.Record(1).preloaded, nullptr);
  EXPECT_NE(loaded.Record(2).preloaded, nullptr);
  EXPECT_NE(loaded.Record(3).preloaded, nullptr);
  read = SampleRead{};
  read.data = handle;
  read.mediaTime = 1300;
  ASSERT_EQ(loaded.ReadSample(read), 0);
  blocks.Lock(handle);
  EXPECT_EQ(std::memcmp(blocks.Pointer(handle), moview::TextSample(PictureSample("three")).data(),
                        static_cast<std::size_t>(read.size)),
            0);
  blocks.Unlock(handle);
  ShowAt(withLoad, 1300);
  EXPECT_TRUE(ShowsText(GoldenText("three")));
  blocks.Dispose(handle);

  // A track whose description cannot be read loads no text medium.
  moview::TextDescriptionChoices inverted;
  inverted.box = {10, 0, 5, kTextWidth};
  moview::Movie broken;
  broken.tracks.push_back(TextTrack({PictureSample("x")}, 600, &inverted));
  broken.tracks.push_back(moview::SampleMovie({}).tracks[0]);
  broken.tracks.back().id = 2;
  const CinMovie withoutText = Open(moview::WriteMovieAtomFile(broken));
  ASSERT_NE(withoutText, 0u);
  EXPECT_EQ(ValidateMovie(withoutText)->textMediaAlt, nullptr);

  // A track without pictures is searched but not drawn.
  moview::TextSampleChoices words;
  words.text = "only words";
  const CinMovie searchable = Open(TextMovie({words}));
  ASSERT_NE(searchable, 0u);
  EXPECT_EQ(ValidateMovie(searchable)->textMedia, nullptr);
  EXPECT_EQ(Find(searchable, "words", 0x10000), 0);
}

}  // namespace
}  // namespace cincore::test_support
