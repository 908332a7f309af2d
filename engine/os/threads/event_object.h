// A manual-reset event. Setting and resetting go through the thread
// manager's deferred-call lock, so any Windows thread may do either.
#pragma once

#include <cstdint>

#include "os/threads/os_threads.h"
#include "os/threads/sync_object.h"

namespace vorlak::threads {

class EventRecord final : public SyncObject {
 public:
  using Handle = OsEvent;
  static constexpr std::uint32_t kKindTag = vorlak::MakeTag("EVNT");
  static constexpr std::uint16_t kReset = 0;

  explicit EventRecord(bool signalled);

  // Drops the event's calls still queued, then as the base.
  void Destroy() override;
  // Signalling grants the event to every waiter, under the manager's lock.
  void SetState(std::uint16_t state) override;

  DeferredCall& SetCall() { return setCall_; }
  DeferredCall& ResetCall() { return resetCall_; }

 private:
  DeferredCall resetCall_;
  DeferredCall setCall_;
};

}  // namespace vorlak::threads
