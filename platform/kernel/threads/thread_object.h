// The kernel object of a Windows thread: signalled when the thread ends.
#pragma once

#include <memory>

#include "kernel/threads/kernel_object.h"

namespace platform::kernel {

class ThreadObject final : public Waitable {
 public:
  void Finish(DWORD exitCode);
  DWORD ExitCode() const;
  bool HasEnded() const;

  int Priority() const;
  void SetPriority(int priority);

  // Suspension before the thread starts (CREATE_SUSPENDED).
  void WaitUntilResumed();
  DWORD Resume();  // previous suspend count
  void SetSuspended(DWORD count);

 private:
  bool IsSignalled() const override { return ended_; }

  bool ended_ = false;
  DWORD exitCode_ = STILL_ACTIVE;
  int priority_ = THREAD_PRIORITY_NORMAL;
  DWORD suspendCount_ = 0;
};

// The object of the calling thread (made on first use for threads that the
// layer did not start, such as the main thread).
std::shared_ptr<ThreadObject> CurrentThreadObject();
DWORD CurrentThreadId();
// Whether the id is that of a thread that has not ended.
bool IsLiveThreadId(DWORD id);

}  // namespace platform::kernel
