#include "os/threads/event_object.h"

#include "os/threads/defer_routing.h"
#include "os/threads/thread_manager.h"

using namespace vorlak::threads;

namespace {

void RunSet(void* event) { static_cast<OsEvent*>(event)->SetState(SyncObject::kSignalled); }
void RunReset(void* event) { static_cast<OsEvent*>(event)->SetState(OsEvent::kReset); }

}  // namespace

OsEvent::OsEvent(bool signalled) : SyncObject(kKindTag, signalled ? kSignalled : kReset) {
  resetCall_.callback = &RunReset;
  resetCall_.userData = this;
  setCall_.callback = &RunSet;
  setCall_.userData = this;
}

void OsEvent::Destroy() {
  // First out of the live set, then its calls off the queue: a poster on
  // another Windows thread checks the handle with the queue held, so once
  // the calls are dropped none can be queued again.
  ThreadManager& manager = Manager();
  manager.live.Remove(this);
  DropDeferredCall(&manager.lock, &setCall_);
  DropDeferredCall(&manager.lock, &resetCall_);
  SyncObject::Destroy();
}

void OsEvent::SetState(std::uint16_t state) {
  DeferLockHold hold(Manager().lock);
  SyncObject::SetState(state);
}
