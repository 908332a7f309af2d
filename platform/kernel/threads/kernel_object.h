// Kernel objects behind HANDLE values: events, threads, files, searches and
// devices. A HANDLE is a key into one table (slot and generation), so a
// closed or foreign handle fails its look-up instead of reaching freed memory.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/lock_order.h"
#include "win/kernel.h"

namespace platform::kernel {

// Anything a HANDLE can name. Closing the last handle destroys the object,
// which releases what it holds (a file descriptor, a directory listing).
class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// An object a thread can wait for with WaitForSingleObject.
class Waitable : public KernelObject {
 public:

  // WAIT_OBJECT_0 when the object was signalled (an auto-reset event is
  // consumed), WAIT_TIMEOUT when the time ran out first.
  DWORD Wait(DWORD milliseconds);

 protected:
  // Called with mutex_ held.
  virtual bool IsSignalled() const = 0;
  virtual void OnWaitSatisfied() {}
  void NotifyAll();

  mutable RankedMutex mutex_{LockRank::kKernelObject};
  ConditionVariable condition_;
};

class EventObject final : public Waitable {
 public:
  EventObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}
  void Set();
  void Reset();

 private:
  bool IsSignalled() const override { return signalled_; }
  void OnWaitSatisfied() override {
    if (!manualReset_) signalled_ = false;
  }

  const bool manualReset_;
  bool signalled_;
};

HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
bool CloseHandleEntry(HANDLE handle);

// The object behind a handle when it is of type T, else null.
template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace platform::kernel
