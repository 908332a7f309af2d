/*
 * Runs movies inside a test. BeforeRegistryStarts installs the manual clock and, when soundRate is
 * non-zero, the capturing null audio device. SetUp makes a popup window of the configured size.
 * OpenMovie records each movie it makes in movies_, so TearDown can dispose them all before it
 * destroys the window and class and restores the hooks. PlayBetween steps the manual clock and
 * runs the movie task at each step. Shows compares the window's pixels with a picture drawn into a
 * compatible bitmap.
 */
#include "datahandler/movie_playback_world.h"

#include "movie/playback_functions.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace cincore::test_support {

namespace {
constexpr char kWindowClass[] = "MoviePlaybackWorld";
}  // namespace

void MoviePlaybackWorld::BeforeRegistryStarts() {
  platform::test_hooks::UseManualClock(setup_.startMs);
  // Without sound the wave and null-audio hooks stay untouched, which is why TearDown restores
  // them only under the same condition.
  if (setup_.soundRate == 0) return;
  platform::test_hooks::UseWaveOutputs({});
  platform::test_hooks::SetNullAudioRate(setup_.soundRate);
  platform::test_hooks::CaptureNullAudio(true);
}

void MoviePlaybackWorld::SetUp() {
  DataHandlerWorld::SetUp();
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = kWindowClass;
  // TearDown unregisters this class at the end of each test.
  RegisterClassA(&windowClass);
  window_ = CreateWindowExA(0, kWindowClass, "", WS_POPUP | (setup_.visible ? WS_VISIBLE : 0), 0, 0, setup_.width,
                            setup_.height, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
}

void MoviePlaybackWorld::TearDown() {
  while (!movies_.empty()) DisposeMovie(movies_.back());
  if (window_ != nullptr) DestroyWindow(window_);
  window_ = nullptr;
  UnregisterClassA(kWindowClass, nullptr);
  if (setup_.soundRate != 0) {
    // Pending wave callbacks finish before capture stops and the null rate and desktop outputs are
    // put back.
    platform::test_hooks::WaitForWaveCallbacks();
    platform::test_hooks::CaptureNullAudio(false);
    platform::test_hooks::SetNullAudioRate(44100);
    platform::test_hooks::UseDesktopWaveOutputs();
  }
  platform::test_hooks::UseRealClock();
  DataHandlerWorld::TearDown();
}

CinMovie MoviePlaybackWorld::OpenMovie(const std::string& bytes, const std::string& name, std::int32_t* error,
                                       HWND window) {
  // The bytes are written through WriteHost as c/app/<name> and opened by the path C:\app\<name>.
  WriteHost("c/app/" + name, bytes);
  const std::string path = "C:\\app\\" + name;
  CinMovieFile handle = 0;
  CinOpenMovieFileArgs open{path.c_str(), &handle};
  EXPECT_EQ(Call(kCoreOpenMovieFile, &open), 0) << name;
  CinMovie movie = 0;
  CinNewMovieFromFileArgs args{&movie, handle, 0, 0, 0, nullptr};
  const std::int32_t result = Call(kCoreNewMovieFromFile, &args);
  // error receives only the NewMovieFromFile result; EXPECT_EQ checks the open call. The file is
  // closed whether or not a movie was made.
  if (error != nullptr) *error = result;
  CinMovieFileArgs close{handle};
  Call(kCoreCloseMovieFile, &close);
  // Only movies that opened join movies_, so TearDown disposes exactly these.
  if (result != 0 || movie == 0) return 0;
  movies_.push_back(movie);
  SetMovieWindow(movie, window != nullptr ? window : window_);
  CinMovieActiveArgs active{movie, 1};
  Call(kCoreSetMovieActive, &active);
  return movie;
}

void MoviePlaybackWorld::DisposeMovie(CinMovie movie) {
  CinMovieArgs args{movie};
  Call(kCoreDisposeMovie, &args);
  std::erase(movies_, movie);
}

void MoviePlaybackWorld::PlayBetween(CinMovie movie, std::uint32_t from, std::uint32_t to, std::uint32_t taskMs) const {
  // For example, from 0 to 100 with taskMs 35 runs the task at 0, 35 and 70, and the next step,
  // 105, passes to. taskMs must be non-zero or t never advances.
  for (std::uint32_t t = from; t <= to; t += taskMs) {
    platform::test_hooks::SetClock(setup_.startMs + t);
    // The null device catches up to the new clock and its wave callbacks finish before the task
    // runs, so the task sees the sound state of that moment.
    platform::test_hooks::CatchUpNullAudio();
    platform::test_hooks::WaitForWaveCallbacks();
    RunMovieTask(movie);
  }
}

::testing::AssertionResult MoviePlaybackWorld::Shows(HWND shower, const std::vector<std::uint8_t>& bgrx, int width,
                                                     int height) {
  HDC window = GetDC(shower);
  HDC memory = CreateCompatibleDC(window);
  HBITMAP bitmap = CreateCompatibleBitmap(window, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the bits top-down, matching the top-row-first layout of bgrx.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  // The picture passes through the same device conversion as the window, so both are compared as
  // the display shows them.
  SetDIBitsToDevice(memory, 0, 0, width, height, 0, 0, 0, height, bgrx.data(), &info, DIB_RGB_COLORS);
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  // The loops stop at the first mismatch, and its position and both colours go into the failure
  // message.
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

void MoviePlaybackWorld::ShowFor(std::uint32_t ms) {
  // Messages are pumped in rounds of 20 ms of real sleep, so ms is rounded up: 50 ms gives three
  // rounds.
  for (std::uint32_t waited = 0; waited < ms; waited += 20) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageA(&message);
    Sleep(20);
  }
}

}  // namespace cincore::test_support
