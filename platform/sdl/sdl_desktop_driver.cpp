// The SDL desktop driver: one SDL window per shown top-level window, SDL's
// events turned into the core's desktop events, frames drawn into the SDL
// windows' surfaces, SDL cursors and message boxes. SDL video runs on the
// desktop thread only.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "desktop/desktop_driver.h"
#include "desktop/desktop_events.h"
#include "desktop/frame_record.h"
#include "sdl/sdl_cursors.h"
#include "sdl/sdl_key_table.h"
#include "sdl/sdl_message_box.h"
#include "sdl/sdl_windows.h"

namespace platform::sdl {
namespace {

using desktop::Frame;
using desktop::Placement;

// Events handled in one pump, so that a flood of them cannot keep the
// thread from its messages.
constexpr int kEventsPerPump = 256;

struct Windows {
  // Used on the desktop thread only.
  std::unordered_map<HWND, SDL_Window*> byWindow;
  std::unordered_map<Uint32, HWND> byId;
};

Windows& TheWindows() {
  static auto* windows = new Windows;
  return *windows;
}

bool EnvironmentIs(const char* name, const char* value) {
  const char* actual = std::getenv(name);
  return actual != nullptr && strcasecmp(actual, value) == 0;
}

void UseDummyDriver() { SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE); }

bool Start() {
  // Ctrl+C should end the program as usual, not become an SDL event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Asked for while headless (a test of this driver): never a real window.
  if (EnvironmentIs("VELMOR_HEADLESS", "1")) UseDummyDriver();
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Fills the window with black until the layer draws into it.
void Clear(SDL_Window* desktopWindow) {
  SDL_Surface* surface = SDL_GetWindowSurface(desktopWindow);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(desktopWindow);
}

void Show(HWND window, const char* title, int width, int height) {
  if (SDL_Window* existing = DesktopWindowOf(window)) {
    SDL_SetWindowTitle(existing, title);
    SDL_SetWindowSize(existing, width, height);
    Clear(existing);
    return;
  }
  SDL_Window* desktopWindow =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
  if (desktopWindow == nullptr) return;
  Windows& windows = TheWindows();
  windows.byWindow[window] = desktopWindow;
  windows.byId[SDL_GetWindowID(desktopWindow)] = window;
  Clear(desktopWindow);
}

void Hide(HWND window) {
  SDL_Window* desktopWindow = DesktopWindowOf(window);
  if (desktopWindow == nullptr) return;
  Windows& windows = TheWindows();
  windows.byId.erase(SDL_GetWindowID(desktopWindow));
  windows.byWindow.erase(window);
  SDL_DestroyWindow(desktopWindow);
}

void SetTitle(HWND window, const char* title) {
  if (SDL_Window* desktopWindow = DesktopWindowOf(window)) SDL_SetWindowTitle(desktopWindow, title);
}

void SetSize(HWND window, int width, int height) {
  if (SDL_Window* desktopWindow = DesktopWindowOf(window)) {
    SDL_SetWindowSize(desktopWindow, width, height);
    Clear(desktopWindow);
  }
}

bool GetSize(HWND window, int* width, int* height) {
  SDL_Window* desktopWindow = DesktopWindowOf(window);
  if (desktopWindow == nullptr) return false;
  SDL_GetWindowSize(desktopWindow, width, height);
  return true;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// What the desktop surface now holds, read back as 0x00RRGGBB, for a test
// that asked.
void RecordShown(HWND window, SDL_Surface* shown) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(shown->w) * shown->h);
  if (SDL_MUSTLOCK(shown)) SDL_LockSurface(shown);
  SDL_ConvertPixels(shown->w, shown->h, shown->format->format, shown->pixels, shown->pitch, SDL_PIXELFORMAT_RGB888,
                    pixels.data(), shown->w * 4);
  if (SDL_MUSTLOCK(shown)) SDL_UnlockSurface(shown);
  desktop::RecordFrame(window, shown->w, shown->h, std::move(pixels));
}

bool Present(HWND window, const Frame& frame, const Placement& placed) {
  SDL_Window* desktopWindow = DesktopWindowOf(window);
  if (desktopWindow == nullptr) return false;
  SDL_Surface* target = SDL_GetWindowSurface(desktopWindow);
  if (target == nullptr || frame.width <= 0 || frame.height <= 0) return false;
  // SDL only reads the pixels through this surface.
  SurfacePtr source(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(frame.pixels), frame.width,
                                                       frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_RGB888));
  if (!source) return false;
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  SDL_Rect to{placed.x, placed.y, placed.width, placed.height};
  const bool sameSize = placed.width == frame.width && placed.height == frame.height;
  const int drawn = sameSize ? SDL_BlitSurface(source.get(), nullptr, target, &to)
                             : SDL_BlitScaled(source.get(), nullptr, target, &to);
  if (drawn != 0) return false;
  SDL_UpdateWindowSurface(desktopWindow);
  if (desktop::RecordingRequested()) RecordShown(window, target);
  return true;
}

