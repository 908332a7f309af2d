// Allocating, freeing, resizing, swapping and checking handles.
#include <utility>

#include "mem/block_header.h"
#include "mem/global_blocks.h"
#include "mem/handle_blocks.h"
#include "mem/handle_table.h"

using namespace vorlak::mem;

MemHandle memAllocHandle(std::uint32_t size) {
  // Sizes above kMemMaxBlockSize fail without a purge or hook; size 0 makes an empty handle with
  // no block.
  if (size > kMemMaxBlockSize) return FailWith(kMemErrNoMemory, MemHandle{0});
  // The block comes first: it belongs to no handle yet, so the purges that
  // growing the table may run cannot take it.
  HGLOBAL block = nullptr;
  if (size != 0) {
    const Allocation made = AllocHandleBlock(size, 0);
    if (made.block == nullptr) return FailWith(made.error, MemHandle{0});
    block = made.block;
  }
  MemHandle handle = 0;
  // TakeFreeEntry may grow the table and ask the hook; if it fails, the block made first is freed,
  // so the free space is as it was before the call.
  if (const MemErr error = TakeFreeEntry(handle)) {
    if (block != nullptr) FreeTaggedBlock(block);
    return FailWith(error, MemHandle{0});
  }
  if (block != nullptr) {
    // The entry is looked up only now because growing the table may have moved it; the header gets
    // the handle's number in place of 0.
    AttachBlock(*FindEntry(handle), block);
    WriteHeader(HandleData(*FindEntry(handle)), HandleBlockHeader(size, handle));
  }
  SetError(0);
  return handle;
}

MemErr memFreeHandle(MemHandle handle) {
  HandleEntry* entry = EntryOrFail(handle);
  if (entry == nullptr) return kMemErrBadHandle;
  // A locked handle, or one pinned by a resize whose purges or hook are running, is refused, as is
  // one with a purge class.
  if (entry->LockCount() != 0 || entry->resizing != 0) return SetError(kMemErrLocked);
  if (entry->PurgeClass() != 0) return SetError(kMemErrHasClass);
  EmptyHandle(*entry);
  // The number goes to the tail of the free list, so it is handed out again only after the numbers
  // ahead of it.
  ReleaseEntry(handle);
  return SetError(0);
}

MemErr memResizeHandle(MemHandle handle, std::uint32_t size) {
  HandleEntry* entry = EntryOrFail(handle);
  if (entry == nullptr) return kMemErrBadHandle;
  // ResizeHandleBlock's own result becomes the call's error.
  if (entry->Pinned()) return SetError(kMemErrLocked);
  return SetError(ResizeHandleBlock(handle, size));
}

std::int32_t memGetHandleSize(MemHandle handle) {
  HandleEntry* entry = EntryOrFail(handle);
  if (entry == nullptr) return -1;
  // -1 for a bad or lent-out handle; an empty handle gives 0.
  if (entry->LentOut()) return FailWith(kMemErrLocked, -1);
  SetError(0);
  return static_cast<std::int32_t>(HandleDataSize(*entry));
}

MemErr memSwapHandles(MemHandle a, MemHandle b) {
  HandleEntry* first = EntryOrFail(a);
  HandleEntry* second = EntryOrFail(b);
  if (first == nullptr || second == nullptr) return SetError(kMemErrBadHandle);
  if (first->Pinned() || second->Pinned()) return SetError(kMemErrLocked);
  // Swapping a handle with itself changes nothing and rewrites its own header unchanged.
  std::swap(first->block, second->block);
  std::swap(first->start, second->start);
  // Each block's header names its new handle.
  for (const auto& [number, entry] : {std::pair{a, first}, std::pair{b, second}}) {
    if (entry->block == nullptr) continue;
    std::byte* data = HandleData(*entry);
    BlockHeader header = ReadHeader(data);
    header.handle = number;
    WriteHeader(data, header);
  }
  return SetError(0);
}

int memIsValidHandle(MemHandle handle) {
  // FindEntry, not EntryOrFail, so the error is set once below. An empty handle is valid; one with
  // a block is valid only when its header carries the tag, the handle flag and this number.
  const HandleEntry* entry = FindEntry(handle);
  bool valid = entry != nullptr && !entry->LentOut();
  if (valid && entry->block != nullptr) {
    const BlockHeader header = ReadHeader(HandleData(*entry));
    valid = header.tag == kBlockTag && (header.flags & kOwnedByHandle) != 0 && header.handle == handle;
  }
  SetError(valid ? 0 : kMemErrBadHandle);
  return valid ? 1 : 0;
}
