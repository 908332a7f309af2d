// Sprite tracks written by the movie writer play through the library into
// a window: at set times the window shows the frame the test paints from
// the same sprites with plain loops; overrides move, re-layer, hide and
// change images between key samples and give the key sample's values back
// when they stop; a blank sample clears the sprites and the next sample
// builds them again.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "movie/movie_routines.h"
#include "movie/playback_functions.h"
#include "sprite/atom_container_bytes.h"
#include "sprite/block_calls.h"
#include "sprite/sprite_media.h"
#include "sprite/sprite_test_support.h"
#include "byte_writer.h"
#include "sprite_samples.h"
#include "video/video_playback_test_support.h"

namespace cincore::test_support {
namespace {

// Builds sprite movies with the movie writer, opens them into a 200 by 150 popup window, steps to
// a sample with ShowSample, and compares what big_ shows at the track's size against a frame
// painted independently from the same Look values. SpritePlayback owns the window and a task
// counter. Each ShowSample moves the movie time, runs one task at a later clock and pumps
// messages, so every frame check must follow a ShowSample. ImageOf, Painted and Key derive, from
// one Look, both the pixels to paint and the key-sample sprite to write. Other tests read the
// medium's fields after playback to check preloading, stepping and failed key samples.
constexpr std::uint16_t kTrackWidth = 96;
constexpr std::uint16_t kTrackHeight = 64;
// Frame i starts at i * 60 and is sample i + 1 of the medium (samples are 1-based), so
// ShowSample(n) goes to time n * 60.
constexpr std::uint32_t kStep = 60;  // units of 600: 100 ms a sample

class SpritePlayback : public VideoPlayback {
 protected:
  std::vector<std::string> Components() const override {
    return {CINFILE_COMPONENT, RAWDCMP_COMPONENT, BLITDCMP_COMPONENT};
  }
  void SetUp() override {
    VideoPlayback::SetUp();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "SpritePlaybackTest";
    RegisterClassA(&windowClass);
    // Movies are opened with Open(..., big_), so they draw into this window; 200 by 150 holds the
    // 96 by 64 track.
    big_ = CreateWindowExA(0, "SpritePlaybackTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(big_, nullptr);
  }
  void TearDown() override {
    // Iterates over a copy of movies_, so the loop is not disturbed if Dispose changes that list.
    for (CinMovie movie : std::vector<CinMovie>(movies_)) Dispose(movie);
    if (big_ != nullptr) DestroyWindow(big_);
    UnregisterClassA("SpritePlaybackTest", nullptr);
    VideoPlayback::TearDown();
  }

  void ShowSample(CinMovie movie, std::uint32_t n) {
    // Time n * 60 in a scale of 600: n = 3 gives 180, the start of sample 4.
    CinTimeRecord at{n * kStep, 0, 600, 0};
    GoToMovieTime(movie, &at);
    // Each call runs the task one second later on the test clock than the call before, so no two
    // tasks run at the same time.
    TaskAt(movie, kStartMs + 1000 * (++tasks_));
    // The layer presents what was drawn as it pumps messages: a real
    // desktop then shows the frame.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageA(&message);
  }

  ::testing::AssertionResult ShowsFrame(const std::vector<PaintedSprite>& sprites) {
    // Finds the palette index of pure white to use as background; the loop stops at the first
    // entry equal to 255, 255, 255, which the sprite world's palette is expected to hold.
    std::uint8_t white = 0;
    while (SpriteWorldColours()[white] != std::array<std::uint8_t, 3>{255, 255, 255}) ++white;
    // PaintFrame lays the sprites over white as palette indices; each index is then turned into
    // its RGB triple because Shows compares colours, not indices.
    const std::vector<std::uint8_t> frame = PaintFrame(kTrackWidth, kTrackHeight, white, sprites);
    std::vector<Rgb> colours;
    for (const std::uint8_t index : frame) {
      const auto& c = SpriteWorldColours()[index];
      colours.push_back({c[0], c[1], c[2]});
    }
    return Shows(colours, big_, kTrackWidth, kTrackHeight);
  }

  HWND big_ = nullptr;
  std::uint32_t tasks_ = 0;
};

// One sprite as a frame should show it: top and left in track pixels, a layer where a higher
// number draws behind (layer 9 puts sprite 2 behind all in the first test), and a 1-based image
// number.
struct Look {
  std::int16_t id;
  std::int16_t top, left;
  bool visible;
  std::int16_t layer;
  std::int16_t image;
};

// Sizes grow with the id so the sprites differ: id 1 gives 16 by 12, id 2 gives 22 by 18, id 3
// gives 28 by 24; the pattern gets 30 * id and the image number.
moview::SpriteImage ImageOf(std::int16_t id, std::int16_t image) {
  const std::uint16_t size = static_cast<std::uint16_t>(10 + 6 * id);
  return moview::PatternImage(size, static_cast<std::uint16_t>(size - 4), static_cast<std::uint8_t>(30 * id),
                              static_cast<std::uint32_t>(image));
}

// PaintedSprite takes left before top, and width and height twice, the same order the second test
// uses.
PaintedSprite Painted(const Look& look) {
  const moview::SpriteImage image = ImageOf(look.id, look.image);
  return {look.left, look.top, image.width, image.height, image.width, image.height, image.pixels,
          look.layer, look.visible};
}

// Every key sprite carries both of its images, so an override can switch between image 1 and image
// 2 without a new key sample.
moview::KeySprite Key(const Look& look) {
  return {look.id, look.top, look.left, look.visible, look.layer, look.image, {ImageOf(look.id, 1), ImageOf(look.id, 2)}};
}

TEST_F(SpritePlayback, FramesAtSetTimesMatchTheSpritesPaintedByHand) {
  // Sample by sample: the sprites as they should look, and what the sample
  // holds (a key sample holds them all, an override sample what it says).
  struct Frame {
    const char* what;
    std::vector<Look> looks;
    std::vector<moview::SpriteOverride> overrides;
    bool key = false;
    bool blank = false;
  };
  const Look a{1, 4, 6, true, 3, 1};
  const Look b{2, 16, 20, true, 2, 1};
  const Look c{3, 24, 44, true, 1, 1};
  using Pair = std::pair<std::int16_t, std::int16_t>;
  // Frame 1 overrides sprite 1's location and image; frame 2 repeats that and adds sprite 2's
  // layer and sprite 3's visibility; frame 3 overrides only sprite 3's location, so the earlier
  // flags drop and the key values of a, b and c's visibility return. Frame 6 overrides the key
  // sample of frame 4.
  const std::vector<Frame> frames = {
      {"the key sample", {a, b, c}, {}, true},
      {"the first moves and shows its second image", {{1, 10, 40, true, 3, 2}, b, c},
       {{1, Pair{10, 40}, {}, {}, 2}}},
      {"the third sprite hides, the second comes behind all", {{1, 10, 40, true, 3, 2}, {2, 16, 20, true, 9, 1},
                                                                {3, 24, 44, false, 1, 1}},
       {{1, Pair{10, 40}, {}, {}, 2}, {2, {}, {}, std::int16_t{9}, {}}, {3, {}, false, {}, {}}}},
      {"an override without them gives the key sample's values back", {a, b, {3, 30, 60, true, 1, 1}},
       {{3, Pair{30, 60}, {}, {}, {}}}},
      {"a second key sample", {{2, 0, 0, true, 0, 2}}, {}, true},
      {"a blank sample", {}, {}, false, true},
      {"after the blank, built again from the key sample", {{2, 5, 70, true, 0, 2}}, {{2, Pair{5, 70}, {}, {}, {}}}},
  };
  std::vector<moview::SpriteFrame> written;
  for (const Frame& f : frames) {
    if (f.key) {
      std::vector<moview::KeySprite> sprites;
      for (const Look& look : f.looks) sprites.push_back(Key(look));
      written.push_back({moview::SpriteKeySample(sprites), true});
    } else {
      written.push_back({moview::SpriteOverrideSample(f.overrides), false});
    }
  }
  moview::Movie movie;
  movie.tracks.push_back(moview::SpriteTrack(kTrackWidth, kTrackHeight, written, kStep));
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (frames[i].blank) movie.tracks[0].samples[i].description = 0;
  const CinMovie m = Open(moview::WriteMovieAtomFile(movie), nullptr, big_);
  ASSERT_NE(m, 0u);

  auto check = [&](std::size_t i) {
    std::vector<PaintedSprite> painted;
    for (const Look& look : frames[i].looks) painted.push_back(Painted(look));
    ShowSample(m, static_cast<std::uint32_t>(i));
    EXPECT_TRUE(ShowsFrame(painted)) << frames[i].what;
  };
  for (std::size_t i = 0; i < frames.size(); ++i) check(i);
  // Back to an override of the first key sample, and forward over the blank.
  check(2);
  check(6);
  check(1);

  // Reading a sample hands out its bytes as written.
  MovieRecord* record = ValidateMovie(m);
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->sprite, nullptr);
  BlockCalls& calls = CurrentBlockCalls();
  SampleRead read;
  read.data = calls.New(1);
  // Time 61 lies inside the second sample (60 to 120), so the read returns written[1], an override
  // sample and therefore not a sync sample.
  read.mediaTime = static_cast<std::int32_t>(kStep + 1);
  ASSERT_EQ(record->sprite->ReadSample(read), 0);
  EXPECT_EQ(read.size, static_cast<std::int32_t>(written[1].sample.size()));
  EXPECT_FALSE(read.sync);
  {
    BlockAccess access(read.data);
    EXPECT_EQ(std::vector<std::uint8_t>(access.bytes(), access.bytes() + access.size()), written[1].sample);
  }
  calls.Dispose(read.data);
}

TEST_F(SpritePlayback, SpritesWithoutImagesOfTheirOwnTakeTheSharedOnesOrStayOut) {
  // Neither sprite has an image list: both take the shared list's, and a
  // root-level layer serves both. In the second key sample there is no
  // shared list: the sprite gets no sprite.
  const moview::SpriteImage shared1 = ImageOf(1, 1);
  const moview::SpriteImage shared2 = ImageOf(1, 2);
  // Location data is two big-endian words, top then left, which is why sprite one below is painted
  // at left 5, top 3.
  auto props = [](std::int16_t top, std::int16_t left, std::int16_t image) {
    return std::vector<cincore::AtomNode>{
        {kLocationAtom, 1, {0, static_cast<std::uint8_t>(top), 0, static_cast<std::uint8_t>(left)}, {}},
        {kVisibleAtom, 1, {0, 1}, {}},
        {kImageIndexAtom, 1, {0, static_cast<std::uint8_t>(image)}, {}}};
  };
  // Neither sprite has a layer or an image list of its own; the layer atom (4) sits at the root
  // and the image list under 'de', so sprite 1 shows shared image 2 and sprite 2 shared image 1,
  // both on layer 4.
  const std::vector<cincore::AtomNode> root = {
      {kSpriteAtom, 1, {}, props(3, 5, 2)},
      {kSpriteAtom, 2, {}, props(20, 30, 1)},
      {kLayerAtom, 1, {0, 4}, {}},
      {kSharedAtom, 1, {}, {{kImageListAtom, 1, {}, {
          {kImageAtom, 1, {}, {{kImageDataAtom, 1, moview::SpriteImageBytes(shared1), {}}}},
          {kImageAtom, 2, {}, {{kImageDataAtom, 1, moview::SpriteImageBytes(shared2), {}}}}}}}},
  };
  // The same layout without the shared list: ImageList finds no list, so the entry gets no sprite,
  // yet the status stays 0 and the frame is empty.
  const std::vector<cincore::AtomNode> without = {{kSpriteAtom, 1, {}, props(3, 5, 1)}, {kLayerAtom, 1, {0, 4}, {}}};
  moview::Movie movie;
  movie.tracks.push_back(moview::SpriteTrack(
      kTrackWidth, kTrackHeight,
      {{cincore::AtomContainerBytes(root), true}, {cincore::AtomContainerBytes(without), true}}, kStep));
  const CinMovie m = Open(moview::WriteMovieAtomFile(movie), nullptr, big_);
  ASSERT_NE(m, 0u);
  ShowSample(m, 0);
  const PaintedSprite one{5, 3, shared2.width, shared2.height, shared2.width, shared2.height, shared2.pixels, 4, true};
  const PaintedSprite two{30, 20, shared1.width, shared1.height, shared1.width, shared1.height, shared1.pixels, 4, true};
  EXPECT_TRUE(ShowsFrame({one, two}));
  auto* media = static_cast<SpriteMedia*>(ValidateMovie(m)->sprite.get());
  EXPECT_EQ(SpriteCount(media->mediaWorld.world), 2);
  ShowSample(m, 1);
  EXPECT_EQ(media->status, 0);
  EXPECT_EQ(SpriteCount(media->mediaWorld.world), 0);
  EXPECT_TRUE(ShowsFrame({}));
}

TEST_F(SpritePlayback, FramesAndKeyFramesOfASpriteOnlyMovie) {
  // 24 samples of 60 units; key samples at 0, 480 and 960.
  const std::vector<moview::SpriteFrame> frames = moview::SampleSpriteFrames(3);
  moview::Movie movie;
  movie.tracks.push_back(moview::SpriteTrack(kTrackWidth, kTrackHeight, frames, kStep));
  // Samples 2 and 3 are read when the movie opens.
  moview::ByteWriter load = moview::BigEndian();
  // The table written here makes the loader read samples 2 and 3 into the preload block, checked
  // below through Record().preloaded.
  load.U32(60);
  load.U32(120);
  load.U32(0);
  load.U32(0);
  movie.tracks[0].load = load.Take();
  const CinMovie m = Open(moview::WriteMovieAtomFile(movie), nullptr, big_);
  ASSERT_NE(m, 0u);
  MovieRecord* record = ValidateMovie(m);
  ASSERT_NE(record, nullptr);
  const auto& sprites = static_cast<const SpriteMedia&>(*record->sprite);
  // Samples outside the preloaded span keep a null pointer and are read from the file when shown.
  EXPECT_EQ(sprites.Record(1).preloaded, nullptr);
  ASSERT_NE(sprites.Record(2).preloaded, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(sprites.Record(2).preloaded, sprites.Record(2).preloaded + frames[1].sample.size()),
            frames[1].sample);
  EXPECT_NE(sprites.Record(3).preloaded, nullptr);
  EXPECT_EQ(sprites.Record(4).preloaded, nullptr);
  ShowSample(m, 2);
  EXPECT_EQ(sprites.status, 0) << "an override read from the preload block";
  // The bytes of samples 2 to 4 (times 60 to 180).
  EXPECT_EQ(record->sprite->GetDataSize(60, 180),
            static_cast<std::int32_t>(frames[1].sample.size() + frames[2].sample.size() + frames[3].sample.size()));
  struct Case {
    const char* what;
    std::int32_t time;
    std::int32_t n;
    std::int32_t expected;
  };
  // Counted from the key sample the time starts on, that one included, as
  // video counts (media/key_samples_test.cpp runs the whole table on both).
  const Case keys[] = {
      {"one forward from a key sample's start is that start", 0, 1, 0},
      {"two forward from the start", 0, 2, 480},
      {"one forward from a later key sample's start", 480, 1, 480},
      {"two forward from inside a sample: the next key counts once", 100, 2, 480},
      {"forward from inside a key's span", 500, 1, 960},
      {"forward from inside the last key's span: none after it", 1000, 1, -1},
      {"the key sample at the time", 500, 0, 480},
      {"two back", 500, -2, 0},
  };
  // Each case steps n key frames from the time; -1 means no key sample lies that way.
  for (const Case& k : keys) EXPECT_EQ(StepMovieKeyFrames(m, k.time, k.n), k.expected) << k.what;
  // From 0, three samples forward is 180; from 200, inside the sample at 180, one back is 120;
  // from 130, inside the sample at 120, two forward is 240; time 200 lies in sample 4.
  EXPECT_EQ(StepMovieFrames(m, 0, 3), 180);
  EXPECT_EQ(StepMovieFrames(m, 200, -1), 120);
  EXPECT_EQ(StepMovieSampleTimes(m, 130, 2), 240);
  EXPECT_EQ(GetMovieFrameNumber(m, 200), 4);
  // A start of -1 counts the whole track (24 samples); 0 for 120 units covers two samples; a range
  // past the 1440-unit end gives -1.
  EXPECT_EQ(CountMovieFramesInRange(m, -1, 0), 24);
  EXPECT_EQ(CountMovieFramesInRange(m, 0, 120), 2);
  EXPECT_EQ(CountMovieFramesInRange(m, 0, 2000), -1);
}

// Without its layer atom, ReadKeyProperties fails with kAtomErrNotLeaf and the world is cleared;
// the medium records sample 1 as the failed key, so showing override sample 2, whose key is sample
// 1, does not build it again.
TEST_F(SpritePlayback, AKeySampleWhoseSpritesCannotBeBuiltShowsNothingAndIsNotRetried) {
  // A sprite without a layer atom in a key sample.
  std::vector<cincore::AtomNode> sprite = {
      {kSpriteAtom, 1, {}, {{kLocationAtom, 1, {0, 1, 0, 1}, {}}, {kVisibleAtom, 1, {0, 1}, {}},
                            {kImageIndexAtom, 1, {0, 1}, {}}}}};
  moview::Movie movie;
  movie.tracks.push_back(moview::SpriteTrack(kTrackWidth, kTrackHeight,
                                             {{cincore::AtomContainerBytes(sprite), true},
                                              {moview::SpriteOverrideSample({{1, std::pair<std::int16_t, std::int16_t>{2, 2}, {}, {}, {}}}), false}},
                                             kStep));
  const CinMovie m = Open(moview::WriteMovieAtomFile(movie), nullptr, big_);
  ASSERT_NE(m, 0u);
  ShowSample(m, 0);
  auto* media = static_cast<SpriteMedia*>(ValidateMovie(m)->sprite.get());
  EXPECT_EQ(media->status, kAtomErrNotLeaf);
  EXPECT_EQ(media->lastFailedKeySample, 1);
  EXPECT_EQ(SpriteCount(media->mediaWorld.world), 0);
  // Reset by hand so that a second failed build would show up as a non-zero status.
  media->status = 0;
  ShowSample(m, 1);
  EXPECT_EQ(media->status, 0) << "the same key sample is not tried again";
}

}  // namespace
}  // namespace cincore::test_support
