// On Linux a program is also asked to end by SIGTERM (a session ending, a
// service manager) or SIGINT (Ctrl+C in its terminal). Both become a close
// request to the frame window, so the controller is asked as for the
// desktop's close button and the program ends through its normal shutdown.
#pragma once

// Call first in main: the handlers are in place before the desktop starts,
// so it keeps them rather than installing its own.
void CloseFrameWindowOnSignals();
