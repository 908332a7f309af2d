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

#include "datahandler/data_handler_test_support.h"
#include "movie/movie_record.h"
#include "movie/movie_routines.h"
#include "movie/playback_functions.h"
#include "movie/validation.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace cincore::outside_movies_test {
namespace {

using test_support::DataHandlerWorld;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::size_t kPictureBytes = std::size_t{kWidth} * kHeight * 3;
constexpr std::uint32_t kSoundRate = 22050;
constexpr std::uint32_t kStartMs = 300000;
constexpr std::uint32_t kTaskMs = 35;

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

class OutsideMovies : public DataHandlerWorld {
 protected:
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT, RAWDCMP_COMPONENT}; }
  void BeforeRegistryStarts() override {
    platform::test_hooks::UseManualClock(kStartMs);
    platform::test_hooks::UseWaveOutputs({});
    platform::test_hooks::SetNullAudioRate(kSoundRate);
    platform::test_hooks::CaptureNullAudio(true);
  }
  void SetUp() override {
    DataHandlerWorld::SetUp();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "OutsideMoviesTest";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "OutsideMoviesTest", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    Dispose();
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassA("OutsideMoviesTest", nullptr);
    platform::test_hooks::WaitForWaveCallbacks();
    platform::test_hooks::CaptureNullAudio(false);
    platform::test_hooks::SetNullAudioRate(44100);
    platform::test_hooks::UseDesktopWaveOutputs();
    platform::test_hooks::UseRealClock();
    DataHandlerWorld::TearDown();
  }

  CinMovie Open(const std::string& file) {
    const std::vector<std::uint8_t> bytes = ReadWhole(OutsidePath(file));
    EXPECT_FALSE(bytes.empty()) << file;
    WriteHost("c/app/" + file, std::string(bytes.begin(), bytes.end()));
    const std::string path = "C:\\app\\" + file;
    CinMovieFile handle = 0;
    CinOpenMovieFileArgs open{path.c_str(), &handle};
    EXPECT_EQ(Call(kCoreOpenMovieFile, &open), 0);
    CinNewMovieFromFileArgs args{&movie_, handle, 0, 0, 0, nullptr};
    EXPECT_EQ(Call(kCoreNewMovieFromFile, &args), 0);
    CinMovieFileArgs close{handle};
    Call(kCoreCloseMovieFile, &close);
    if (movie_ == 0) return 0;
    SetMovieWindow(movie_, window_);
    CinMovieActiveArgs active{movie_, 1};
    Call(kCoreSetMovieActive, &active);
    return movie_;
  }

  void Dispose() {
    if (movie_ == 0) return;
    CinMovieArgs args{movie_};
    Call(kCoreDisposeMovie, &args);
    movie_ = 0;
  }

  // Whether the window shows the 24-bit picture (top row first) as the
  // layer shows it: drawn into a bitmap like the window's and read back.
  ::testing::AssertionResult Shows(const std::uint8_t* rgb) {
    HDC dc = GetDC(window_);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<std::uint8_t> bits;
    for (std::size_t i = 0; i < kPictureBytes; i += 3) bits.insert(bits.end(), {rgb[i + 2], rgb[i + 1], rgb[i], 0});
    SetDIBitsToDevice(memory, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, bits.data(), &info, DIB_RGB_COLORS);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (int y = 0; y < kHeight && result; ++y) {
      for (int x = 0; x < kWidth && result; ++x) {
        const COLORREF shown = GetPixel(dc, x, y);
        const COLORREF expected = GetPixel(memory, x, y);
        if (shown != expected)
          result = ::testing::AssertionFailure() << "at " << x << "," << y << " shown " << std::hex << shown
                                                 << " decoded " << expected;
      }
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window_, dc);
    return result;
  }

  HWND window_ = nullptr;
  CinMovie movie_ = 0;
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
    Dispose();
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
    for (std::uint32_t t = 0; t <= lengthMs; t += kTaskMs) {
      platform::test_hooks::SetClock(kStartMs + t);
      platform::test_hooks::CatchUpNullAudio();
      platform::test_hooks::WaitForWaveCallbacks();
      RunMovieTask(movie);
    }
    const std::vector<std::int16_t> recorded = platform::test_hooks::TakeNullAudio();
    std::size_t same = 0;
    while (same < expected.size() && same < recorded.size() && recorded[same] == expected[same]) ++same;
    EXPECT_EQ(same / 2, expected.size() / 2)
        << "the first frame that differs; recorded " << recorded.size() / 2 << " frames";
    SetMovieRate(movie, 0);
    Dispose();
  }
}

}  // namespace
}  // namespace cincore::outside_movies_test
