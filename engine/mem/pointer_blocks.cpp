// Pointer blocks, and the calls that take a data pointer.
#include <cstdint>

#include "mem/block_header.h"
#include "mem/global_blocks.h"
#include "mem/handle_blocks.h"
#include "mem/handle_table.h"
#include "os/os_core.h"

using namespace vorlak::mem;

namespace {

// A data pointer checked to be the data of one of the manager's blocks.
struct CheckedBlock {
  HGLOBAL block;
  BlockHeader header;
  HandleEntry* owner;  // null for a pointer block
};

// Only the start of a live global block is read, so a foreign or stale
// pointer fails without its memory being touched.
bool CheckPointer(void* pointer, CheckedBlock& checked) {
  const auto data = reinterpret_cast<std::uintptr_t>(pointer);
  if (data < kBlockPrefix) return false;
  const auto* start = reinterpret_cast<const std::byte*>(data - kBlockPrefix);
  HGLOBAL block = GlobalHandle(start);
  if (block == nullptr || GlobalSize(block) < kBlockPrefix) return false;
  const BlockHeader header = ReadHeader(static_cast<const std::byte*>(pointer));
  if (header.tag != kBlockTag || GlobalSize(block) < BlockBytes(header.dataSize)) return false;
  HandleEntry* owner = nullptr;
  if ((header.flags & kOwnedByHandle) != 0) {
    owner = FindEntry(header.handle);
    if (owner == nullptr || owner->block != block || owner->LentOut()) return false;
  } else if (header.handle != 0) {
    return false;
  }
  checked = CheckedBlock{block, header, owner};
  return true;
}

using PageCall = OsErr (*)(void* address, std::uint32_t length);

MemErr ApplyToBlockPages(void* pointer, PageCall call) {
  CheckedBlock checked;
  if (!CheckPointer(pointer, checked)) return SetError(kMemErrBadPointer);
  return SetError(call(static_cast<std::byte*>(pointer) - kHeaderSize,
                       static_cast<std::uint32_t>(kHeaderSize + checked.header.dataSize)));
}

}  // namespace

void* memAllocPtr(std::uint32_t size) {
  if (size == 0) return FailWith(0, nullptr);
  if (size > kMemMaxBlockSize) return FailWith(kMemErrNoMemory, nullptr);
  const Allocation made = AllocateBlock(size, [size] { return AllocGlobalBlock(GMEM_FIXED, BlockBytes(size)); });
  if (made.block == nullptr) return FailWith(made.error, nullptr);
  std::byte* data = DataOf(CurrentAddress(made.block));
  WriteHeader(data, PointerBlockHeader(size));
  SetError(0);
  return data;
}

MemErr memFreePtr(void* pointer) {
  CheckedBlock checked;
  if (!CheckPointer(pointer, checked)) return SetError(kMemErrBadPointer);
  if (checked.owner == nullptr) {
    FreeTaggedBlock(checked.block);
    return SetError(0);
  }
  if (checked.owner->PurgeClass() != 0) return SetError(kMemErrHasClass);
  // Freeing under a lock would pull the data from under its holder.
  if (checked.owner->Pinned()) return SetError(kMemErrLocked);
  EmptyHandle(*checked.owner);
  return SetError(0);
}

void* memReallocPtr(void* pointer, std::uint32_t size) {
  if (pointer == nullptr) return memAllocPtr(size);
  CheckedBlock checked;
  if (!CheckPointer(pointer, checked)) return FailWith(kMemErrBadPointer, nullptr);
  if (size == 0) {
    memFreePtr(pointer);
    return nullptr;
  }
  if (checked.owner != nullptr) {
    // A handle's block: resized as the handle, so it keeps its rules.
    if (checked.owner->Pinned()) return FailWith(kMemErrLocked, nullptr);
    const MemHandle handle = checked.header.handle;
    if (const MemErr error = ResizeHandleBlock(handle, size)) return FailWith(error, nullptr);
    SetError(0);
    return HandleData(*FindEntry(handle));
  }
  if (size > kMemMaxBlockSize) return FailWith(kMemErrNoMemory, nullptr);
  const Allocation resized =
      AllocateBlock(size, [&checked, size] { return ResizeGlobalBlock(checked.block, BlockBytes(size)); });
  if (resized.block == nullptr) return FailWith(resized.error, nullptr);
  std::byte* data = DataOf(CurrentAddress(resized.block));
  WriteHeader(data, PointerBlockHeader(size));
  SetError(0);
  return data;
}

std::uint32_t memGetPtrSize(void* pointer) {
  CheckedBlock checked;
  if (!CheckPointer(pointer, checked)) return FailWith(kMemErrBadPointer, std::uint32_t{0});
  SetError(0);
  return checked.header.dataSize;
}

MemErr memLockBlockPages(void* pointer) { return ApplyToBlockPages(pointer, osLockPages); }

MemErr memUnlockBlockPages(void* pointer) { return ApplyToBlockPages(pointer, osUnlockPages); }
