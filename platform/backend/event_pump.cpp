// PumpEvents: the SDL events waiting on the video thread become messages.
#include <utility>

#include "backend/backend.h"
#include "backend/desktop_events.h"
#include "backend/sdl_video.h"
#include "user/desktop_input.h"

namespace platform::backend {
namespace {

// Events handled in one pump, so that a flood of them cannot keep the
// thread from its messages.
constexpr int kEventsPerPump = 256;

struct PumpMemory {
  std::optional<TextKey> textKey;
  std::optional<LastClick> lastClick;
};

// Returns true when a window lost the desktop's focus.
bool TranslateWindowEvent(const SDL_WindowEvent& event) {
  HWND window = WindowForDesktopId(event.windowID);
  if (window == nullptr) return false;
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      platform::user::ActivateWindow(window);
      return false;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      platform::user::DeactivateWindow(window);
      return true;
    case SDL_WINDOWEVENT_CLOSE:
      PostMessageA(window, WM_CLOSE, 0, 0);
      return false;
    case SDL_WINDOWEVENT_EXPOSED:
      ClearDesktopWindow(DesktopWindowOf(window));
      return false;
    default:
      return false;
  }
}

}  // namespace

void PumpEvents() {
  if (!PumpsOnThisThread()) return;
  static PumpMemory memory;  // the video thread's only
  bool focusLost = false;
  SDL_Event event;
  for (int handled = 0; handled < kEventsPerPump && SDL_PollEvent(&event); ++handled) {
    // Text belongs to the key-down event just before it, if any.
    std::optional<TextKey> textKey = std::exchange(memory.textKey, std::nullopt);
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        TranslateKey(event.key, memory.textKey);
        break;
      case SDL_TEXTINPUT:
        TranslateText(event.text, textKey);
        break;
      case SDL_MOUSEMOTION:
        TranslateMouseMotion(event.motion);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        TranslateMouseButton(event.button, memory.lastClick);
        break;
      case SDL_WINDOWEVENT:
        focusLost = TranslateWindowEvent(event.window) || focusLost;
        break;
      default:
        // SDL_QUIT is ignored: closing goes through each window's WM_CLOSE.
        break;
    }
  }
  if (focusLost) platform::user::DeactivateApplicationIfNoneActive();
}

}  // namespace platform::backend
