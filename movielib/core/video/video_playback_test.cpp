// Movies written at every raw depth play through the library into a window
// of the layer: at set clock times the window shows the frame due, pixel
// for pixel as the layer shows the source picture; stepping, play ranges,
// rates and the end; AVI files; a description no decompressor takes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "datahandler/data_handler_test_support.h"
#include "default_colour_tables.h"
#include "memory_exports.h"
#include "movie/movie_routines.h"
#include "movie/playback_functions.h"
#include "platform/testing/clock.h"
#include "time/movie_clock.h"
#include "sample_movies.h"
#include "video/video_media.h"
#include "win/gdi.h"
#include "win/user.h"

namespace cincore::test_support {
namespace {

constexpr std::uint16_t kWidth = 40;
constexpr std::uint16_t kHeight = 30;
constexpr std::uint32_t kStartMs = 100000;

struct Rgb {
  std::uint8_t r, g, b;
};

// The colours of a depth's table as the library uses it: the movie's grey
// table for 8 bits, the default table of the depth otherwise.
std::vector<Rgb> TableColours(int depth) {
  std::vector<Rgb> colours;
  if (depth == 8) {
    for (int i = 0; i < 256; ++i) colours.push_back({static_cast<std::uint8_t>(255 - i),
                                                     static_cast<std::uint8_t>(255 - i),
                                                     static_cast<std::uint8_t>(255 - i)});
    return colours;
  }
  auto* table = static_cast<std::uint8_t*>(GetDefaultColorTable(static_cast<std::int16_t>(depth)));
  const int last = (table[8] << 8) | table[9];
  colours.resize(static_cast<std::size_t>(last + 1));
  for (int i = 0; i <= last; ++i) {
    const std::uint8_t* e = table + 10 + 8 * i;
    const bool inOrder = (table[6] & 0x80) != 0;
    const std::size_t index = inOrder ? static_cast<std::size_t>(i) : static_cast<std::size_t>((e[0] << 8) | e[1]);
    if (index < colours.size()) colours[index] = {e[2], e[4], e[6]};
  }
  FreeMemory(table);
  return colours;
}

// Frame n of the writer at the depth, as the colours it stands for.
std::vector<Rgb> SourceColours(int depth, std::uint32_t n) {
  const moview::Bytes raw = moview::RawFrame(kWidth, kHeight, static_cast<std::uint16_t>(depth), n);
  const int bits = depth > 32 ? depth - 32 : depth;
  const std::size_t rowBytes = (std::size_t{kWidth} * bits + 7) / 8;
  std::vector<Rgb> table;
  if (bits <= 8 && depth != 1 && depth != 33) table = TableColours(depth);
  std::vector<Rgb> out;
  for (std::size_t y = 0; y < kHeight; ++y) {
    const std::uint8_t* row = &raw[y * rowBytes];
    for (std::size_t x = 0; x < kWidth; ++x) {
      switch (bits) {
        case 32: out.push_back({row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]}); break;
        case 24: out.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]}); break;
        case 16: {
          const unsigned v = (row[2 * x] << 8) | row[2 * x + 1];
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

  // Opens the bytes as a movie in the window, active; 0 and the error when
  // it does not open.
  CinMovie Open(const moview::Bytes& file, std::int32_t* error = nullptr) {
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
    SetMovieWindow(movie, window_);
    CinMovieActiveArgs active{movie, 1};
    Call(kCoreSetMovieActive, &active);
    return movie;
  }

  // Runs the movie's task at the clock time given.
  void TaskAt(CinMovie movie, std::uint32_t ms) {
    platform::test_hooks::SetClock(ms);
    RunMovieTask(movie);
  }

  // Whether the window shows the colours, as the layer shows them.
  ::testing::AssertionResult Shows(const std::vector<Rgb>& colours) {
    HDC window = GetDC(window_);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, kWidth, kHeight);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -static_cast<LONG>(kHeight);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<std::uint8_t> bits;
    for (const Rgb& c : colours) bits.insert(bits.end(), {c.b, c.g, c.r, 0});
    SetDIBitsToDevice(memory, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, bits.data(), &info, DIB_RGB_COLORS);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (int y = 0; y < kHeight && result; ++y) {
      for (int x = 0; x < kWidth && result; ++x) {
        const COLORREF shown = GetPixel(window, x, y);
        const COLORREF expected = GetPixel(memory, x, y);
        if (shown != expected)
          result = ::testing::AssertionFailure() << "at " << x << "," << y << " shown " << std::hex << shown
                                                 << " expected " << expected;
      }
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window_, window);
    return result;
  }

  static moview::Bytes MovieOfDepth(std::uint16_t depth, std::uint32_t frames = 10) {
    moview::SampleChoices choices;
    choices.width = kWidth;
    choices.height = kHeight;
    choices.frames = frames;
    choices.depth = depth;
    choices.palette = depth == 8;
    return moview::WriteMovieAtomFile(moview::SampleMovie(choices));
  }

  HWND window_ = nullptr;
  std::vector<CinMovie> movies_;
};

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
  EXPECT_EQ(GetMovieFrameNumber(movie, 250), 5);
  // Stepping the clock there shows that frame, decoded from its own sample.
  CinTimeRecord time{240, 0, 600, 0};
  GoToMovieTime(movie, &time);
  TaskAt(movie, kStartMs + 10);
  EXPECT_TRUE(Shows(SourceColours(24, 4)));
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

TEST_F(VideoPlayback, ADescriptionNoDecompressorTakesLoadsNoVideo) {
  moview::Movie written = moview::SampleMovie({});
  written.tracks[0].descriptions[0] = moview::ImageDescription("xyz ", 32, 24, 24);
  std::int32_t error = 0;
  Call(kCoreClearFirstError);
  EXPECT_EQ(Open(moview::WriteMovieAtomFile(written), &error), 0u);
  EXPECT_EQ(error, kCoreErrBadMovie);
  EXPECT_EQ(Call(kCoreGetFirstError), -2004);
}

TEST_F(VideoPlayback, AccessorsRefuseAMadeUpMovie) {
  // Any number that is no live movie of the thread is refused.
  EXPECT_EQ(GetVideoDescriptionAtTime(0x12345678, 0), nullptr);
  EXPECT_EQ(DecodeVideoFrameAtTime(0x12345678, 0, nullptr), kCoreErrBadMovie);
}

}  // namespace
}  // namespace cincore::test_support
