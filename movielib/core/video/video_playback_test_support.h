// Movies played through the library into a window of the layer, for the
// video tests: the library stands in for CINCORE with the real registry,
// the file data handler and the raw decompressor; the clock is the test's;
// the window's pixels are compared with the writer's source frames as the
// layer shows them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datahandler/movie_playback_world.h"
#include "default_colour_tables.h"
#include "memory_exports.h"
#include "movie/playback_functions.h"
#include "platform/byte_fields.h"
#include "platform/testing/clock.h"
#include "sample_movies.h"
#include "win/gdi.h"
#include "win/user.h"

namespace cincore::test_support {

constexpr std::uint16_t kWidth = 40;
constexpr std::uint16_t kHeight = 30;
constexpr std::uint32_t kStartMs = 100000;

struct Rgb {
  std::uint8_t r, g, b;
};

// The colours of a depth's table as the library uses it: the movie's grey
// table for 8 bits, the default table of the depth otherwise.
inline std::vector<Rgb> TableColours(int depth) {
  std::vector<Rgb> colours;
  if (depth == 8) {
    for (int i = 0; i < 256; ++i)
      colours.push_back(
          {static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(255 - i)});
    return colours;
  }
  auto* table = static_cast<std::uint8_t*>(GetDefaultColorTable(static_cast<std::int16_t>(depth)));
  const int last = platform::LoadBigEndianU16(table + 8);
  colours.resize(static_cast<std::size_t>(last + 1));
  for (int i = 0; i <= last; ++i) {
    const std::uint8_t* e = table + 10 + 8 * i;
    const bool inOrder = (table[6] & 0x80) != 0;
    const std::size_t index = inOrder ? static_cast<std::size_t>(i) : platform::LoadBigEndianU16(e);
    if (index < colours.size()) colours[index] = {e[2], e[4], e[6]};
  }
  FreeMemory(table);
  return colours;
}

// Frame n of the writer at the depth and size, as the colours it stands for.
inline std::vector<Rgb> SourceColours(int depth, std::uint32_t n, std::uint16_t width = kWidth,
                                      std::uint16_t height = kHeight) {
  const moview::Bytes raw = moview::RawFrame(width, height, static_cast<std::uint16_t>(depth), n);
  const int bits = depth > 32 ? depth - 32 : depth;
  const std::size_t rowBytes = (std::size_t{width} * bits + 7) / 8;
  std::vector<Rgb> table;
  if (bits <= 8 && depth != 1 && depth != 33) table = TableColours(depth);
  std::vector<Rgb> out;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = &raw[y * rowBytes];
    for (std::size_t x = 0; x < width; ++x) {
      switch (bits) {
        case 32:
          out.push_back({row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
          break;
        case 24:
          out.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
          break;
        case 16: {
          const unsigned v = platform::LoadBigEndianU16(row + 2 * x);
          auto widen = [](unsigned c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); };
          out.push_back({widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31)});
          break;
        }
        default: {
          const std::size_t perByte = 8 / static_cast<std::size_t>(bits);
          const unsigned index = (row[x / perByte] >> (8 - bits - (x % perByte) * bits)) & ((1u << bits) - 1);
          if (bits == 1) out.push_back(index != 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255});
          else out.push_back(index < table.size() ? table[index] : Rgb{0, 0, 0});
        }
      }
    }
  }
  return out;
}

class VideoPlayback : public MoviePlaybackWorld {
 protected:
  VideoPlayback() : MoviePlaybackWorld({kStartMs, 0, 120, 90}) {}
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT, RAWDCMP_COMPONENT}; }

  // With VELMOR_LOOK_MS naming a number of milliseconds (and a real
  // desktop), keeps the windows up that long, their messages taken, for a
  // look at what they show; otherwise does nothing. Never set in the suite.
  static void KeepUpForALook() {
    const char* ms = std::getenv("VELMOR_LOOK_MS");
    if (ms != nullptr) ShowFor(static_cast<std::uint32_t>(std::atol(ms)));
  }

  // Opens the bytes as a movie in the window (the fixture's unless given),
  // active; 0 and the error when it does not open.
  CinMovie Open(const moview::Bytes& file, std::int32_t* error = nullptr, HWND window = nullptr) {
    static int count = 0;
    return OpenMovie(file, "movie" + std::to_string(++count) + ".mov", error, window);
  }

  // Runs the movie's task at the clock time given.
  void TaskAt(CinMovie movie, std::uint32_t ms) {
    platform::test_hooks::SetClock(ms);
    RunMovieTask(movie);
  }

  // Whether the window's top-left shows the colours (a picture of the
  // size), as the layer shows them.
  ::testing::AssertionResult Shows(const std::vector<Rgb>& colours, HWND shower = nullptr, int width = kWidth,
                                   int height = kHeight) {
    std::vector<std::uint8_t> bgrx;
    for (const Rgb& c : colours) bgrx.insert(bgrx.end(), {c.b, c.g, c.r, 0});
    return MoviePlaybackWorld::Shows(shower != nullptr ? shower : window_, bgrx, width, height);
  }

  void Dispose(CinMovie movie) { DisposeMovie(movie); }

  static moview::Bytes MovieOfDepth(std::uint16_t depth, std::uint32_t frames = 10, std::uint16_t width = kWidth,
                                    std::uint16_t height = kHeight) {
    moview::SampleChoices choices;
    choices.width = width;
    choices.height = height;
    choices.frames = frames;
    choices.depth = depth;
    choices.palette = depth == 8;
    return moview::WriteMovieAtomFile(moview::SampleMovie(choices));
  }
};

}  // namespace cincore::test_support
