/*
 * Places the emulated vertical blank on the layer's millisecond clock: FrameAt rounds a time down
 * to its 1/60 s frame, FrameStart rounds a frame's start up to a whole millisecond, and the blank
 * is that single millisecond. WaitForClock blocks on a mutex and condition variable of its own,
 * woken by clock changes, until the deadline.
 */
#include "ddraw/vertical_blank.h"

#include <condition_variable>
#include <mutex>

#include "platform/lock_order.h"
#include "kernel/time/clock.h"

namespace platform::ddraw {
namespace {

constexpr std::uint64_t kFramesPerSecond = 60;

// For example, 17 ms gives 17*60/1000 = 1, so frame 1.
std::uint64_t FrameAt(std::uint32_t nowMs) { return std::uint64_t{nowMs} * kFramesPerSecond / 1000; }

// A frame's first whole millisecond.
std::uint64_t FrameStart(std::uint64_t frame) { return (frame * 1000 + kFramesPerSecond - 1) / kFramesPerSecond; }

}  // namespace

// For 17 ms, frame 1 starts at (1000+59)/60 = 17, so the time is in the blank; 18 ms is not.
bool InVerticalBlank(std::uint32_t nowMs) { return FrameStart(FrameAt(nowMs)) == nowMs; }

std::uint32_t NextBlankStart(std::uint32_t nowMs) {
  if (InVerticalBlank(nowMs)) return nowMs;
  // For 18 ms, frame 1 is past its blank, so the next blank starts frame 2 at (2000+59)/60 = 34.
  return static_cast<std::uint32_t>(FrameStart(FrameAt(nowMs) + 1));
}

void WaitForClock(std::uint32_t deadlineMs) {
  RankedMutex mutex{LockRank::kVerticalBlank};
  ConditionVariable condition;
  clock::WakeOnClockChange wake(mutex, condition);
  std::unique_lock lock(mutex);
  // The predicate never becomes true, so only reaching deadlineMs ends the wait.
  clock::WaitUntil(lock, condition, true, deadlineMs, [] { return false; });
}

}  // namespace platform::ddraw
