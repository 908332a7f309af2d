// The program's entry: starts the engine managers, lets the game check that
// it can run and make its controller, initialises the application and the
// controller, runs until the frame window is gone, and shuts down.
#pragma once

#include <cstdint>

#include "win/types.h"

class TMController;

// Exit codes besides 0 (a normal end, or a second copy that handed over to
// the first), 1 (the game's check or the application's start-up failed) and
// the controller's own code when its start-up fails. An engine manager's
// error code would not survive the 8 bits of an exit status (10240 would
// read as success), so a manager that does not start ends with 2.
inline constexpr int kExitEngineDidNotStart = 2;
// An exception escaped start-up or the run loop: the program still shuts
// down in order, and says it failed.
inline constexpr int kExitUnhandledException = 3;
// The display the program is to show on cannot be reached, or none is
// named: 1, as for a display that goes away while the program runs.
inline constexpr int kExitNoDisplay = 1;

// The game's start-up check: makes its controller into *slot; 0 to go on.
using StartupCheck = std::int16_t (*)(TMController** slot);

// What the Windows entry does, with the game's check given; the exit code.
int RunProgram(HINSTANCE instance, LPSTR commandLine, StartupCheck check);
