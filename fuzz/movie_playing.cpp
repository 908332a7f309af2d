#include "movie_playing.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "api_entry.h"
#include "cincore/core_calls.h"
#include "movie/movie_record.h"
#include "movie/playback_functions.h"
#include "movie/validation.h"
#include "platform/testing/audio.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/clock.h"
#include "platform/testing/files.h"
#include "platform/testing/modules.h"
#include "platform/testing/temp_folder.h"
#include "registry.h"
#include "sound_playing.h"
#include "win/kernel.h"
#include "win/user.h"

namespace fuzz_support {
namespace {

constexpr int kWindowWidth = 64;
constexpr int kWindowHeight = 48;
constexpr std::uint32_t kStepMs = 40;
constexpr std::int32_t kRateOne = 0x10000;
constexpr int kSteps = 3;
constexpr char kInputFile[] = "C:\\app\\INPUT.MOV";

std::int32_t CoreStandIn(std::uint16_t, std::int16_t selector, void* args) {
  return cincore::CoreEntry(selector, args);
}

// The folders, the library and the registry as a program has them, the
// component files in the program's folder, and a window to show movies in.
class MovieWorld {
 public:
  MovieWorld() {
    // A fuzz run never opens a real window nor plays to a real device.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VELMOR_HEADLESS", "1", 0);
    TakeNullOutputs();
    // The layer's timer table is made before this world, so that at the
    // process's end the world, whose scheduler still holds a timer, is left
    // while the table is there.
    platform::test_hooks::WaitForDueTimers();

    std::filesystem::create_directories(folder_.Host("c/app"));
    folder_.WriteHost("volumes.ini", "[C]\nFolder=c\nLabel=SYSTEM\nKind=fixed\n");
    platform::test_hooks::UseVolumeTable(folder_.Host("volumes.ini"));
    platform::test_hooks::UseWindowsFolder(folder_.Host("c/WINDOWS"));
    SetCurrentDirectoryA("C:\\app");
    for (const char* component : {CINFILE_COMPONENT, RAWDCMP_COMPONENT, BLITDCMP_COMPONENT, JPEGDCMP_COMPONENT}) {
      std::filesystem::copy_file(component,
                                 folder_.Host("c/app/" + std::filesystem::path(component).filename().string()),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    // Component files stay loaded for the registry's life: unloading one
    // would unmap the coverage counters the fuzzer reads.
    folder_.WriteHost("c/WINDOWS/CVW.INI", "[Component Manager 32]\nDebugging=1\n");

    // The library's and the registry's code is linked in; each stands in
    // for its shared object, found by name as the program finds them.
    platform::test_hooks::StandInModule("CINCORE", "_EntryPoint", reinterpret_cast<void*>(&CoreStandIn));
    platform::test_hooks::StandInModule("CINREG", "_EntryPoint", reinterpret_cast<void*>(&cinreg::_EntryPoint));
    platform::test_hooks::StandInModule("CINREG", "_CMgrInitialize", reinterpret_cast<void*>(&cinreg::_CMgrInitialize));
    platform::test_hooks::StandInModule("CINREG", "_CMgrTerminate", reinterpret_cast<void*>(&cinreg::_CMgrTerminate));
    platform::test_hooks::StandInModule("CINREG", "_CMgrTerminateTask",
                                        reinterpret_cast<void*>(&cinreg::_CMgrTerminateTask));
    LoadLibraryA("CINCORE");
    cinreg::ReadLoadTimeSettings();
    cincore::CoreEntry(kCoreEnterMovieLibrary, nullptr);
    // Discovery looks in the program's folder and along PATH: only the
    // program's folder holds component files here.
    const char* path = std::getenv("PATH");
    const std::string savedPath = path != nullptr ? path : "";
    setenv("PATH", "", 1);
    cinreg::_CMgrInitialize();
    setenv("PATH", savedPath.c_str(), 1);

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "FuzzMovie";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "FuzzMovie", "", WS_POPUP | WS_VISIBLE, 0, 0, kWindowWidth, kWindowHeight, nullptr,
                              nullptr, nullptr, nullptr);
  }

  // Left as a program leaves them at its end: the window gone, the
  // registry stopped (its components closed and unloaded) and the library
  // left.
  ~MovieWorld() {
    if (window_ != nullptr) DestroyWindow(window_);
    cinreg::_CMgrTerminate();
    cincore::CoreEntry(kCoreExitMovieLibrary, nullptr);
  }
  MovieWorld(const MovieWorld&) = delete;
  MovieWorld& operator=(const MovieWorld&) = delete;

  void WriteInput(std::span<const std::uint8_t> input) const {
    folder_.WriteHost("c/app/INPUT.MOV", std::string(input.begin(), input.end()));
  }
  HWND window() const { return window_; }

 private:
  platform::test_hooks::TempFolder folder_;
  HWND window_ = nullptr;
};

MovieWorld& World() {
  static MovieWorld world;
  return world;
}

void GoTo(CinMovie movie, std::int32_t time) {
  CinTimeRecord at{static_cast<std::uint32_t>(time), time < 0 ? -1 : 0, cincore::ValidateMovie(movie)->timeScale, 0};
  cincore::GoToMovieTime(movie, &at);
}

// The movie's task as the scheduler runs it, with the sound device keeping
// up in between.
void RunTask(CinMovie movie) {
  platform::test_hooks::AdvanceClock(kStepMs);
  platform::test_hooks::CatchUpNullAudio();
  platform::test_hooks::WaitForWaveCallbacks();
  cincore::RunMovieTask(movie);
}

void PlayAtRate(CinMovie movie, std::int32_t rate) {
  cincore::SetMovieRate(movie, rate);
  for (int i = 0; i < kSteps; ++i) RunTask(movie);
  cincore::SetMovieRate(movie, 0);
}

void StepFrames(CinMovie movie, std::int32_t* time, std::int32_t n) {
  for (int i = 0; i < kSteps; ++i) {
    *time = cincore::StepMovieFrames(movie, *time, n);
    GoTo(movie, *time);
    RunTask(movie);
  }
}

void Play(CinMovie movie, HWND window) {
  cincore::SetMovieWindow(movie, window);
  CinMovieActiveArgs active{movie, 1};
  cincore::CoreEntry(kCoreSetMovieActive, &active);
  const std::int32_t duration = cincore::ValidateMovie(movie)->duration;

  // At its own size: forward from the start, then backward from the end.
  GoTo(movie, 0);
  PlayAtRate(movie, kRateOne);
  PlayAtRate(movie, -kRateOne);
  GoTo(movie, duration);
  PlayAtRate(movie, -kRateOne);

  // Scaled into the window: frame by frame forward, then back.
  CinRect box{0, 0, kWindowWidth, kWindowHeight};
  CinMovieRectArgs rect{movie, &box};
  cincore::CoreEntry(kCoreSetMovieRect, &rect);
  std::int32_t time = 0;
  StepFrames(movie, &time, 1);
  StepFrames(movie, &time, -1);
}

}  // namespace

void StartMovieWorld() { World(); }

void PlayMovieFile(std::span<const std::uint8_t> input) {
  const MovieWorld& world = World();
  world.WriteInput(input);
  CinMovieFile file = 0;
  CinOpenMovieFileArgs open{kInputFile, &file};
  CinMovie movie = 0;
  if (cincore::CoreEntry(kCoreOpenMovieFile, &open) == 0) {
    CinNewMovieFromFileArgs args{&movie, file, 0, 0, 0, nullptr};
    cincore::CoreEntry(kCoreNewMovieFromFile, &args);
  }
  CinMovieFileArgs close{file};
  cincore::CoreEntry(kCoreCloseMovieFile, &close);
  if (movie == 0) return;
  Play(movie, world.window());
  CinMovieArgs dispose{movie};
  cincore::CoreEntry(kCoreDisposeMovie, &dispose);
}

}  // namespace fuzz_support

// libFuzzer's start: the world is made before fuzzing begins, so the
// component files are loaded while the fuzzer takes in every module's
// coverage counters.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::StartMovieWorld();
  return 0;
}
