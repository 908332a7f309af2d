// What the desktop does when the display goes away (platform/display_loss.h):
// the driver that met the loss reports it; from then on nothing reaches the
// driver, and the process ends.
#pragma once

namespace platform::desktop {

// The exit status of a process whose display went away.
inline constexpr int kExitDisplayLost = 1;
// How long the program's last call may take before the process ends anyway.
inline constexpr int kLastCallMs = 1500;

// When the desktop opens: this process is the one whose display it is. A
// copy forked from it later (the desktop's own box runs in one) shares the
// connection's loss, not the game.
void NoteDesktopProcess();
// Called by the driver, on whichever thread met the loss, when its display
// is gone. Does not return: the thread that shows the windows makes the
// program's last call and ends the process; another thread leaves the last
// call to it and waits for the end.
[[noreturn]] void DisplayLost();
// True once the display went away.
bool IsDisplayLost();
// On the thread that shows the windows, once the display went away: makes
// the last call there when another thread met the loss, and does not
// return then.
void TakeOverLastCall();

}  // namespace platform::desktop