unsigned ModifiersOf(Uint16 mod) {
  return ((mod & KMOD_SHIFT) ? desktop::kShiftDown : 0u) | ((mod & KMOD_CAPS) ? desktop::kCapsLockOn : 0u) |
         ((mod & KMOD_NUM) ? desktop::kNumLockOn : 0u) | ((mod & KMOD_SCROLL) ? desktop::kScrollLockOn : 0u);
}

void TranslateKey(const SDL_KeyboardEvent& key) {
  const std::optional<DesktopKey> code = KeyCodeFor(key.keysym.scancode, (key.keysym.mod & KMOD_NUM) != 0);
  if (!code) {
    desktop::OtherEvent();
    return;
  }
  desktop::KeyEvent(WindowForDesktopId(key.windowID), *code, key.type == SDL_KEYDOWN, key.repeat != 0,
                    ModifiersOf(key.keysym.mod));
}

void TranslateMouseButton(const SDL_MouseButtonEvent& event) {
  desktop::MouseButton button;
  switch (event.button) {
    case SDL_BUTTON_LEFT:
      button = desktop::MouseButton::kLeft;
      break;
    case SDL_BUTTON_RIGHT:
      button = desktop::MouseButton::kRight;
      break;
    case SDL_BUTTON_MIDDLE:
      button = desktop::MouseButton::kMiddle;
      break;
    default:
      desktop::OtherEvent();
      return;
  }
  desktop::MouseButtonEvent(WindowForDesktopId(event.windowID), button, event.state == SDL_PRESSED, event.x, event.y);
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
  HWND window = WindowForDesktopId(event.windowID);
  const Uint8 what = window != nullptr ? event.event : static_cast<Uint8>(SDL_WINDOWEVENT_NONE);
  switch (what) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      desktop::FocusEvent(window, true);
      return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      desktop::FocusEvent(window, false);
      return;
    case SDL_WINDOWEVENT_CLOSE:
      desktop::CloseEvent(window);
      return;
    case SDL_WINDOWEVENT_EXPOSED:
      Clear(DesktopWindowOf(window));
      desktop::ExposedEvent(window);
      return;
    default:
      desktop::OtherEvent();
      return;
  }
}

void PumpEvents() {
  SDL_Event event;
  for (int handled = 0; handled < kEventsPerPump && SDL_PollEvent(&event); ++handled) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        TranslateKey(event.key);
        break;
      case SDL_TEXTINPUT:
        desktop::TextEvent(event.text.text);
        break;
      case SDL_MOUSEMOTION:
        desktop::MouseMotionEvent(WindowForDesktopId(event.motion.windowID), event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        TranslateMouseButton(event.button);
        break;
      case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
      default:
        // SDL_QUIT is ignored: closing goes through each window's WM_CLOSE.
        desktop::OtherEvent();
        break;
    }
  }
  desktop::EndOfEvents();
}

void WarpPointer(HWND window, int x, int y) {
  if (SDL_Window* desktopWindow = DesktopWindowOf(window)) SDL_WarpMouseInWindow(desktopWindow, x, y);
}

constexpr desktop::DesktopDriver kSdlDriver{
    .version = desktop::kDesktopDriverVersion,
    .name = "sdl",
    .start = Start,
    .show = Show,
    .hide = Hide,
    .setTitle = SetTitle,
    .setSize = SetSize,
    .getSize = GetSize,
    .present = Present,
    .pumpEvents = PumpEvents,
    .messageBox = ShowMessageBox,
    .showCursor = ShowPointer,
    .forgetCursor = ForgetPointer,
    .warpCursor = WarpPointer,
};

}  // namespace

HWND WindowForDesktopId(Uint32 desktopId) {
  auto& byId = TheWindows().byId;
  auto found = byId.find(desktopId);
  return found != byId.end() ? found->second : nullptr;
}

SDL_Window* DesktopWindowOf(HWND window) {
  auto& byWindow = TheWindows().byWindow;
  auto found = byWindow.find(window);
  return found != byWindow.end() ? found->second : nullptr;
}

}  // namespace platform::sdl

namespace platform::desktop {

const DesktopDriver& SdlDesktopDriver() { return sdl::kSdlDriver; }

}  // namespace platform::desktop
