// Starting SDL video lazily and keeping one desktop window per visible
// top-level window.
#include "backend/sdl_video.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "backend/backend.h"
#include "backend/present_desktop.h"
#include "platform/testing/desktop.h"
#include "win/kernel.h"

namespace platform::backend {
namespace {

// thread is 0 until video starts and then names the one thread allowed to use SDL video. fellBack
// records that the dummy driver was used after a real one failed. failed records that both
// attempts failed.
struct Video {
  std::mutex startMutex;
  std::atomic<DWORD> thread{0};
  std::atomic<bool> fellBack{false};
  bool failed = false;
  // Used on the video thread only.
  std::unordered_map<HWND, SDL_Window*> windows;
  std::unordered_map<Uint32, HWND> byDesktopId;
};

Video& TheVideo() {
  // Created once and never deleted, so it is not destroyed at program exit.
  static Video* video = new Video;
  return *video;
}

bool EnvironmentIs(const char* name, const char* value) {
  const char* actual = std::getenv(name);
  return actual != nullptr && strcasecmp(actual, value) == 0;
}

bool NoDisplayToOpen() { return std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr; }

bool HeadlessByEnvironment() {
  // Any one of these is enough: an explicit variable, a request for the dummy driver, or no X11 or
  // Wayland display to connect to.
  return EnvironmentIs("VELMOR_HEADLESS", "1") || EnvironmentIs("SDL_VIDEODRIVER", "dummy") || NoDisplayToOpen();
}

// Override priority lets this hint win over a driver named in the environment.
void UseDummyDriver() { SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE); }

// Starts SDL video on the calling thread unless another thread has it.
bool VideoOnThisThread() {
  Video& video = TheVideo();
  const DWORD self = GetCurrentThreadId();
  const DWORD owner = video.thread.load(std::memory_order_acquire);
  // Once a thread owns video, the answer needs no lock.
  if (owner != 0) return owner == self;
  std::lock_guard lock(video.startMutex);
  // Checked again under the lock, since another thread may have started video after the load
  // above.
  if (video.thread.load() != 0) return video.thread.load() == self;
  // A failure is final: later calls return false without trying again.
  if (video.failed) return false;
  // Ctrl+C should end the program as usual, not become an SDL event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (HeadlessByEnvironment()) UseDummyDriver();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // No desktop could be opened: run on without one.
    video.fellBack = true;
    UseDummyDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      video.failed = true;
      return false;
    }
  }
  // The release store pairs with the acquire loads, so a thread that sees the owner also sees the
  // finished setup.
  video.thread.store(self, std::memory_order_release);
  return true;
}

}  // namespace

bool IsVideoThread() {
  const DWORD owner = TheVideo().thread.load(std::memory_order_acquire);
  return owner != 0 && owner == GetCurrentThreadId();
}

// The maps are unsynchronised and used on the video thread only, so any other thread gets nullptr.
HWND WindowForDesktopId(Uint32 desktopId) {
  if (!IsVideoThread()) return nullptr;
  auto& byId = TheVideo().byDesktopId;
  auto found = byId.find(desktopId);
  return found != byId.end() ? found->second : nullptr;
}

SDL_Window* DesktopWindowOf(HWND window) {
  if (!IsVideoThread()) return nullptr;
  auto& windows = TheVideo().windows;
  auto found = windows.find(window);
  return found != windows.end() ? found->second : nullptr;
}

void ClearDesktopWindow(SDL_Window* desktopWindow) {
  if (desktopWindow == nullptr) return;
  // Forgetting comes first, so the next look redraws this desktop window even when the pixels are
  // unchanged.
  ForgetPresentedFrame(desktopWindow);
  SDL_Surface* surface = SDL_GetWindowSurface(desktopWindow);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(desktopWindow);
}

void ShowTopLevel(HWND window, const char* title, int width, int height) {
  if (!VideoOnThisThread()) return;
  // A zero or negative size becomes 1, so a 0 x 0 window opens as 1 x 1.
  width = std::max(width, 1);
  height = std::max(height, 1);
  // An existing desktop window is reused: retitled, resized and blanked.
  if (SDL_Window* existing = DesktopWindowOf(window)) {
    SDL_SetWindowTitle(existing, title);
    SDL_SetWindowSize(existing, width, height);
    ClearDesktopWindow(existing);
    return;
  }
  SDL_Window* desktopWindow =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
  if (desktopWindow == nullptr) return;
  Video& video = TheVideo();
  video.windows[window] = desktopWindow;
  // Both maps are filled together, and HideTopLevel removes from both.
  video.byDesktopId[SDL_GetWindowID(desktopWindow)] = window;
  ClearDesktopWindow(desktopWindow);
}

void HideTopLevel(HWND window) {
  SDL_Window* desktopWindow = DesktopWindowOf(window);
  if (desktopWindow == nullptr) return;
  Video& video = TheVideo();
  // The id is read before the window is destroyed.
  video.byDesktopId.erase(SDL_GetWindowID(desktopWindow));
  video.windows.erase(window);
  SDL_DestroyWindow(desktopWindow);
}

void SetTopLevelTitle(HWND window, const char* title) {
  if (SDL_Window* desktopWindow = DesktopWindowOf(window)) SDL_SetWindowTitle(desktopWindow, title);
}

void SetTopLevelSize(HWND window, int width, int height) {
  if (SDL_Window* desktopWindow = DesktopWindowOf(window)) {
    SDL_SetWindowSize(desktopWindow, std::max(width, 1), std::max(height, 1));
    ClearDesktopWindow(desktopWindow);
  }
}

// True only on the video thread while at least one desktop window exists.
bool PumpsOnThisThread() { return IsVideoThread() && !TheVideo().windows.empty(); }

std::uint32_t DesktopWindowIdOf(HWND window) {
  SDL_Window* desktopWindow = DesktopWindowOf(window);
  return desktopWindow != nullptr ? SDL_GetWindowID(desktopWindow) : 0;
}

}  // namespace platform::backend

namespace platform::testing {

bool IsHeadless() { return backend::HeadlessByEnvironment() || backend::TheVideo().fellBack.load(); }

}  // namespace platform::testing
