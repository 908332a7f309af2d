// The common base of cooperative threads, mutexes and events: kind, handle,
// name, state, and the ring of threads waiting for the object. The kinds
// differ in the virtual operations below.
#pragma once

#include <cstdint>

#include "common/handle_registry.h"
#include "common/tag.h"
#include "os/os_core.h"
#include "os/text/tstring.h"
#include "os/threads/intrusive_list.h"

namespace vorlak::threads {

class ThreadRecord;
class SyncObject;

struct WaiterHook {
  static ListHook<ThreadRecord>& Hook(ThreadRecord& thread);
};
struct ObjectListHook {
  static ListHook<SyncObject>& Hook(SyncObject& object);
};

// Threads, mutexes and events share one table ("SY"): the calls that take
// an object of any kind look its handle up once, and the kind tag tells the
// kinds apart. The handles given out are keys, never the objects' addresses.
using SyncRegistry = HandleRegistry<void, SyncObject, 0x5359>;

class SyncObject {
 public:
  // The state every kind reads as "free": event signalled, mutex free,
  // thread ended.
  static constexpr std::uint16_t kSignalled = 1;

  SyncObject(const SyncObject&) = delete;
  SyncObject& operator=(const SyncObject&) = delete;
  virtual ~SyncObject() = default;

  // Wakes every waiter with 301, leaves the list of live objects (its
  // handle is refused from then on) and releases the name; the record may
  // be freed afterwards.
  virtual void Destroy();
  virtual ThreadRecord* GetOwner() const { return nullptr; }
  // A signalled state grants the object to every waiter in turn.
  virtual void SetState(std::uint16_t state);
  // Grants the object to the thread at once, refuses (303 for time-out 0),
  // or queues the thread and switches away until granted, timed out (303)
  // or deleted (301). timeoutMs -1 waits without limit.
  virtual OsErr Wait(ThreadRecord& thread, std::int32_t timeoutMs);
  virtual void Grant(ThreadRecord& thread);
  virtual void AddWaiter(ThreadRecord& thread);
  virtual bool IsBusyFor(const ThreadRecord& thread) const;
  virtual void RemoveWaiter(ThreadRecord& thread, OsErr result);

  bool IsKind(std::uint32_t kindTag) const { return kindTag_ == kindTag; }
  std::uint16_t State() const { return state_; }
  void SetName(const char* text) { name_ = tString(text); }
  const tString& Name() const { return name_; }

  ListHook<SyncObject> objectHook;
  // The object's handle while it is live; null before and after.
  SyncRegistry::Registration registration;

 protected:
  SyncObject(std::uint32_t kindTag, std::uint16_t state);
  void GrantWaiters();
  // The refusal for a wait that cannot end while nothing else may run.
  static OsErr NeverEnds(std::int32_t timeoutMs);

  std::uint32_t kindTag_;
  tString name_;
  std::uint16_t state_;
  IntrusiveList<ThreadRecord, WaiterHook> waiters_;
};

// The handle callers name the object by, as its kind's handle type; null
// before the object is live and once it is destroyed.
template <typename Kind>
typename Kind::Handle* HandleOf(const Kind& object) {
  return static_cast<typename Kind::Handle*>(object.registration.handle());
}

}  // namespace vorlak::threads
