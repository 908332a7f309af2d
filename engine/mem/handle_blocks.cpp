// Blocks owned by handles.
#include "mem/handle_blocks.h"

#include "mem/block_header.h"
#include "mem/global_blocks.h"
#include "mem/handle_table.h"

namespace vorlak::mem {

namespace {

// Pins a handle while its block is being resized, so that the purges and
// hooks that run when memory is short leave the block alone.
class ResizingMark {
 public:
  // The handle must be allocated. The destructor looks the entry up again by number because
  // growing the table during recovery may move it.
  explicit ResizingMark(MemHandle handle) : handle_(handle) { FindEntry(handle)->resizing = 1; }
  ~ResizingMark() {
    if (HandleEntry* entry = FindEntry(handle_)) entry->resizing = 0;
  }
  ResizingMark(const ResizingMark&) = delete;
  ResizingMark& operator=(const ResizingMark&) = delete;

 private:
  MemHandle handle_;
};

}  // namespace

// The checks run in this order, so a lent-out empty handle reports kMemErrLocked.
HandleEntry* EntryWithBlockOrFail(MemHandle handle) {
  HandleEntry* entry = EntryOrFail(handle);
  if (entry == nullptr) return nullptr;
  if (entry->LentOut()) return FailWith(kMemErrLocked, nullptr);
  if (entry->block == nullptr) return FailWith(kMemErrEmpty, nullptr);
  return entry;
}

void AttachBlock(HandleEntry& entry, HGLOBAL block) {
  entry.block = block;
  entry.start = block != nullptr ? CurrentAddress(block) : nullptr;
}

// The data begins kBlockPrefix bytes past the block's noted address.
std::byte* HandleData(const HandleEntry& entry) { return DataOf(entry.start); }

std::uint32_t HandleDataSize(const HandleEntry& entry) {
  // The size comes from the header, not from GlobalSize.
  return entry.block == nullptr ? 0 : ReadHeader(HandleData(entry)).dataSize;
}

void EmptyHandle(HandleEntry& entry) {
  if (entry.block != nullptr) FreeTaggedBlock(entry.block);
  AttachBlock(entry, nullptr);
}

Allocation AllocHandleBlock(std::uint32_t size, MemHandle handle) {
  const Allocation made = AllocateBlock(size, [size] { return AllocGlobalBlock(GMEM_MOVEABLE, BlockBytes(size)); });
  // With handle 0, the header names no handle yet; the caller rewrites it once a number is taken.
  if (made.block != nullptr) WriteHeader(DataOf(CurrentAddress(made.block)), HandleBlockHeader(size, handle));
  return made;
}

MemErr ResizeHandleBlock(MemHandle handle, std::uint32_t size) {
  // Larger than kMemMaxBlockSize fails at once, before any purge or hook.
  if (size > kMemMaxBlockSize) return kMemErrNoMemory;
  if (size == 0) {
    EmptyHandle(*FindEntry(handle));
    return 0;
  }
  // An empty handle gets a fresh block, pinned while it is made; the mark ends with the lambda,
  // before the block is attached.
  if (FindEntry(handle)->block == nullptr) {
    const Allocation made = [&] {
      ResizingMark mark(handle);
      return AllocHandleBlock(size, handle);
    }();
    if (made.block == nullptr) return made.error;
    AttachBlock(*FindEntry(handle), made.block);
    return 0;
  }
  const Allocation resized = [&] {
    ResizingMark mark(handle);
    // Each attempt reads the block from the entry anew, since purges and the failure hook run
    // between attempts.
    return AllocateBlock(size, [handle, size] { return ResizeGlobalBlock(FindEntry(handle)->block, BlockBytes(size)); });
  }();
  if (resized.block == nullptr) return resized.error;
  // Found again because the table may have moved during recovery; the header takes the new size
  // while GlobalReAlloc keeps the data up to the smaller size.
  HandleEntry& entry = *FindEntry(handle);
  AttachBlock(entry, resized.block);
  WriteHeader(HandleData(entry), HandleBlockHeader(size, handle));
  return 0;
}

}  // namespace vorlak::mem
