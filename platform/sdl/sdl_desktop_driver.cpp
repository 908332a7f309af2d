// The SDL desktop driver: the shown top-level windows composed on the
// emulated screen, which one SDL window shows on the real display
// (sdl_screen.h); SDL's events turned into the core's desktop events, the
// pointer mapped back from the display to the screen; SDL cursors and
// message boxes. SDL video runs on the desktop thread only.
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/environment.h"
#include "desktop/desktop_driver.h"
#include "desktop/desktop_events.h"
#include "desktop/frame_record.h"
#include "sdl/sdl_cursors.h"
#include "sdl/sdl_display_wait.h"
#include "sdl/sdl_key_table.h"
#include "sdl/sdl_lost_display.h"
#include "sdl/sdl_message_box.h"
#include "sdl/sdl_screen.h"
#include "sdl/sdl_windows.h"

namespace platform::sdl {
namespace {

using desktop::Frame;
using desktop::Placement;

// Events handled in one pump, so that a flood of them cannot keep the
// thread from its messages.
constexpr int kEventsPerPump = 256;

void UseDummyDriver() { SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE); }

// The event that ends a wait for the desktop's events (0 when none could
// be registered), and whether SDL's video driver sleeps in such a wait on
// the display's connection: X11's and Wayland's do; the others look every
// millisecond, so the desktop is better looked at every few.
std::atomic<Uint32> gWakeEvent{0};
bool gWaitsOnTheDisplay = false;
// When SDL last read the display's connection (a pump, or a wait for its
// events), on the desktop thread. A look at the messages right after one
// takes what SDL already holds without reading the connection again: what
// came since is still in the connection, where the thread's next wait sees
// it, or was read by SDL talking to the display, after which that wait
// pumps first; so nothing waits longer.
Uint64 gDisplayReadMs = 0;
constexpr Uint64 kDisplayFreshMs = 2;

bool Start() {
  // Ctrl+C should end the program as usual, not become an SDL event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Asked for while headless (a test of this driver): never a real window.
  if (EnvironmentIs("VELMOR_HEADLESS", "1")) UseDummyDriver();
  else KeepToTheNamedDisplay();
  WatchForLostDisplay();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* video = SDL_GetCurrentVideoDriver();
  gWaitsOnTheDisplay = video != nullptr && (strcasecmp(video, "x11") == 0 || strcasecmp(video, "wayland") == 0);
  if (gWakeEvent.load() == 0) {
    const Uint32 registered = SDL_RegisterEvents(1);
    if (registered != static_cast<Uint32>(-1)) gWakeEvent.store(registered);
  }
  WatchForLostDisplay();
  return true;
}

bool WaitForEvents(int timeoutMs) {
  if (!gWaitsOnTheDisplay || gWakeEvent.load() == 0) return false;
  if (timeoutMs == 0) return true;
  switch (WaitOnDisplay(ScreenWindowOf(MainScreenWindow()), timeoutMs)) {
    case DisplayWait::kNothingSent:
      gDisplayReadMs = SDL_GetTicks64();
      break;
    case DisplayWait::kDisplaySent:
      break;
    case DisplayWait::kUnavailable:
      SDL_WaitEventTimeout(nullptr, timeoutMs < 0 ? -1 : timeoutMs);
      gDisplayReadMs = SDL_GetTicks64();
      break;
  }
  return true;
}

// The sleep on the display has a wake of its own; SDL's queue takes events
// from any thread and ends SDL's wait for them.
void WakeWait() {
  if (WakeDisplayWait()) return;
  SDL_Event wake{};
  wake.type = gWakeEvent.load();
  if (wake.type != 0) SDL_PushEvent(&wake);
}

bool Show(HWND window, const char* title, int width, int height) { return ShowOnScreen(window, title, width, height); }

void Hide(HWND window) { HideFromScreen(window); }

void SetTitle(HWND window, const char* title) { RetitleOnScreen(window, title); }

void SetSize(HWND window, int width, int height) { ResizeOnScreen(window, width, height); }

// The window's own size: its frame goes onto the screen unscaled, at the
// window's place; the screen as a whole is scaled to the display.
bool GetSize(HWND window, int* width, int* height) { return SizeOnScreen(window, width, height); }

bool Present(HWND window, const Frame& frame, const Placement& /*placed*/) { return PresentOnScreen(window, frame); }

bool DisplayMode(int* width, int* height, int* bitsPerPixel) {
  const std::optional<RealDisplay> display = RealDisplayMode();
  if (!display) return false;
  *width = display->width;
  *height = display->height;
  *bitsPerPixel = display->bitsPerPixel;
  return true;
}

// Keys go to the active window of the program when it is on the screen.
HWND KeyWindow() {
  HWND active = GetActiveWindow();
  return active != nullptr && ScreenWindowOf(active) != nullptr ? active : MainScreenWindow();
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
  desktop::KeyEvent(IsScreenWindow(key.windowID) ? KeyWindow() : nullptr, *code, key.type == SDL_KEYDOWN,
                    key.repeat != 0, ModifiersOf(key.keysym.mod));
}

// The press that is bringing the program back, while it does: the program
// may look at its messages meanwhile and so take events the desktop
// delivered after the press. The release of its button among them waits
// for the press, which it follows; dropped with the input waiting for the
// program, it would leave the press alone, the button held down.
struct ActivatingPress {
  bool underWay = false;
  Uint8 button = 0;
  std::optional<SDL_MouseButtonEvent> release;
};
ActivatingPress gActivatingPress;

// The program comes back in front, its windows now over those that covered
// them: as Windows does when the windows under the pointer may have
// changed, it is told where the pointer lies (a move to its place), so that
// what shows under the pointer (the game's inventory strip) is there for a
// click, as it is when the pointer moved there while the program was in
// front.
// Where the pointer last moved over the screen's window, in the window's
// pointer coordinates, while it is there.
std::optional<SDL_Point> gPointerOverScreen;

void ReportPointerAfterActivation(int x, int y) {
  if (GetActiveWindow() == nullptr) return;
  POINT client{};
  HWND window = WindowUnderPointer(x, y, &client);
  desktop::MouseMotionEvent(window, client.x, client.y);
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
  if (!IsScreenWindow(event.windowID)) return;
  if (event.state == SDL_RELEASED && gActivatingPress.underWay && event.button == gActivatingPress.button &&
      !gActivatingPress.release) {
    gActivatingPress.release = event;
    return;
  }
  // A press on the screen while the program is in the background brings it
  // to the front first, as the desktop's word that it has the focus would
  // (which may come later, or never without a window manager): coming back
  // may switch the screen to another mode, and the press lands where the
  // pointer lies over the screen the program comes back to.
  const bool activates = event.state == SDL_PRESSED && GetActiveWindow() == nullptr && !gActivatingPress.underWay;
  if (activates) {
    gActivatingPress = ActivatingPress{true, event.button, std::nullopt};
    desktop::FocusEvent(MainScreenWindow(), true);
    gActivatingPress.underWay = false;
    ReportPointerAfterActivation(event.x, event.y);
  }
  POINT client{};
  HWND window = WindowUnderPointer(event.x, event.y, &client);
  desktop::MouseButtonEvent(window, button, event.state == SDL_PRESSED, client.x, client.y);
  if (!activates) return;
  if (const std::optional<SDL_MouseButtonEvent> release = std::exchange(gActivatingPress.release, std::nullopt))
    TranslateMouseButton(*release);
}

void TranslateMouseMotion(const SDL_MouseMotionEvent& event) {
  if (!IsScreenWindow(event.windowID)) return;
  gPointerOverScreen = SDL_Point{event.x, event.y};
  POINT client{};
  HWND window = WindowUnderPointer(event.x, event.y, &client);
  desktop::MouseMotionEvent(window, client.x, client.y);
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
  HWND window = WindowForDesktopId(event.windowID);
  const Uint8 what = window != nullptr ? event.event : static_cast<Uint8>(SDL_WINDOWEVENT_NONE);
  switch (what) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: {
      const bool wasActive = GetActiveWindow() != nullptr;
      desktop::FocusEvent(window, true);
      if (!wasActive && gPointerOverScreen) ReportPointerAfterActivation(gPointerOverScreen->x, gPointerOverScreen->y);
      return;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST:
      desktop::FocusEvent(window, false);
      return;
    case SDL_WINDOWEVENT_CLOSE:
      desktop::CloseEvent(window);
      return;
    case SDL_WINDOWEVENT_LEAVE:
      gPointerOverScreen.reset();
      desktop::OtherEvent();
      return;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      RedrawScreen();
      return;
    default:
      desktop::OtherEvent();
      return;
  }
}

void PumpEvents() {
  const Uint64 now = SDL_GetTicks64();
  if (!gWaitsOnTheDisplay || now - gDisplayReadMs >= kDisplayFreshMs) {
    PumpDisplayEvents();
    gDisplayReadMs = now;
  }
  // What the desktop delivered so far is taken at once and handled in its
  // order. Handling one event may look at the messages again (an activation,
  // on which the program drops the input waiting for it): that look must
  // not take the events after it, the click that brought the program back
  // among them, before their turn. What comes meanwhile it does take.
  SDL_Event events[kEventsPerPump];
  const int taken = SDL_PeepEvents(events, kEventsPerPump, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  const Uint32 wake = gWakeEvent.load();
  for (int i = 0; i < taken; ++i) {
    const SDL_Event& event = events[i];
    // The desktop thread has been woken: the event itself says nothing.
    if (event.type == wake) continue;
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        TranslateKey(event.key);
        break;
      case SDL_TEXTINPUT:
        desktop::TextEvent(event.text.text);
        break;
      case SDL_MOUSEMOTION:
        TranslateMouseMotion(event.motion);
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
  // Handling them may have drawn (an exposed window).
  if (taken > 0) NoteDisplayTalkedTo();
  desktop::EndOfEvents();
}

void WarpPointer(HWND window, int x, int y) { WarpPointerOnScreen(window, x, y); }

// An entry that has SDL talk to the display: the sleep that follows first
// takes what SDL may have read from the connection meanwhile.
template <auto Entry>
struct TalksToDisplay;
template <typename Result, typename... Args, Result (*Entry)(Args...)>
struct TalksToDisplay<Entry> {
  static Result Call(Args... args) {
    NoteDisplayTalkedTo();
    return Entry(args...);
  }
};

constexpr desktop::DesktopDriver kSdlDriver{
    .version = desktop::kDesktopDriverVersion,
    .name = "sdl",
    .start = Start,
    .show = TalksToDisplay<Show>::Call,
    .hide = TalksToDisplay<Hide>::Call,
    .setTitle = TalksToDisplay<SetTitle>::Call,
    .setSize = TalksToDisplay<SetSize>::Call,
    .getSize = GetSize,
    .present = TalksToDisplay<Present>::Call,
    .pumpEvents = PumpEvents,
    .waitForEvents = WaitForEvents,
    .wakeWait = WakeWait,
    .messageBox = TalksToDisplay<ShowMessageBox>::Call,
    .showCursor = TalksToDisplay<ShowPointer>::Call,
    .forgetCursor = TalksToDisplay<ForgetPointer>::Call,
    .warpCursor = TalksToDisplay<WarpPointer>::Call,
    .displayMode = DisplayMode,
};

}  // namespace

HWND WindowForDesktopId(Uint32 desktopId) { return IsScreenWindow(desktopId) ? MainScreenWindow() : nullptr; }

SDL_Window* DesktopWindowOf(HWND window) { return ScreenWindowOf(window); }

}  // namespace platform::sdl

namespace platform::desktop {

const DesktopDriver& SdlDesktopDriver() { return sdl::kSdlDriver; }

}  // namespace platform::desktop
