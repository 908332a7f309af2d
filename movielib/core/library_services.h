// The services the library starts at its first use and stops at its last,
// and what a client's departure disposes: the scheduler, sound and music
// output, and the thread's movies.
#pragma once

#include <cstdint>

#include "win/user.h"

namespace cincore {

// The scheduler. SchedulerInit registers its two window messages: false
// when either cannot be had.
bool SchedulerInit(HMODULE module);
void SchedulerStop();
// The id of the "Cinevo Scheduler" message; 0 before SchedulerInit.
UINT SchedulerMessage();
// On the thread that retrieved the scheduler's message.
void SchedulerDispatch(LPARAM dueMs);
// A window is going away: every task bound to it goes.
void SchedulerDropWindowTasks(HWND window);

bool StartSoundOutput();
bool StartMusicOutput();

// Disposes an open object of the thread as a movie.
void DisposeOpenMovie(std::uint32_t movie);

}  // namespace cincore
