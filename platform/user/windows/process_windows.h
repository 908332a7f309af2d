// Top-level windows seen across the processes of one user: a program that
// finds no window of a class among its own asks the other running programs
// of the layer (FindWindowA), and showing or bringing to the front such a
// window asks its program to do it (ShowWindow, SetForegroundWindow). This
// is how a second copy of a program hands over to the one that runs.
//
// A program that shows a top-level window answers on a socket of its own in
// a private folder of the user ($XDG_RUNTIME_DIR/velmor-windows-UID); it
// answers between messages, on the thread that showed its first window, so
// nothing runs beside the program's threads. Peers of another user are
// refused on both sides.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace platform::user {

// Starts answering other programs (once); call on the thread showing a
// top-level window.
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
