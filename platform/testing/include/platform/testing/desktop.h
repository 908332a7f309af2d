// Test interface: the desktop the layer shows its windows on, and the
// message boxes it answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HWND__;

namespace platform::test_hooks {
#pragma GCC visibility push(default)

// True when no real desktop is used: VELMOR_HEADLESS=1, SDL_VIDEODRIVER=dummy,
// no display to open, or the null desktop driver chosen.
bool IsHeadless();

// ---- The desktop driver ------------------------------------------------
// Headless runs use the null desktop: an in-memory desktop that records
// every frame presented and takes its input from the Script calls below.
// UseDesktopDriver switches to "sdl" (under SDL's dummy video driver in
// tests) or back to "null"; false for another name, while any window is
// shown, or from a thread other than the desktop's.
bool UseDesktopDriver(const std::string& name);
// Whether the window has a desktop window (asked on the desktop thread).
bool ShownOnDesktop(HWND__* window);

// ---- Message boxes -----------------------------------------------------
struct MessageBoxRecord {
  std::string text;
  std::string caption;
  unsigned type;
};
// The answer the null desktop's message boxes give; 0 restores the default
// (the first button of the box). Every box it shows is recorded.
void SetMessageBoxAnswer(int answer);
// On: the null desktop leaves its boxes to the layer, which draws them in
// the program's window and runs them until scripted input answers (they
// are then not recorded here); the file dialogs likewise. Off (the
// default): answered at once, and the file dialogs cancelled unseen.
void AnswerMessageBoxesByInput(bool on);
const std::vector<MessageBoxRecord>& MessageBoxesShown();
void ClearMessageBoxesShown();

// ---- Presented frames ----------------------------------------------------
// What a window's desktop window shows: its whole area, the window's pixels
// scaled to fit with black bars around, as 0x00RRGGBB values, top row first.
struct PresentedFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  // How many frames the window has presented since it was shown.
  std::uint64_t number = 0;
};
// False when the window has not been presented (it is hidden, was never
// drawn, or belongs to a thread without the desktop). The null driver
// records every frame; the SDL driver reads back what it showed only while
// RecordPresentedFrames(true) is in force.
bool LastPresentedFrame(HWND__* window, PresentedFrame* out);
void RecordPresentedFrames(bool on);

// ---- Scripted input (the null driver) --------------------------------------
// Each call queues one desktop event; the desktop thread takes them in order
// the next time it looks at its messages, as it would take a real desktop's.
// window: a shown top-level window (keys with a null one go to the active
// window).
struct ScriptedKey {
  std::uint8_t virtualKey;
  std::uint8_t scanCode;      // PC set 1
  bool extended = false;      // an E0-prefixed key
  std::uint8_t sidedKey = 0;  // VK_LSHIFT... for modifiers
};
// The desktop's modifier state with a key: Shift held, lock keys on.
enum ScriptedModifiers : unsigned {
  kScriptShift = 1,
  kScriptCapsLock = 2,
  kScriptNumLock = 4,
  kScriptScrollLock = 8,
};
void ScriptKey(HWND__* window, const ScriptedKey& key, bool down, unsigned modifiers = kScriptNumLock,
               bool repeat = false);
// Text the desktop typed; it tells the character of the key-down just before.
void ScriptText(const char* utf8);
// Pointer positions in the window's client coordinates.
void ScriptMouseMove(HWND__* window, int x, int y);
enum class ScriptedButton { kLeft, kRight, kMiddle };
void ScriptMouseButton(HWND__* window, ScriptedButton button, bool down, int x, int y);
// The desktop gave the window the focus, or took it.
void ScriptFocus(HWND__* window, bool gained);
// The desktop's close button.
void ScriptClose(HWND__* window);
// The user resized the desktop window (the window itself keeps its size).
void ScriptDesktopResize(HWND__* window, int width, int height);

// The pointer the null desktop shows: hidden or not, and which shape (the
// IDC_ number of a system cursor, or a drawn one's size; all 0 for the
// desktop's own arrow).
struct DesktopPointer {
  bool visible;
  int systemCursor;
  int width;
  int height;
};
DesktopPointer ShownPointer();

#pragma GCC visibility pop
}  // namespace platform::test_hooks
