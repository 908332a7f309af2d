// On Linux a program started from a terminal is asked to end by SIGINT
// (Ctrl+C). It becomes a close request to the frame window, so the
// controller is asked as for the desktop's close button and the program
// ends through its normal shutdown. (SIGTERM ends the session: the layer
// asks the windows with WM_QUERYENDSESSION.)
//
// The handler only raises a flag and wakes the run loop (asleep until its
// next timer, perhaps), which takes it on its next pass.
// Nothing runs beside the program's own threads, so nothing can race the
// program's end.
#pragma once

#include <cstdint>

#include "win/types.h"

// Call first in main.
void CloseFrameWindowOnSignals();
// Puts back the handler that was in place before.
void StopClosingFrameWindowOnSignals();

// Whether a signal asked the program to close since the last request was
// handed on.
bool CloseSignalPending();
// How many signals asked the program to close since it started: tells one
// request from the next while one is pending.
std::uint32_t CloseSignalsSoFar();
// Hands a pending request to the frame window as WM_CLOSE. Without a frame
// window (start-up has not made it yet) the request stays pending. True
// when a request was handed on.
bool PassCloseSignalTo(HWND frame);
