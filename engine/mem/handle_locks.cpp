// Locking handles and reaching their data.
#include "mem/block_header.h"
#include "mem/handle_data.h"
#include "mem/global_blocks.h"
#include "mem/handle_blocks.h"
#include "mem/handle_table.h"

using namespace vorlak::mem;

namespace {

// The Windows lock is held while the count is above 0.
void ApplyLockCount(HandleEntry& entry, unsigned count) {
  const unsigned old = entry.LockCount();
  // Only the moves between 0 and above 0 touch the Windows lock, so raising a count from 0 to 3
  // and back takes and releases it just once.
  if (old == 0 && count != 0) GlobalLock(entry.block);
  if (old != 0 && count == 0) GlobalUnlock(entry.block);
  LockCountField::Set(entry.flags, count);
}

}  // namespace

void* memLock(MemHandle handle) {
  HandleEntry* entry = EntryWithBlockOrFail(handle);
  if (entry == nullptr) return nullptr;
  // The count stops at kMemMaxLockCount; each lock also counts as a use, and the tests show the
  // less used purgeable blocks purged first.
  if (entry->LockCount() >= kMemMaxLockCount) return FailWith(kMemErrLockCount, nullptr);
  ApplyLockCount(*entry, entry->LockCount() + 1);
  entry->RaiseUseCounter();
  SetError(0);
  return HandleData(*entry);
}

void* memLockHandle(MemHandle handle) { return memLock(handle); }

MemErr memUnlock(MemHandle handle) {
  // Needs no block and accepts a lent-out handle; a count already at 0 fails with
  // kMemErrLockCount.
  HandleEntry* entry = EntryOrFail(handle);
  if (entry == nullptr) return kMemErrBadHandle;
  if (entry->LockCount() == 0) return SetError(kMemErrLockCount);
  ApplyLockCount(*entry, entry->LockCount() - 1);
  return SetError(0);
}

std::uint16_t memSetLockCount(MemHandle handle, std::uint16_t count) {
  if (EntryOrFail(handle) == nullptr) return 0xFFFF;
  // 0xFFFF reports failure. A count above kMemMaxLockCount is refused before the block is checked;
  // on success the old count is returned.
  if (count > kMemMaxLockCount) return FailWith(kMemErrLockCount, std::uint16_t{0xFFFF});
  HandleEntry* entry = EntryWithBlockOrFail(handle);
  if (entry == nullptr) return 0xFFFF;
  const auto old = static_cast<std::uint16_t>(entry->LockCount());
  ApplyLockCount(*entry, count);
  SetError(0);
  return old;
}

std::uint16_t memGetLockCount(MemHandle handle) {
  HandleEntry* entry = EntryOrFail(handle);
  if (entry == nullptr) return 0xFFFF;
  // Unlike the calls that need a block, this accepts a lent-out handle; only an empty one fails.
  if (entry->block == nullptr) return FailWith(kMemErrEmpty, std::uint16_t{0xFFFF});
  SetError(0);
  return static_cast<std::uint16_t>(entry->LockCount());
}

void* memGetPointer(MemHandle handle) {
  HandleEntry* entry = EntryWithBlockOrFail(handle);
  if (entry == nullptr) return nullptr;
  // The lock count is left alone; the pointer stays valid until the block is resized.
  entry->RaiseUseCounter();
  SetError(0);
  return HandleData(*entry);
}

void* memGetPointerAndSize(MemHandle handle, std::uint32_t* size) {
  HandleEntry* entry = EntryWithBlockOrFail(handle);
  if (entry == nullptr) return nullptr;
  entry->RaiseUseCounter();
  SetError(0);
  // The size is written only when `size` is not null.
  if (size != nullptr) *size = HandleDataSize(*entry);
  return HandleData(*entry);
}
