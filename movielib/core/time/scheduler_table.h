// The scheduler's table and its lock (scheduler.cpp and its tests).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "cincore/movie_calls.h"
#include "platform/lock_order.h"
#include "time/scheduler.h"
#include "win/kernel.h"

namespace cincore {

struct TaskSlot {
  bool due = false;        // a time was asked for (any clock value, 0 included)
  std::uint32_t dueMs = 0;
  std::uint32_t owner = 0;
  std::uint8_t threadSlot = 0;  // index + 1 into threadIds; 0: a free slot
  std::uint8_t windowSlot = 0;  // index + 1 into windows; 0: a timer task
  CinSchedulerTaskProc procedure = nullptr;
};

struct WindowEntry {
  HWND window = nullptr;
  bool pending = false;
  std::uint8_t threadSlot = 0;
};

enum class PostState : std::uint8_t { kNone, kPosted, kFailed };

struct SchedulerTable {
  std::array<TaskSlot, kSchedulerSlots> tasks{};
  std::array<WindowEntry, kSchedulerSlots> windows{};
  std::array<std::uint32_t, kSchedulerSlots> threadIds{};
  std::array<bool, kSchedulerSlots> dispatching{};
  std::array<PostState, kSchedulerSlots> postState{};
  UINT timerPeriod = 1;
  bool running = false;  // between SchedulerInit and SchedulerStop
  std::size_t taskCount = 0;
  UINT schedulerMessage = 0;
  UINT idleEventMessage = 0;
  UINT timerEventId = 0;  // the armed one-shot event; 0: none
  // The event whose procedure ran last. Its callback may still be running the
  // library's code after letting go of the lock, so stopping kills it too: the
  // kill waits for that callback to return before the library may be unmapped.
  UINT firedEventId = 0;
  std::uint32_t armedDueMs = 0;
  // Events replaced while the lock was held, killed once it is let go.
  std::vector<UINT> staleEvents;
};

// The table and its lock, made with the library's state and, like it,
// holding nothing on the heap between uses (the outermost guard empties
// the stale events).
struct SchedulerState {
  SchedulerState() = default;
  SchedulerState(const SchedulerState&) = delete;
  SchedulerState& operator=(const SchedulerState&) = delete;
  platform::RankedRecursiveMutex lock{platform::LockRank::kMovieScheduler};
  SchedulerTable table;
};
SchedulerState& TheSchedulerState();

// The table, for a scope; the outermost guard of a thread kills the events
// that were replaced meanwhile, after letting the lock go.
class SchedulerLock {
 public:
  SchedulerLock();
  ~SchedulerLock();
  SchedulerLock(const SchedulerLock&) = delete;
  SchedulerLock& operator=(const SchedulerLock&) = delete;

  SchedulerTable& table();
};

}  // namespace cincore
