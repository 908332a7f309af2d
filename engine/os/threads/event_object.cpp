#include "os/threads/event_object.h"

#include "os/threads/defer_routing.h"
#include "os/threads/thread_manager.h"

namespace vorlak::threads {
namespace {

void RunSet(void* event) { static_cast<EventRecord*>(event)->SetState(SyncObject::kSignalled); }
void RunReset(void* event) { static_cast<EventRecord*>(event)->SetState(EventRecord::kReset); }

}  // namespace

EventRecord::EventRecord(bool signalled) : SyncObject(kKindTag, signalled ? kSignalled : kReset) {
  resetCall_.callback = &RunReset;
  resetCall_.userData = this;
  setCall_.callback = &RunSet;
  setCall_.userData = this;
}

void EventRecord::Destroy() {
  // First its handle is refused, then its calls go off the queue: a poster
  // on another Windows thread checks the handle with the queue held, so
  // once the calls are dropped none can be queued again.
  ThreadManager& manager = Manager();
  registration.Reset();
  DropDeferredCall(&manager.lock, &setCall_);
  DropDeferredCall(&manager.lock, &resetCall_);
  SyncObject::Destroy();
}

void EventRecord::SetState(std::uint16_t state) {
  DeferLockHold hold(Manager().lock);
  SyncObject::SetState(state);
}

}  // namespace vorlak::threads
