// What the desktop does when the display goes away (platform/display_loss.h):
// the driver that met the loss reports it; from then on nothing reaches the
// driver, and the process ends.
#pragma once

namespace platform::desktop {

// The exit status of a process whose display went away.
inline constexpr int kExitDisplayLost = 1;
// How long the program's last call may take before the process ends anyway.
inline constexpr int kLastCallMs = 1500;

// Called by the driver, on the desktop thread, when its display is gone.
// Does not return.
[[noreturn]] void DisplayLost();
// True once the display went away.
bool IsDisplayLost();

}  // namespace platform::desktop
