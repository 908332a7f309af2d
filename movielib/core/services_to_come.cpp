// STILL TO COME: the scheduler's timer and task table, sound and music
// output and movies are not in the library yet. Until they are, the first
// use registers the scheduler's messages and starts nothing else, the
// scheduler has no task to run or drop, and no thread has a movie to
// dispose. Each of these goes when the routine it stands for arrives.
#include "library_services.h"

#include <atomic>

namespace cincore {
namespace {

std::atomic<UINT> gSchedulerMessage{0};

}  // namespace

bool SchedulerInit(HMODULE) {
  gSchedulerMessage = RegisterWindowMessageA("Cinevo Scheduler");
  const UINT idleEvent = RegisterWindowMessageA("Cinevo Idle Event");
  return gSchedulerMessage != 0 && idleEvent != 0;
}

void SchedulerStop() {}
UINT SchedulerMessage() { return gSchedulerMessage; }
void SchedulerDispatch(LPARAM) {}
void SchedulerDropWindowTasks(HWND) {}

bool StartSoundOutput() { return true; }
bool StartMusicOutput() { return true; }

void DisposeOpenMovie(std::uint32_t) {}

}  // namespace cincore
