// Movies another program wrote (ffmpeg, at build time): raw pictures with
// 'twos', 'ima4' and 'raw ' sound in movie-atom files, and AVI files with
// top-down and bottom-up rows and PCM sound. Each plays through the
// library's API with the real registry, file data handler and raw
// decompressor; every picture the window shows, and every sound sample the
// null device records, equals ffmpeg's own decode of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datahandler/movie_playback_world.h"
#include "movie/movie_record.h"
#include "movie/movie_routines.h"
#include "movie/playback_functions.h"
#include "movie/validation.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"

namespace cincore::outside_movies_test {
namespace {

using test_support::MoviePlaybackWorld;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::size_t kPictureBytes = std::size_t{kWidth} * kHeight * 3;
constexpr std::uint32_t kSoundRate = 22050;
constexpr std::uint32_t kStartMs = 300000;

std::vector<std::uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct OutsideMovie {
  const char* file;
  std::uint16_t channels;
};

const OutsideMovie kMovies[] = {
    {"raw_twos.mov", 2}, {"raw_ima4.mov", 2}, {"raw_u8.mov", 1}, {"top_down.avi", 2}, {"bottom_up.avi", 2},
};

std::string OutsidePath(const std::string& file) { return std::string(OUTSIDE_TEST_MOVIE_DIR) + "/" + file; }
// ffmpeg's decode beside the file: "<name>.rgb" and "<name>.pcm".
std::string Decoded(const std::string& file, const char* extension) {
  return OutsidePath(file.substr(0, file.rfind('.')) + extension);
}

class OutsideMovies : public MoviePlaybackWorld {
 protected:
  OutsideMovies() : MoviePlaybackWorld({kStartMs, kSoundRate, kWidth, kHeight}) {}
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT, RAWDCMP_COMPONENT}; }

  CinMovie Open(const std::string& file) {
    const std::vector<std::uint8_t> bytes = ReadWhole(OutsidePath(file));
    EXPECT_FALSE(bytes.empty()) << file;
    return OpenMovie(bytes, file);
  }

  // Whether the window shows the 24-bit picture (top row first).
  ::testing::AssertionResult Shows(const std::uint8_t* rgb) {
    std::vector<std::uint8_t> bgrx;
    for (std::size_t i = 0; i < kPictureBytes; i += 3) bgrx.insert(bgrx.end(), {rgb[i + 2], rgb[i + 1], rgb[i], 0});
    return MoviePlaybackWorld::Shows(window_, bgrx, kWidth, kHeight);
  }
};

// Picture n is shown in the middle of its 100 ms, the movie standing there.
TEST_F(OutsideMovies, EveryPictureIsFfmpegsDecode) {
  for (const OutsideMovie& m : kMovies) {
    SCOPED_TRACE(m.file);
    const std::vector<std::uint8_t> pictures = ReadWhole(Decoded(m.file, ".rgb"));
    ASSERT_EQ(pictures.size(), 30 * kPictureBytes);
    const CinMovie movie = Open(m.file);
    ASSERT_NE(movie, 0u);
    const std::int32_t scale = ValidateMovie(movie)->timeScale;
    for (std::size_t n = 0; n < pictures.size() / kPictureBytes; ++n) {
      SCOPED_TRACE(n);
      const auto t = static_cast<std::uint32_t>((2 * n + 1) * static_cast<std::size_t>(scale) / 20);
      CinTimeRecord at{t, 0, scale, 0};
      GoToMovieTime(movie, &at);
      platform::test_hooks::SetClock(kStartMs + static_cast<std::uint32_t>(n));
      RunMovieTask(movie);
      ASSERT_TRUE(Shows(&pictures[n * kPictureBytes]));
    }
    DisposeMovie(movie);
  }
}

// Played from the start to past the end, with the movie's task every 35 ms
// and the device keeping up in between, the recording holds every sample of
// the sound (the last piece too, however short), mono doubled.
TEST_F(OutsideMovies, EverySoundSampleIsFfmpegsDecode) {
  for (const OutsideMovie& m : kMovies) {
    SCOPED_TRACE(m.file);
    const std::vector<std::uint8_t> pcm = ReadWhole(Decoded(m.file, ".pcm"));
    ASSERT_FALSE(pcm.empty());
    std::vector<std::int16_t> expected;
    for (std::size_t i = 0; i + 2 * m.channels <= pcm.size(); i += 2 * std::size_t{m.channels}) {
      for (std::uint16_t c = 0; c < 2; ++c) {
        const std::size_t at = i + 2 * std::size_t{m.channels == 2 ? c : 0u};
        expected.push_back(static_cast<std::int16_t>(pcm[at] | (pcm[at + 1] << 8)));
      }
    }
    const CinMovie movie = Open(m.file);
    ASSERT_NE(movie, 0u);
    const MovieRecord& record = *ValidateMovie(movie);
    const std::uint32_t lengthMs =
        static_cast<std::uint32_t>(std::int64_t{record.duration} * 1000 / record.timeScale) + 1000;
    platform::test_hooks::SetClock(kStartMs);
    SetMovieRate(movie, 0x10000);
    PlayBetween(movie, 0, lengthMs);
    const std::vector<std::int16_t> recorded = platform::test_hooks::TakeNullAudio();
    std::size_t same = 0;
    while (same < expected.size() && same < recorded.size() && recorded[same] == expected[same]) ++same;
    EXPECT_EQ(same / 2, expected.size() / 2)
        << "the first frame that differs; recorded " << recorded.size() / 2 << " frames";
    SetMovieRate(movie, 0);
    DisposeMovie(movie);
  }
}

}  // namespace
}  // namespace cincore::outside_movies_test
