// Test interface: the desktop the layer shows its windows on, and the
// message boxes it answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HWND__;

namespace platform::testing {
#pragma GCC visibility push(default)

// True when no real desktop is used: VELMOR_HEADLESS=1, SDL_VIDEODRIVER=dummy,
// or no display to open.
bool IsHeadless();

// ---- Message boxes -----------------------------------------------------
struct MessageBoxRecord {
  std::string text;
  std::string caption;
  unsigned type;
};
// The answer the next headless message boxes give; 0 restores the default
// (the first button of the box).
void SetMessageBoxAnswer(int answer);
const std::vector<MessageBoxRecord>& MessageBoxesShown();
void ClearMessageBoxesShown();

// ---- Presented frames ----------------------------------------------------
// What a window's desktop window shows: its whole area, the window's pixels
// scaled to fit with black bars around, as 0x00RRGGBB values, top row first.
struct PresentedFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
// False when the window has not been presented (it is hidden, was never
// drawn, or belongs to a thread without the desktop).
bool LastPresentedFrame(HWND__* window, PresentedFrame* out);

#pragma GCC visibility pop
}  // namespace platform::testing
