// The display the program shows its windows on can go away under it: the X
// server ends or crashes, a remote display drops. Nothing can be shown or
// asked of the user after that, so the layer ends the process at once, with
// a line on standard error, and never calls the display again (the exit
// handlers and thread-local destructors of an ordinary exit would, and wait
// for an answer that never comes).
//
// Before it ends the process the layer calls the program's last call, on
// the thread that shows the windows: from inside whichever call of the
// layer met the loss there, or at that thread's next look at the desktop
// when another thread met it (which then waits for the end), so that no
// other thread of the program changes what the call keeps. The locks the
// interrupted call holds are never let go of; the call is checked against
// the lock order as from a fresh start. It may write files (an automatic
// save); it must show nothing and wait on no other thread. The layer ends
// the process a short while later whatever the call is doing. A copy of the
// program forked after its desktop opened (the desktop's own box runs in
// one) makes no last call and ends at once.
#pragma once

extern "C" {
#pragma GCC visibility push(default)
// Sets the last call (null: none); the one set before is replaced.
void platformAtDisplayLoss(void (*lastCall)());
#pragma GCC visibility pop
}
