// Lending a handle's block out as a global block of plain data, and taking
// it back. While lent out, the data sits at the block's start and the
// header in the block's last 12 bytes.
#include <cstring>

#include "mem/block_header.h"
#include "mem/global_blocks.h"
#include "mem/handle_blocks.h"
#include "mem/handle_table.h"

using namespace vorlak::mem;

HGLOBAL memGetOSHandle(MemHandle handle) {
  HandleEntry* entry = EntryWithBlockOrFail(handle);
  if (entry == nullptr) return nullptr;
  if (entry->Pinned()) return FailWith(kMemErrLocked, nullptr);
  const std::size_t blockBytes = GlobalSize(entry->block);
  ScopedBlockLock lock(entry->block);
  std::byte* start = lock.address();
  const BlockHeader header = ReadHeader(DataOf(start));
  std::memmove(start, DataOf(start), header.dataSize);
  WriteHeaderAt(start + blockBytes - kHeaderSize, header);
  LentOutField::Set(entry->flags, 1);
  SetError(0);
  return entry->block;
}

MemErr memReleaseOSHandle(MemHandle handle) {
  HandleEntry* entry = EntryOrFail(handle);
  if (entry == nullptr) return kMemErrBadHandle;
  // A handle that is not lent out has nothing to take back; moving its data
  // would overwrite its header.
  if (!entry->LentOut()) return SetError(kMemErrNotLentOut);
  const std::size_t blockBytes = GlobalSize(entry->block);
  if (blockBytes < kHeaderSize) return SetError(kMemErrNotLentOut);
  ScopedBlockLock lock(entry->block);
  std::byte* start = lock.address();
  const BlockHeader header = ReadHeaderAt(start + blockBytes - kHeaderSize);
  // Whoever had the block may have resized or overwritten it.
  const bool intact = header.tag == kBlockTag && (header.flags & kOwnedByHandle) != 0 && header.handle == handle;
  if (!intact || blockBytes < BlockBytes(header.dataSize)) return SetError(kMemErrNotLentOut);
  std::memmove(DataOf(start), start, header.dataSize);
  WriteHeader(DataOf(start), header);
  // The borrower may have moved the block.
  entry->start = start;
  LentOutField::Set(entry->flags, 0);
  entry->RaiseUseCounter();
  return SetError(0);
}
