// The scheduler's selectors.
#include "movie/movie_routines.h"
#include "movie/movie_selector_routines.h"
#include "time/scheduler.h"

namespace cincore {

// Returns 0 when ArgsOf yields no arguments, otherwise RegisterSchedulerTask's 1 or 0; a null
// procedure makes it a window task, bound to the window.
std::int32_t RegisterSchedulerTaskRoutine(void* args) {
  auto* a = ArgsOf<CinRegisterTaskArgs>(args);
  return a != nullptr ? RegisterSchedulerTask(a->owner, static_cast<HWND>(a->window), a->procedure) : 0;
}

// Returns 0 in every case, whether or not the owner had a task.
std::int32_t RemoveSchedulerTaskRoutine(void* args) {
  if (auto* a = ArgsOf<CinTaskArgs>(args)) RemoveSchedulerTask(a->owner);
  return 0;
}

// Returns 0 when ArgsOf yields no arguments, otherwise ScheduleTaskAt's result.
std::int32_t ScheduleTaskAtRoutine(void* args) {
  auto* a = ArgsOf<CinScheduleTaskArgs>(args);
  return a != nullptr ? ScheduleTaskAt(a->owner, a->dueMs) : 0;
}

}  // namespace cincore
