/*
 * Locks a block of the calling client's table for one scope, and the destructor unlocks it only if
 * this object did the locking. NewBlockWithText sizes a new block for the text plus its NUL and
 * fills it through such a lock. When the lock does not yield that size, it disposes the block
 * again.
 */
#include "datahandler/locked_block.h"

#include <cstring>

#include "block_selectors.h"
#include "block_table.h"

namespace cincore {

LockedBlock::LockedBlock(BlockHandle handle) : handle_(handle) {
  BlockTable* table = OwnTable();
  if (table == nullptr) return;
  // The earlier lock state is read first so that the destructor releases only a lock taken here. A
  // failed query leaves address_ null and size_ 0.
  const bool lockedBefore = (table->Flags(handle) & CIN_BLOCK_LOCKED) != 0;
  if (table->error() != 0) return;
  if (!lockedBefore) {
    table->Lock(handle);
    if (table->error() != 0) return;
    lockedHere_ = true;
  }
  address_ = table->Pointer(handle);
  size_ = address_ != nullptr ? table->Size(handle) : 0;
}

LockedBlock::~LockedBlock() {
  if (!lockedHere_) return;
  if (BlockTable* table = OwnTable()) table->Unlock(handle_);
}

BlockHandle NewBlockWithText(const char* text) {
  BlockTable* table = OwnTable();
  const std::size_t length = std::strlen(text);
  // The block size, length + 1, must fit in 32 bits, so a text of UINT32_MAX characters or more is
  // refused.
  if (table == nullptr || length >= UINT32_MAX) return 0;
  const BlockHandle handle = table->New(static_cast<std::uint32_t>(length + 1));
  if (handle == 0) return 0;
  {
    LockedBlock block(handle);
    // A null address also fails this test because size_ is 0 then. The lock's scope closes,
    // unlocking the block, before Dispose below.
    if (block.size() == length + 1) {
      std::memcpy(block.address(), text, length + 1);
      return handle;
    }
  }
  table->Dispose(handle);
  return 0;
}

void DisposeBlock(BlockHandle handle) {
  if (BlockTable* table = OwnTable()) table->Dispose(handle);
}

}  // namespace cincore
