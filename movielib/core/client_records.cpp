#include "client_records.h"

#include <new>

#include "message_hooks.h"
#include "open_objects.h"
#include "win/kernel.h"

namespace cincore {
namespace {

// The last record this thread looked up. One per thread: a cache shared by
// every thread would be read and written by threads outside the lock.
// In the static TLS block: the library is loaded at run time beside
// component files that come and go, and dynamic TLS slots of unloaded
// modules mislead the leak checker's walk of every thread.
[[gnu::tls_model("initial-exec")]] thread_local ClientRecord* tCachedRecord = nullptr;

ClientRecord* FindRecord(std::uint32_t thread) {
  for (ClientRecord& record : Clients()) {
    if (record.threadId.load(std::memory_order_acquire) == thread) return &record;
  }
  return nullptr;
}

}  // namespace

ClientRecord* GetClientRecord() {
  const std::uint32_t thread = GetCurrentThreadId();
  if (tCachedRecord != nullptr && tCachedRecord->threadId.load(std::memory_order_acquire) == thread)
    return tCachedRecord;
  ClientRecord* record = FindRecord(thread);
  if (record != nullptr) tCachedRecord = record;
  return record;
}

BlockTable* OwnBlockTable(ClientRecord* record) {
  if (record == nullptr) return nullptr;
  if (!record->blockHandles) record->blockHandles.reset(new (std::nothrow) BlockTable);
  return record->blockHandles.get();
}

bool IsClient() { return GetClientRecord() != nullptr; }

std::int32_t RegisterClient() {
  if (ClientRecord* record = GetClientRecord()) {
    ++record->refCount;
    record->lastError = 0;
    // The hooks of a client left over from the library's last use went with
    // that use's end: registering again gives them back.
    if (record->getMessageHook == nullptr && record->callWndProcHook == nullptr) {
      InstallClientHooks(&record->getMessageHook, &record->callWndProcHook);
    }
    return 0;
  }
  ClientRecord* free = nullptr;
  for (ClientRecord& record : Clients()) {
    if (record.refCount == 0) {
      free = &record;
      break;
    }
  }
  if (free == nullptr) return kCoreErrNoMemory;
  free->refCount = 1;
  free->nesting = 0;
  free->lastError = 0;
  free->firstError = 0;
  free->threadId.store(GetCurrentThreadId(), std::memory_order_release);
  // A free record's hooks were removed when it was freed.
  InstallClientHooks(&free->getMessageHook, &free->callWndProcHook);
  movielib::imaging::OpenClientVideoHardware(&free->videoHardware);
  return 0;
}

void UnregisterClient() {
  ClientRecord* record = GetClientRecord();
  const std::uint32_t thread = GetCurrentThreadId();
  if (record == nullptr) {
    DisposeThreadObjects(thread, false);
    return;
  }
  if (record->refCount > 0 && --record->refCount > 0) return;
  DisposeThreadObjects(thread, false);
  record->blockHandles.reset();
  movielib::imaging::CloseClientVideoHardware(&record->videoHardware);
  RemoveClientHooks(&record->getMessageHook, &record->callWndProcHook);
  record->threadId.store(0, std::memory_order_release);
}

std::int32_t StoreError(ClientRecord* record, std::int32_t code) {
  if (record == nullptr || code == 0) return code;
  record->lastError.store(code, std::memory_order_relaxed);
  std::int32_t none = 0;
  record->firstError.compare_exchange_strong(none, code, std::memory_order_relaxed);
  return code;
}

std::int16_t RecordError(std::int16_t code) {
  StoreError(GetClientRecord(), code);
  return code;
}

std::int16_t RecordObjectError(std::uint32_t ownerThread, ClientRecord* ownerRecord, std::int16_t code) {
  if (ownerRecord != nullptr && ownerRecord->threadId.load(std::memory_order_acquire) == ownerThread) {
    StoreError(ownerRecord, code);
    return code;
  }
  return RecordError(code);
}

std::int32_t GetAndClearError() {
  ClientRecord* record = GetClientRecord();
  if (record == nullptr) return kCoreErrNotClient;
  return record->lastError.exchange(0, std::memory_order_relaxed);
}

std::int32_t GetFirstError() {
  const ClientRecord* record = GetClientRecord();
  return record != nullptr ? record->firstError.load(std::memory_order_relaxed) : kCoreErrNotClient;
}

void ClearFirstError() {
  if (ClientRecord* record = GetClientRecord()) record->firstError = 0;
}

void RemoveEveryClientsHooks() {
  for (ClientRecord& record : Clients()) {
    RemoveClientHooks(&record.getMessageHook, &record.callWndProcHook);
  }
}

}  // namespace cincore
