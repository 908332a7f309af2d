// A 30-second movie (320 x 240 raw 16-bit frames, 15 a second) played
// through CINCORE, loaded by name as the program loads it, into a window on
// the scheduler's time, presented at its frame rate: the process's CPU time
// over the whole playback (the benchmark's time) and per frame drawn. The
// baseline puts the same frames into the same window at the same times by
// itself (SetDIBitsToDevice of each frame on a timer), so the ratio is the
// library's CPU cost against the least a program pays to show the frames.
//
// Runs in the program's folder, where the registry finds CINFILE.CVC and
// RAWDCMP.CVC; headless.
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cincore/movie_calls.h"
#include "cincore/playback_calls.h"
#include "movie/movie_binding.h"
#include "ratio_reporter.h"
#include "sample_movies.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/winmm.h"

namespace {

constexpr std::uint16_t kWidth = 320;
constexpr std::uint16_t kHeight = 240;
constexpr std::uint16_t kFramesPerSecond = 15;
constexpr std::uint32_t kFrames = 30 * kFramesPerSecond;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The movie file, written once into a folder of its own.
const std::filesystem::path& MovieFile() {
  static const std::filesystem::path file = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "velmor_playback_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return std::filesystem::path();
    moview::SampleChoices choices;
    choices.width = kWidth;
    choices.height = kHeight;
    choices.frames = kFrames;
    choices.framesPerSecond = kFramesPerSecond;
    choices.depth = 16;
    moview::Movie movie = moview::SampleMovie(choices);
    // Raw frames stand alone: every one is a sync sample.
    for (moview::Sample& sample : movie.tracks.front().samples) sample.sync = true;
    const moview::Bytes bytes = moview::WriteMovieAtomFile(movie);
    const std::filesystem::path path = std::filesystem::path(folder) / "movie.mov";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }();
  return file;
}

