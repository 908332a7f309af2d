// The client threads: a fixed table of 16 records, each with the thread's
// errors, its message hooks, its video hardware and its block handles.
//
// A record is claimed and freed only by its own thread, inside the API lock;
// the record's thread id is atomic, so a thread looking for its own record
// outside the lock (the error recorder, the unlocked error getter) never
// races with another thread claiming or freeing a record.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "block_table.h"
#include "imaging/video_hardware.h"
#include "win/user.h"

namespace cincore {

inline constexpr std::size_t kMaxClients = 16;

struct ClientRecord {
  std::atomic<std::uint32_t> threadId{0};  // 0: a free record
  std::uint32_t refCount = 0;              // how often the thread registered
  std::uint32_t nesting = 0;               // API calls the thread is inside
  std::atomic<std::int32_t> lastError{0};
  std::atomic<std::int32_t> firstError{0};
  movielib::imaging::ClientVideoHardware videoHardware;
  HHOOK getMessageHook = nullptr;
  HHOOK callWndProcHook = nullptr;
  std::unique_ptr<BlockTable> blockHandles;
};

using ClientTable = std::array<ClientRecord, kMaxClients>;
ClientTable& Clients();

// The calling thread's record, or null.
ClientRecord* GetClientRecord();

// The record's block table, made when it has none yet (null when it cannot
// be made or for a null record). Its error is left as it is.
BlockTable* OwnBlockTable(ClientRecord* record);

// Inside the lock.
std::int32_t RegisterClient();
void UnregisterClient();
// Whether the calling thread still holds a reference.
bool IsClient();

// Stores a non-zero code as the record's last error, and as its first when
// it has none. Answers the code.
std::int32_t StoreError(ClientRecord* record, std::int32_t code);
std::int16_t RecordError(std::int16_t code);
// For an object that keeps its owner thread and that thread's record: the
// owner's record while it still belongs to the owner, else the caller's.
std::int16_t RecordObjectError(std::uint32_t ownerThread, ClientRecord* ownerRecord, std::int16_t code);

// The error getters and setters behind their selectors.
std::int32_t GetAndClearError();
std::int32_t GetFirstError();
void ClearFirstError();

// Removes the hooks of every record (the library is leaving the process:
// no thread may keep a hook whose procedure goes with it).
void RemoveEveryClientsHooks();

}  // namespace cincore
