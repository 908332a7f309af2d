/*
 * Builds a test world for the movie controller and lets tests drive it. SetUp starts a manual
 * clock, points drive C and the Windows folder into a temporary folder, empties PATH, copies the
 * component files into C:\app, loads the libraries and opens a pop-up window whose procedure
 * forwards each message to the current controller. OpenMovie and OpenController record what they
 * open, and the query helpers then reach that controller through the registry's entry. The mouse
 * helpers script input through test hooks and pump the queue after each step. TearDown closes
 * controllers before disposing movies, destroys the window, then unloads the libraries and
 * restores PATH and the hooks.
 */
#include "controller_test_support.h"

#include <cstdlib>
#include <filesystem>

#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "platform/testing/files.h"
#include "platform/testing/system.h"

namespace cinbar_test {
namespace {

// File-level because the window procedure cannot reach the fixture; OpenController sets both,
// while CloseController and TearDown clear them.
ComponentInstance gController = 0;
CinEntryProc gRegistry = nullptr;

// As the engine's movie code: the controller sees the window's messages first.
LRESULT MovieWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (gController != 0 && gRegistry != nullptr) {
    CinMCWindowMessageArgs args{gController, window, message, wParam, lParam};
    // A non-zero answer means the controller took the message, so default processing is skipped
    // and 0 returned.
    if (gRegistry(kCinMovieController, kMCHandleWindowMessage, &args) != 0) return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Both modules must load before any entry is looked up. The registry's _CMgrInitialize must answer
// CIN_STARTED, then the core enters the movie library and registers the client. Any failure
// returns false with the handles kept so Unload can release them.
bool Libraries::Load() {
  coreModule_ = LoadLibraryA("CINCORE.DLL");
  registryModule_ = LoadLibraryA("CINREG.DLL");
  if (coreModule_ == nullptr || registryModule_ == nullptr) return false;
  core_ = reinterpret_cast<CinEntryProc>(GetProcAddress(coreModule_, "_EntryPoint"));
  registry_ = reinterpret_cast<CinEntryProc>(GetProcAddress(registryModule_, "_EntryPoint"));
  auto initialize = reinterpret_cast<CinInitializeProc>(GetProcAddress(registryModule_, "_CMgrInitialize"));
  if (core_ == nullptr || registry_ == nullptr || initialize == nullptr || initialize() != CIN_STARTED) return false;
  return Core(kCoreEnterMovieLibrary, nullptr) == 0 && Core(kCoreRegisterClient, nullptr) == 0;
}

// Undoes Load in reverse order. The core unregisters the client and leaves the library, the
// registry terminates if the symbol is found, then both modules are freed; the reset leaves all
// handles null, so a second call does nothing.
void Libraries::Unload() {
  if (core_ != nullptr) {
    Core(kCoreUnregisterClient, nullptr);
    Core(kCoreExitMovieLibrary, nullptr);
  }
  if (registryModule_ != nullptr) {
    if (auto terminate = reinterpret_cast<CinTerminateProc>(GetProcAddress(registryModule_, "_CMgrTerminate"))) {
      terminate();
    }
    FreeLibrary(registryModule_);
  }
  if (coreModule_ != nullptr) FreeLibrary(coreModule_);
  *this = Libraries{};
}

// Only the size, the frame count, the 24-bit depth and, when asked, the 11,025 sound rate are set;
// every other choice keeps SampleChoices' defaults.
moview::Bytes TestMovie(std::uint32_t frames, std::uint16_t width, std::uint16_t height, bool sound) {
  moview::SampleChoices choices;
  choices.width = width;
  choices.height = height;
  choices.frames = frames;
  choices.depth = 24;
  if (sound) choices.soundRate = 11025;
  return moview::WriteMovieAtomFile(moview::SampleMovie(choices));
}

void ControllerWorld::SetUp() {
  // The clock runs manually from kStartMs (200000 ms).
  platform::test_hooks::UseManualClock(kStartMs);
  std::filesystem::create_directories(folder_.Host("c/app"));
  std::filesystem::create_directories(folder_.Host("c/WINDOWS"));
  // The volume table maps drive C to the folder's "c" subfolder, so C:\app and C:\WINDOWS resolve
  // inside the temporary folder. SetCurrentDirectoryA depends on these hooks being set first.
  folder_.WriteHost("volumes.ini", "[C]\nFolder=c\nLabel=SYSTEM\nKind=fixed\n");
  platform::test_hooks::UseVolumeTable(folder_.Host("volumes.ini"));
  platform::test_hooks::UseWindowsFolder(folder_.Host("c/WINDOWS"));
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\app"));
  // Only the world's folder is searched for components.
  if (const char* path = std::getenv("PATH")) {
    hadPath_ = true;
    savedPath_ = path;
  }
  // TearDown puts back savedPath_, or unsets PATH when there was none.
  setenv("PATH", "", 1);
  // The copies overwrite, so a file left from an earlier test does not make copy_file throw.
  for (const char* file : {CINBAR_COMPONENT, CINFILE_COMPONENT, RAWDCMP_COMPONENT}) {
    std::filesystem::copy_file(file, folder_.Host("c/app/" + std::filesystem::path(file).filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
  }
  ASSERT_TRUE(libraries_.Load());
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = MovieWindowProcedure;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = "ControllerTestMovie";
  RegisterClassA(&windowClass);
  // A visible pop-up with no parent at (20, 20), 240 x 160.
  window_ = CreateWindowExA(0, "ControllerTestMovie", "Movie", WS_POPUP | WS_VISIBLE, 20, 20, kWindowWidth,
                            kWindowHeight, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
}

void ControllerWorld::TearDown() {
  // Cleared first so messages arriving while things close are no longer forwarded to a controller
  // being closed.
  gController = 0;
  gRegistry = nullptr;
  // Controllers close before their movies are disposed and before the window goes; Pump then runs
  // what these steps posted before the libraries unload.
  for (ComponentInstance controller : controllers_) {
    CinInstanceArgs close{controller};
    libraries_.Registry(kCinRegistry, kCMgrCloseInstance, &close);
  }
  for (CinMovie movie : movies_) {
    CinMovieArgs dispose{movie};
    libraries_.Core(kCoreDisposeMovie, &dispose);
  }
  if (window_ != nullptr) DestroyWindow(window_);
  UnregisterClassA("ControllerTestMovie", nullptr);
  Pump();
  libraries_.Unload();
  if (hadPath_) setenv("PATH", savedPath_.c_str(), 1);
  else unsetenv("PATH");
  platform::test_hooks::UseWindowsFolder("");
  platform::test_hooks::UseVolumeTable("");
  platform::test_hooks::UseRealClock();
}

// A static counter names the files movie1.mov, movie2.mov and so on, across tests too, so no file
// is overwritten. The file handle closes whether or not the movie was made; on failure 0 is
// returned and nothing is recorded.
CinMovie ControllerWorld::OpenMovie(const moview::Bytes& file, int left, int top) {
  static int count = 0;
  const std::string name = "movie" + std::to_string(++count) + ".mov";
  folder_.WriteHost("c/app/" + name, std::string(file.begin(), file.end()));
  const std::string path = "C:\\app\\" + name;
  CinMovieFile handle = 0;
  CinOpenMovieFileArgs open{path.c_str(), &handle};
  EXPECT_EQ(libraries_.Core(kCoreOpenMovieFile, &open), 0);
  CinMovie movie = 0;
  CinNewMovieFromFileArgs args{&movie, handle, 0, 0, CIN_NEW_MOVIE_ACTIVE, nullptr};
  const std::int32_t result = libraries_.Core(kCoreNewMovieFromFile, &args);
  CinMovieFileArgs close{handle};
  libraries_.Core(kCoreCloseMovieFile, &close);
  if (result != 0) return 0;
  movies_.push_back(movie);
  CinRect rect{};
  CinMovieRectArgs get{movie, &rect};
  libraries_.Core(kCoreGetMovieRect, &get);
  // The rectangle keeps its size but moves its corner to (left, top): a 32 x 24 movie placed at
  // (10, 5) becomes {10, 5, 42, 29}.
  rect = CinRect{left, top, left + rect.right - rect.left, top + rect.bottom - rect.top};
  CinMovieRectArgs set{movie, &rect};
  libraries_.Core(kCoreSetMovieRect, &set);
  return movie;
}

ComponentInstance ControllerWorld::OpenController(CinMovie movie, const CinRect& rect, std::uint32_t flags) {
  CinOpenControllerArgs args{movie, &rect, flags, window_};
  // The core's result is the controller instance, 0 when none opened.
  const auto controller = static_cast<ComponentInstance>(libraries_.Core(kCoreOpenMovieController, &args));
  if (controller != 0) {
    controllers_.push_back(controller);
    gController = controller;
    // The forwarding entry is looked up in the already loaded CINREG module; the new controller
    // also becomes the one that Call, Action and the queries use.
    gRegistry = reinterpret_cast<CinEntryProc>(GetProcAddress(GetModuleHandleA("CINREG"), "_EntryPoint"));
    movie_ = movie;
    controller_ = controller;
  }
  return controller;
}

void ControllerWorld::CloseController(ComponentInstance controller) {
  CinControllerArgs close{controller};
  libraries_.Core(kCoreCloseMovieController, &close);
  // Removed from the list so TearDown does not close it a second time.
  std::erase(controllers_, controller);
  if (gController == controller) gController = 0;
}

std::int32_t ControllerWorld::Action(int action, std::uintptr_t parameter) const {
  CinMCActionArgs args{controller_, action, parameter};
  return Call(kMCPerformAction, &args);
}

// The time is the call's result; the null scale pointer asks for no scale.
std::int32_t ControllerWorld::Time() const {
  CinMCTimeScaleArgs args{controller_, nullptr};
  return Call(kMCGetCurrentTime, &args);
}

std::int32_t ControllerWorld::TimeScale() const {
  std::int32_t scale = 0;
  CinMCTimeScaleArgs args{controller_, &scale};
  // The same call as Time, its result ignored; only the scale written through the pointer is kept.
  Call(kMCGetCurrentTime, &args);
  return scale;
}

std::int32_t ControllerWorld::Duration() const {
  CinMovieArgs args{movie_};
  return libraries_.Core(kCoreGetMovieDuration, &args);
}

std::uint32_t ControllerWorld::StateFlags() const {
  std::uint32_t flags = 0;
  CinMCFlagsOutArgs args{controller_, &flags};
  Call(kMCGetStateFlags, &args);
  return flags;
}

std::int16_t ControllerWorld::Volume() const {
  std::int16_t volume = 0;
  Action(mcActionGetVolume, reinterpret_cast<std::uintptr_t>(&volume));
  return volume;
}

void ControllerWorld::Pump() {
  MSG message;
  // At most 1000 messages, so a message that keeps reposting itself cannot hang the test.
  for (int i = 0; i < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE; ++i) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

HWND ControllerWorld::Bar() const {
  // The bar is the window's one child window (its id is 0).
  return GetDlgItem(window_, 0);
}

HWND ControllerWorld::Part(int id) const { return GetDlgItem(Bar(), id); }

// Both screen corners are converted into window_'s client coordinates. A missing or hidden part
// gives an all-zero rectangle.
RECT ControllerWorld::PartRect(int id) const {
  HWND part = Part(id);
  RECT rect{};
  if (part == nullptr || !IsWindowVisible(part)) return rect;
  GetWindowRect(part, &rect);
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  for (POINT& corner : corners) ScreenToClient(window_, &corner);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void ControllerWorld::PressAt(int x, int y) {
  // The move comes before the press so the part under the point sees the pointer arrive first;
  // Pump makes each helper's messages handled before it returns.
  platform::test_hooks::ScriptMouseMove(window_, x, y);
  platform::test_hooks::ScriptMouseButton(window_, platform::test_hooks::ScriptedButton::kLeft, true, x, y);
  Pump();
}

void ControllerWorld::MoveTo(int x, int y) {
  platform::test_hooks::ScriptMouseMove(window_, x, y);
  Pump();
}

void ControllerWorld::ReleaseAt(int x, int y) {
  platform::test_hooks::ScriptMouseButton(window_, platform::test_hooks::ScriptedButton::kLeft, false, x, y);
  Pump();
}

void ControllerWorld::ClickAt(int x, int y) {
  PressAt(x, y);
  ReleaseAt(x, y);
}

}  // namespace cinbar_test