// The host path as the game names it: drive C: is the root.
std::string WindowsPath(const std::filesystem::path& path) {
  std::string windows = "C:" + path.string();
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

template <typename Proc>
Proc CoreExport(const char* name) {
  return reinterpret_cast<Proc>(GetProcAddress(GetModuleHandleA("CINCORE"), name));
}

// The window both roads draw into, 320 x 240 of client area; its procedure
// runs the playing movie's task on the scheduler's idle event, or the
// baseline's next frame on its timer.
struct Player {
  CinMovie movie = 0;
  CinRunMovieTaskProc runTask = nullptr;
  const std::vector<moview::Bytes>* frames = nullptr;
  DWORD startMs = 0;
  std::uint32_t shown = 0;
};
Player gPlayer;

void DrawBaselineFrame(HWND window) {
  const std::uint32_t due = (timeGetTime() - gPlayer.startMs) * kFramesPerSecond / 1000;
  if (due >= gPlayer.frames->size()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -static_cast<LONG>(kHeight);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 16;
  HDC dc = GetDC(window);
  SetDIBitsToDevice(dc, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, (*gPlayer.frames)[due].data(), &info, DIB_RGB_COLORS);
  ReleaseDC(window, dc);
  ++gPlayer.shown;
}

LRESULT PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UINT idleEvent = RegisterWindowMessageA("Cinevo Idle Event");
  if (message == idleEvent && gPlayer.movie != 0) {
    gPlayer.runTask(gPlayer.movie);
    return 0;
  }
  if (message == WM_TIMER && gPlayer.frames != nullptr) {
    DrawBaselineFrame(window);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class PlayerWindow {
 public:
  PlayerWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PlayerWindowProc;
    windowClass.lpszClassName = "MoviePlaybackBench";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "MoviePlaybackBench", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                              nullptr, nullptr, nullptr);
  }
  ~PlayerWindow() {
    DestroyWindow(window_);
    UnregisterClassA("MoviePlaybackBench", nullptr);
  }
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Messages until `done` says so.
template <typename Done>
void Pump(Done done) {
  MSG message;
  while (!done() && GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void BM_PlayThroughTheLibrary(benchmark::State& state) {
  if (MovieFile().empty() || LoadMovieLibraries(nullptr) != kMovieLibrariesLoaded) {
    state.SkipWithError("the movie or the movie library is missing");
    return;
  }
  const auto setRate = CoreExport<CinSetMovieRateProc>("SetMovieRate");
  const auto setWindow = CoreExport<CinSetMovieWindowProc>("SetMovieWindow");
  const auto isDone = CoreExport<CinIsMovieDoneProc>("IsMovieDone");
  const auto setLog = CoreExport<CinSetMovieFrameLogProc>("SetMovieFrameLog");
  gPlayer.runTask = CoreExport<CinRunMovieTaskProc>("RunMovieTask");
  PlayerWindow window;
  const std::string path = WindowsPath(MovieFile());
  std::uint32_t drawn = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    CinMovieFile file = 0;
    CinOpenMovieFileArgs open{path.c_str(), &file};
    std::int32_t error = MovieCoreCall(kCoreOpenMovieFile, &open);
    CinMovie movie = 0;
    CinNewMovieFromFileArgs load{&movie, file, 0, 0, 0, nullptr};
    if (error == 0) error = MovieCoreCall(kCoreNewMovieFromFile, &load);
    if (error != 0) {
      state.SkipWithError(("the movie does not open: " + std::to_string(error)).c_str());
      break;
    }
    CinMovieFileArgs close{file};
    MovieCoreCall(kCoreCloseMovieFile, &close);
    std::vector<std::uint32_t> log(12 + 4 * 1024);
    log[0] = static_cast<std::uint32_t>(log.size() * 4);
    log[1] = 1;
    setLog(movie, log.data());
    setWindow(movie, window.get());
    CinMovieActiveArgs active{movie, 1};
    MovieCoreCall(kCoreSetMovieActive, &active);
    gPlayer.movie = movie;
    const double cpu = ProcessCpuSeconds();
    setRate(movie, 0x10000);
    Pump([&] { return isDone(movie) != 0; });
    state.SetIterationTime(ProcessCpuSeconds() - cpu);
    cpuSeconds += ProcessCpuSeconds() - cpu;
    drawn += log[5];  // the log's total
    gPlayer.movie = 0;
    setRate(movie, 0);
    CinMovieArgs dispose{movie};
    MovieCoreCall(kCoreDisposeMovie, &dispose);
  }
  state.counters["frames"] = drawn;
  state.counters["cpu_us_per_frame"] = drawn != 0 ? cpuSeconds * 1e6 / drawn : 0;
  ReleaseMovieLibraries();
}

void BM_PresentFramesDirectly(benchmark::State& state) {
  std::vector<moview::Bytes> frames;
  for (std::uint32_t n = 0; n < kFrames; ++n) {
    // The frames as a 16-bit DIB takes them: little-endian 5-5-5.
    moview::Bytes frame = moview::RawFrame(kWidth, kHeight, 16, n);
    for (std::size_t i = 0; i + 1 < frame.size(); i += 2) std::swap(frame[i], frame[i + 1]);
    frames.push_back(std::move(frame));
  }
  PlayerWindow window;
  std::uint32_t shown = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    gPlayer.frames = &frames;
    gPlayer.shown = 0;
    gPlayer.startMs = timeGetTime();
    const double cpu = ProcessCpuSeconds();
    SetTimer(window.get(), 1, 1000 / kFramesPerSecond, nullptr);
    Pump([&] { return timeGetTime() - gPlayer.startMs >= kFrames * 1000 / kFramesPerSecond; });
    KillTimer(window.get(), 1);
    state.SetIterationTime(ProcessCpuSeconds() - cpu);
    cpuSeconds += ProcessCpuSeconds() - cpu;
    shown += gPlayer.shown;
    gPlayer.frames = nullptr;
  }
  state.counters["frames"] = shown;
  state.counters["cpu_us_per_frame"] = shown != 0 ? cpuSeconds * 1e6 / shown : 0;
}

BENCHMARK(BM_PlayThroughTheLibrary)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentFramesDirectly)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("VELMOR_HEADLESS", "1", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const int result = velmor::bench::RunWithRatios(
      argc, argv,
      {{"BM_PlayThroughTheLibrary/iterations:1/manual_time", "BM_PresentFramesDirectly/iterations:1/manual_time"}});
  if (!MovieFile().empty()) std::filesystem::remove_all(MovieFile().parent_path());
  return result;
}
