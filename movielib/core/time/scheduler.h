// The idle scheduler: a table of 64 tasks, one one-shot multimedia timer
// armed for the earliest due task (never more than 500 ms ahead), and two
// registered window messages through which due work reaches the thread that
// owns it. The timer posts "Cinevo Scheduler" to each owning thread; that
// thread's message hook dispatches, sending "Cinevo Idle Event" to each of
// its windows whose task came due, so a movie's task always runs on its
// owner thread.
//
// Locks: one critical section guards the table, entered recursively. API
// routines take it inside the API lock; so neither the dispatch nor the
// timer procedure holds it while a window or a timer task runs (either may
// call the API), and a timer event is killed only once the lock is let go
// (killing waits for a callback that may be waiting for the lock). A timer
// task removed on another thread may therefore be called once more while
// its removal runs, as a multimedia timer's callback may.
#pragma once

#include <cstdint>

#include "cincore/movie_calls.h"
#include "win/user.h"

namespace cincore {

inline constexpr std::size_t kSchedulerSlots = 64;
// The longest the timer is armed ahead.
inline constexpr std::uint32_t kSchedulerMaxDelayMs = 500;

bool SchedulerInit(HMODULE module);
void SchedulerStop();
UINT SchedulerMessage();
UINT IdleEventMessage();

// 1 registered, 0 refused: a window task whose window is not the calling
// thread's, or a full table. An earlier task of the same owner goes first.
std::int32_t RegisterSchedulerTask(std::uint32_t owner, HWND window, CinSchedulerTaskProc procedure);
void RemoveSchedulerTask(std::uint32_t owner);
// Asks for the owner's task at due (a timeGetTime value); an earlier time
// already asked for is kept. 1, or 0 when the owner has no task.
std::int32_t ScheduleTaskAt(std::uint32_t owner, std::uint32_t dueMs);
// Whether the thread is sending its windows their idle events; thread 0
// asks about the first thread slot.
bool IsSchedulerDispatching(std::uint32_t threadId);

// On the thread that retrieved "Cinevo Scheduler".
void SchedulerDispatch(LPARAM dueMs);
// A window is going away: every task bound to it goes.
void SchedulerDropWindowTasks(HWND window);

}  // namespace cincore
