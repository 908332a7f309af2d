// Top-level windows seen across the processes of one user on one desktop:
// a program that finds no window of a class among its own asks the other
// running programs of the layer on the same desktop (FindWindowA), and
// showing or bringing to the front such a window asks its program to do it
// (ShowWindow, SetForegroundWindow). This is how a second copy of a program
// hands over to the one that runs.
//
// A program makes itself known on a socket of its own in a private folder
// of the user and the desktop ($XDG_RUNTIME_DIR/velmor-windows-UID/DESKTOP)
// from its first FindWindowA or its first shown top-level window, whichever
// comes first; it answers between messages, on the thread that did so, so
// nothing runs beside the program's threads. Until it has shown a top-level
// window it is starting: it keeps the window questions of later starting
// programs and answers them once it has shown one (its window is on the
// way), and programs with windows do not ask it. Peers of another user are
// refused on both sides.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace platform::user {

// A top-level window of this program was shown: makes the program known
// (when it is not yet) and answers the questions it kept. Call on the
// thread showing it.
void OfferWindowsToOtherProcesses();
// Answers what other programs asked meanwhile, looking at most every few
// milliseconds of the monotonic clock (the caller's reading); cheap between
// looks. Call without the window manager's lock. True when a question
// came (answering it may have taken time).
bool AnswerOtherProcesses(std::uint64_t monotonicMs);
// A window of another program with that class and title (null: any), as a
// handle that only ShowWindow, SetForegroundWindow and IsForeignWindow
// know; null when none.
HWND FindWindowInOtherProcesses(LPCSTR className, LPCSTR windowName);
bool IsForeignWindow(HWND window);
// Asks the window's program to show it and bring it to the front.
bool RaiseForeignWindow(HWND window);
// The first top-level window of this program with that class and title
// (null: any); what FindWindowA finds before it asks others.
HWND FindLocalWindow(LPCSTR className, LPCSTR windowName);

}  // namespace platform::user
