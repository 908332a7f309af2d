// The common base of cooperative threads, mutexes and events: tags, name,
// state, and the ring of threads waiting for the object. The kinds differ in
// the virtual operations below.
#pragma once

#include <cstdint>

#include "common/tag.h"
#include "os/os_core.h"
#include "os/text/tstring.h"
#include "os/threads/intrusive_list.h"

class OsThread;
class SyncObject;

namespace vorlak::threads {

struct WaiterHook {
  static ListHook<OsThread>& Hook(OsThread& thread);
};
struct ObjectListHook {
  static ListHook<SyncObject>& Hook(SyncObject& object);
};

}  // namespace vorlak::threads

class SyncObject {
 public:
  static constexpr std::uint32_t kSyncTag = vorlak::MakeTag("SYNC");
  // The state every kind reads as "free": event signalled, mutex free,
  // thread ended.
  static constexpr std::uint16_t kSignalled = 1;

  SyncObject(const SyncObject&) = delete;
  SyncObject& operator=(const SyncObject&) = delete;
  virtual ~SyncObject() = default;

  // Wakes every waiter with 301, leaves the list of live objects and
  // releases the name; the record may be freed afterwards.
  virtual void Destroy();
  virtual OsThread* GetOwner() const { return nullptr; }
  // A signalled state grants the object to every waiter in turn.
  virtual void SetState(std::uint16_t state);
  // Grants the object to the thread at once, refuses (303 for time-out 0),
  // or queues the thread and switches away until granted, timed out (303)
  // or deleted (301). timeoutMs -1 waits without limit.
  virtual OsErr Wait(OsThread& thread, std::int32_t timeoutMs);
  virtual void Grant(OsThread& thread);
  virtual void AddWaiter(OsThread& thread);
  virtual bool IsBusyFor(const OsThread& thread) const;
  virtual void RemoveWaiter(OsThread& thread, OsErr result);

  std::uint32_t KindTag() const { return kindTag_; }
  bool HasTags(std::uint32_t kindTag) const { return syncTag_ == kSyncTag && kindTag_ == kindTag; }
  bool HasSyncTag() const { return syncTag_ == kSyncTag; }
  std::uint16_t State() const { return state_; }
  void SetName(const char* text) { name_ = tString(text); }
  const tString& Name() const { return name_; }

  vorlak::threads::ListHook<SyncObject> objectHook;

 protected:
  SyncObject(std::uint32_t kindTag, std::uint16_t state);
  void GrantWaiters();
  // The refusal for a wait that cannot end while nothing else may run.
  static OsErr NeverEnds(std::int32_t timeoutMs);

  std::uint32_t syncTag_;
  std::uint32_t kindTag_;
  tString name_;
  std::uint16_t state_;
  vorlak::threads::IntrusiveList<OsThread, vorlak::threads::WaiterHook> waiters_;
};
