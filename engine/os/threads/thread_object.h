// A cooperative thread: its scheduling record, its saved machine context
// and stack, the mutexes it holds and the wait it is in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "os/threads/context_switch.h"
#include "os/threads/exception_state.h"
#include "os/threads/mutex_object.h"
#include "os/threads/os_threads.h"
#include "os/threads/sync_object.h"
#include "os/threads/thread_lifecycle.h"
#include "os/threads/thread_stack.h"

namespace vorlak::threads {

class ThreadRecord final : public SyncObject {
 public:
  using Handle = OsThread;
  static constexpr std::uint32_t kKindTag = vorlak::MakeTag("THRD");
  static constexpr std::uint16_t kAlive = 0;
  static constexpr std::uint16_t kEnded = kSignalled;
  static constexpr std::uint16_t kDefaultPriority = 1;
  // Priorities from here up run at every idle pass, not only every slice.
  static constexpr std::uint16_t kHighPriority = 2;

  // A thread with a stack starts at its entry; the main thread has none and
  // runs on the Windows thread's own stack.
  ThreadRecord(OsThreadEntry entry, void* parameter, std::uint16_t priority,
               std::unique_ptr<ThreadStack> stack);

  // Ends the thread if it still runs and frees its stack.
  void Destroy() override;
  // kAlive joins the scheduler ring; kEnded ends the thread.
  void SetState(std::uint16_t state) override;
  OsErr Wait(ThreadRecord& thread, std::int32_t timeoutMs) override;
  bool IsBusyFor(const ThreadRecord&) const override { return state_ != kEnded; }

  bool Ended() const { return state_ == kEnded; }
  bool IsWaiting() const { return waitingFor != nullptr; }
  bool IsHighPriority() const { return priority >= kHighPriority; }
  ThreadStack* Stack() const { return stack_.get(); }

  // Scheduling.
  std::optional<std::uint32_t> lastRunMs;  // none: never ran, so longest ago
  std::optional<std::uint32_t> wakeMs;      // runnable only from then on
  std::optional<std::uint32_t> sliceEndMs;  // none: the slice is used up
  std::uint16_t boost = 0;
  std::uint16_t suspendCount = 0;
  std::uint16_t priority = kDefaultPriority;
  ListHook<ThreadRecord> ringHook;

  // Saved while the thread is switched away.
  MachineContext context;
  ExceptionState exceptions;
  void* sanitizerFakeStack = nullptr;
  const void* sanitizerStackBottom = nullptr;
  std::size_t sanitizerStackSize = 0;

  OsThreadEntry entry;
  void* parameter;

  IntrusiveList<MutexRecord, HeldMutexHook> heldMutexes;

  // The idle pass this thread is inside, if any.
  IdlePassState idlePass;

  // The wait the thread is in.
  SyncObject* waitingFor = nullptr;
  OsErr waitResult = 0;
  ListHook<ThreadRecord> waiterHook;
  std::uint32_t waitStartMs = 0;
  std::optional<std::uint32_t> waitDeadlineMs;

 private:
  void End();

  std::unique_ptr<ThreadStack> stack_;
};

inline ListHook<ThreadRecord>& WaiterHook::Hook(ThreadRecord& thread) {
  return thread.waiterHook;
}

}  // namespace vorlak::threads
