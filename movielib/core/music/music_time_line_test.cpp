#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "music/music_time_line.h"

namespace cincore::music {
namespace music_time_line_test {

constexpr std::uint32_t kAnchorMs = 5000;

struct ClockCase {
  const char* what;
  std::int32_t movieScale, movieRate, mediaScale;
  MusicEdit edit;
  std::int64_t media;
  std::uint32_t expectedMs;  // after kAnchorMs, the movie at time 0 there
};

// The expected times are the media time's seconds at the edit's and the
// movie's rates, worked out by hand.
TEST(MusicTimeLine, MediaTimesFallOnTheirExactMillisecondAfterTwentyMinutes) {
  const ClockCase cases[] = {
      {"movie 90000, media 600", 90000, 0x10000, 600, {0, 108000000, 0, 0x10000}, 720000, 1200000},
      {"movie 1000, media 44100", 1000, 0x10000, 44100, {0, 1200000, 0, 0x10000}, 52920000, 1200000},
      {"movie 30, media 600, a sixth of a second on", 30, 0x10000, 600, {0, 36000, 0, 0x10000}, 720100, 1200167},
      {"the movie at rate 2", 600, 0x20000, 600, {0, 720000, 0, 0x10000}, 720000, 600000},
      {"an edit at half speed from 1 s, playing media from 1 s",
       600,
       0x10000,
       600,
       {600, 1200, 600, 0x8000},
       1200,
       3000},
      {"an edit at double speed from 1 s, playing media from 2 s",
       600,
       0x10000,
       44100,
       {600, 600, 88200, 0x20000},
       88200 + 44100,
       1500},
  };
  for (const ClockCase& c : cases) {
    const MusicTimeLine line({kAnchorMs, 0, c.movieScale, c.movieRate}, c.mediaScale, c.edit);
    EXPECT_EQ(line.ClockAtMedia(c.media) - kAnchorMs, c.expectedMs) << c.what;
  }
}

TEST(MusicTimeLine, MovieAndMediaTimesMapThroughTheEdit) {
  // Media from 600 on at half speed from movie time 600, for 1200 units.
  const MusicTimeLine line({kAnchorMs, 600, 600, 0x10000}, 600, {600, 1200, 600, 0x8000});
  EXPECT_EQ(line.MediaAtMovieTime(600), 600);
  EXPECT_EQ(line.MediaAtMovieTime(1001), 801);  // 800.5, halves up
  EXPECT_EQ(line.MediaAtMovieTime(1800), 1200);
  EXPECT_EQ(line.ClockAtMovieTime(1200) - kAnchorMs, 1000u);
  EXPECT_TRUE(line.MediaBefore(899, 1200));
  EXPECT_FALSE(line.MediaBefore(900, 1200));
  EXPECT_FALSE(line.MediaAtOrPastEnd(1199));
  EXPECT_TRUE(line.MediaAtOrPastEnd(1200));
}

// A file may give any scale, rate or time: the answers keep their order at
// the far ends, never overflowing.
TEST(MusicTimeLine, TheFarthestTimesAndScalesKeepTheirOrder) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max();
  const auto after = [](std::uint32_t clock) { return static_cast<std::int32_t>(clock - kAnchorMs); };
  for (const std::int32_t scale : {1, kMost}) {
    for (const std::int32_t rate : {1, kMost}) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale << ", rate " << rate);
      const MusicTimeLine line({kAnchorMs, -kMost, scale, rate}, scale, {kMost, -kMost, kMost, rate});
      EXPECT_LE(after(line.ClockAtMedia(-kFar)), after(line.ClockAtMedia(0)));
      EXPECT_LE(after(line.ClockAtMedia(0)), after(line.ClockAtMedia(kFar)));
      EXPECT_LE(after(line.ClockAtMovieTime(-kFar)), after(line.ClockAtMovieTime(kFar)));
      EXPECT_LE(line.MediaAtMovieTime(-kFar), line.MediaAtMovieTime(kFar));
      EXPECT_TRUE(line.MediaBefore(-kFar, kFar));
    }
  }
}

}  // namespace music_time_line_test
}  // namespace cincore::music
