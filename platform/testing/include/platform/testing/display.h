// Test interface: the emulated display's mode.
#pragma once

#include <vector>

namespace platform::test_hooks {
#pragma GCC visibility push(default)

// Switches the emulated display (1, 4, 8, 15, 16, 24 or 32 bits at
// 640 x 480, 800 x 600 or 1024 x 768; 15 and 16 bits are both laid out
// 5-5-5; 1 bit is black and white, 4 bits the 16 fixed colours); false
// for a mode it does not offer. Like ChangeDisplaySettingsA, the change is
// recorded.
bool SetDisplayMode(int width, int height, int bitsPerPixel);
// The same at 16 bits laid out 5-6-5 (SetDisplayMode's 16 bits are 5-5-5);
// recorded as a change to 16 bits.
bool SetDisplayMode565(int width, int height);
struct DisplayModeChange {
  int width;
  int height;
  int bitsPerPixel;
};
const std::vector<DisplayModeChange>& DisplayModeChanges();
void ClearDisplayModeChanges();
// The next ChangeDisplaySettingsA that would switch modes fails with
// DISP_CHANGE_FAILED, as a display driver may refuse a listed mode.
void RefuseNextDisplayChange();

#pragma GCC visibility pop
}  // namespace platform::test_hooks
