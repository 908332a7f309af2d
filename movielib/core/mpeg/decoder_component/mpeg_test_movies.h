// The MPEG-1 test movies made at build time: moview's test pictures and a
// tone, encoded by a real encoder and put into system streams by moview.
// Each movie's name gives its size, picture rate and tone (see
// tools/moview/mpeg_test_movies.cmake).
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sample_movies.h"

namespace mpeg_test_movies {

struct TestMovie {
  const char* name;
  std::uint16_t width, height;
  std::uint32_t pictures;
  std::uint32_t picturesPerSecond;
  double toneHz;
};

// 2 s of 160 x 120 at 25 pictures a second with a 1 kHz tone.
inline constexpr TestMovie kToneMovie{"tone", 160, 120, 50, 25, 1000.0};
// 2 s of 96 x 64 with a 440 Hz tone: the second stream of two.
inline constexpr TestMovie kSecondMovie{"second", 96, 64, 50, 25, 440.0};
// 0.4 s of 90 x 62: rows of three bytes a pixel that are no multiple of 4.
inline constexpr TestMovie kNarrowMovie{"narrow", 90, 62, 10, 25, 440.0};

// 2 s of 160 x 120 at 25 pictures a second, pictures only: two
// bidirectional pictures between reference pictures, in open groups of
// twelve, so that a group's first two pictures in display order are
// predicted from the group before.
inline constexpr TestMovie kBidirectionalMovie{"bidirectional", 160, 120, 50, 25, 0.0};

inline std::string PathOf(const TestMovie& movie, const char* extension) {
  return std::string(MPEG_TEST_MOVIE_DIR) + "/" + movie.name + extension;
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Picture n as the encoder was given it: 24-bit RGB rows, top first.
inline std::vector<std::uint8_t> SourcePicture(const TestMovie& movie, std::uint32_t n) {
  return moview::SmoothTestPicture(movie.width, movie.height, n);
}

// The peak signal-to-noise ratio of two RGB pictures of the same size, dB.
inline double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double squares = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    squares += d * d;
  }
  if (squares == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// A tone's frequency from the upward zero crossings of one channel of
// interleaved stereo frames.
inline double ToneFrequency(const std::vector<std::int16_t>& stereo, std::uint32_t rate) {
  std::size_t first = 0, last = 0, crossings = 0;
  for (std::size_t i = 2; i + 1 < stereo.size(); i += 2) {
    if (stereo[i - 2] < 0 && stereo[i] >= 0) {
      if (crossings == 0) first = i / 2;
      last = i / 2;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

}  // namespace mpeg_test_movies
