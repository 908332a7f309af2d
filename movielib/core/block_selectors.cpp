/*
 * Maps each block-handle selector onto the calling client's BlockTable. Every routine except the
 * error getter goes through OwnTable, which clears the table's error, so the getter reports what
 * the client's latest block call left. Results come back either as the return value or, for the
 * pointer, in the argument record.
 */
#include "block_selectors.h"

#include <new>

#include "client_records.h"

namespace cincore {

BlockTable* OwnTable() {
  BlockTable* table = OwnBlockTable(GetClientRecord());
  if (table != nullptr) table->ClearError();
  return table;
}

namespace {

// Runs work on the client's table with the selector's record; 0 when
// either is missing.
template <typename Args, typename Work>
std::int32_t OnTable(void* args, Work work) {
  // The table is fetched, and its error cleared, before args is checked, so even a call with a
  // null record resets the error.
  BlockTable* table = OwnTable();
  auto* record = static_cast<Args*>(args);
  if (table == nullptr) return 0;
  if (record == nullptr) return 0;
  return work(*table, *record);
}

}  // namespace

std::int32_t NewBlockHandleRoutine(void* args) {
  // The handle number is returned directly. A 0 means no block, with the reason left in the
  // table's error.
  return OnTable<CinNewBlockArgs>(
      args, [](BlockTable& table, CinNewBlockArgs& a) { return static_cast<std::int32_t>(table.New(a.size)); });
}

// Takes no record and always asks for a size-0 block.
std::int32_t NewEmptyBlockHandleRoutine(void*) {
  BlockTable* table = OwnTable();
  return table != nullptr ? static_cast<std::int32_t>(table->New(0)) : 0;
}

std::int32_t GetBlockHandlePointerRoutine(void* args) {
  return OnTable<CinBlockPointerArgs>(args, [](BlockTable& table, CinBlockPointerArgs& a) {
    // The pointer goes back in the record; the routine itself always answers 0.
    a.pointer = table.Pointer(a.handle);
    return 0;
  });
}

std::int32_t LockBlockHandleRoutine(void* args) {
  return OnTable<CinBlockArgs>(args, [](BlockTable& table, CinBlockArgs& a) {
    table.Lock(a.handle);
    return 0;
  });
}

std::int32_t UnlockBlockHandleRoutine(void* args) {
  return OnTable<CinBlockArgs>(args, [](BlockTable& table, CinBlockArgs& a) {
    table.Unlock(a.handle);
    return 0;
  });
}

std::int32_t GetBlockHandleSizeRoutine(void* args) {
  return OnTable<CinBlockArgs>(
      args, [](BlockTable& table, CinBlockArgs& a) { return static_cast<std::int32_t>(table.Size(a.handle)); });
}

std::int32_t GetBlockHandleErrorRoutine(void*) {
  const ClientRecord* record = GetClientRecord();
  // Unlike the other routines it does not use OwnTable, so it neither clears the error nor makes a
  // table.
  if (record == nullptr) return kCoreErrBadBlock;
  return record->blockHandles ? record->blockHandles->error() : 0;
}

std::int32_t SetBlockHandleSizeRoutine(void* args) {
  return OnTable<CinBlockSizeArgs>(args, [](BlockTable& table, CinBlockSizeArgs& a) {
    table.SetSize(a.handle, a.size);
    return 0;
  });
}

std::int32_t DisposeBlockHandleRoutine(void* args) {
  return OnTable<CinBlockArgs>(args, [](BlockTable& table, CinBlockArgs& a) {
    table.Dispose(a.handle);
    return 0;
  });
}

std::int32_t GetBlockHandleFlagsRoutine(void* args) {
  return OnTable<CinBlockArgs>(args,
                               [](BlockTable& table, CinBlockArgs& a) { return std::int32_t{table.Flags(a.handle)}; });
}

std::int32_t SetBlockHandleFlagsRoutine(void* args) {
  return OnTable<CinBlockFlagsArgs>(args, [](BlockTable& table, CinBlockFlagsArgs& a) {
    table.SetFlags(a.handle, a.flags);
    return 0;
  });
}

}  // namespace cincore
