// Movies played through the library into a window of the layer, for the
// video tests: the library stands in for CINCORE with the real registry,
// the file data handler and the raw decompressor; the clock is the test's;
// the window's pixels are compared with the writer's source frames as the
// layer shows them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "datahandler/data_handler_test_support.h"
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

class VideoPlayback : public DataHandlerWorld {
 protected:
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT, RAWDCMP_COMPONENT}; }

  void SetUp() override {
    DataHandlerWorld::SetUp();
    platform::test_hooks::UseManualClock(kStartMs);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "VideoPlaybackTest";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "VideoPlaybackTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 120, 90, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    for (CinMovie movie : movies_) {
      CinMovieArgs args{movie};
      Call(kCoreDisposeMovie, &args);
    }
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassA("VideoPlaybackTest", nullptr);
    platform::test_hooks::UseRealClock();
    DataHandlerWorld::TearDown();
  }

  // With VELMOR_LOOK_MS naming a number of milliseconds (and a real
  // desktop), keeps the windows up that long, their messages taken, for a
  // look at what they show; otherwise does nothing. Never set in the suite.
  static void KeepUpForALook() {
    const char* ms = std::getenv("VELMOR_LOOK_MS");
    if (ms == nullptr) return;
    for (long waited = 0; waited < std::atol(ms); waited += 20) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageA(&message);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Opens the bytes as a movie in the window (the fixture's unless given),
  // active; 0 and the error when it does not open.
  CinMovie Open(const moview::Bytes& file, std::int32_t* error = nullptr, HWND window = nullptr) {
    static int count = 0;
    const std::string name = "movie" + std::to_string(++count) + ".mov";
    WriteHost("c/app/" + name, std::string(file.begin(), file.end()));
    const std::string path = "C:\\app\\" + name;
    CinMovieFile handle = 0;
    CinOpenMovieFileArgs open{path.c_str(), &handle};
    EXPECT_EQ(Call(kCoreOpenMovieFile, &open), 0);
    CinMovie movie = 0;
    CinNewMovieFromFileArgs args{&movie, handle, 0, 0, 0, nullptr};
    const std::int32_t result = Call(kCoreNewMovieFromFile, &args);
    if (error != nullptr) *error = result;
    CinMovieFileArgs close{handle};
    Call(kCoreCloseMovieFile, &close);
    if (result != 0) return 0;
    movies_.push_back(movie);
    SetMovieWindow(movie, window != nullptr ? window : window_);
    CinMovieActiveArgs active{movie, 1};
    Call(kCoreSetMovieActive, &active);
    return movie;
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
    if (shower == nullptr) shower = window_;
    HDC window = GetDC(shower);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<std::uint8_t> bits;
    for (const Rgb& c : colours) bits.insert(bits.end(), {c.b, c.g, c.r, 0});
    SetDIBitsToDevice(memory, 0, 0, width, height, 0, 0, 0, height, bits.data(), &info, DIB_RGB_COLORS);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (int y = 0; y < height && result; ++y) {
      for (int x = 0; x < width && result; ++x) {
        const COLORREF shown = GetPixel(window, x, y);
        const COLORREF expected = GetPixel(memory, x, y);
        if (shown != expected)
          result = ::testing::AssertionFailure()
                   << "at " << x << "," << y << " shown " << std::hex << shown << " expected " << expected;
      }
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(shower, window);
    return result;
  }

  void Dispose(CinMovie movie) {
    CinMovieArgs args{movie};
    Call(kCoreDisposeMovie, &args);
    std::erase(movies_, movie);
  }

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

  HWND window_ = nullptr;
  std::vector<CinMovie> movies_;
};

}  // namespace cincore::test_support
