// On Linux a program is also asked to end by SIGTERM (a session ending, a
// service manager) or SIGINT (Ctrl+C in its terminal). Both become a close
// request to the frame window, so the controller is asked as for the
// desktop's close button and the program ends through its normal shutdown.
//
// The handler only raises a flag; the run loop takes it on its next pass.
// Nothing runs beside the program's own threads, so nothing can race the
// program's end.
#pragma once

#include "win/types.h"

// Call first in main: the handlers are in place before the desktop starts,
// so it keeps them rather than installing its own.
void CloseFrameWindowOnSignals();
// Puts back the handlers that were in place before.
void StopClosingFrameWindowOnSignals();

// Whether a signal asked the program to close since the last request was
// handed on.
bool CloseSignalPending();
// Hands a pending request to the frame window as WM_CLOSE. Without a frame
// window (start-up has not made it yet) the request stays pending. True
// when a request was handed on.
bool PassCloseSignalTo(HWND frame);
