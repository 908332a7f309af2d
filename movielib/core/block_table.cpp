/*
 * Keeps a client's movable global-memory blocks behind generation-checked handles in a
 * HandleTable. New allocates a block and adds an entry. Every other call starts at Find, which
 * turns a dead handle into the bad-block error. The CIN_BLOCK_LOCKED flag and the locked address
 * change together only in LockEntry and UnlockEntry. capacity_ grows in steps of kGrowth and never
 * shrinks; live_ counts the entries in use.
 */
#include "block_table.h"

#include <new>

namespace cincore {

BlockTable::~BlockTable() {
  entries_.ForEach([](std::uint64_t, Entry& entry) { FreeEntry(entry); });
}

void BlockTable::FreeEntry(Entry& entry) {
  // A size-0 block is never locked through GlobalLock, so only sized blocks are unlocked before
  // being freed.
  if ((entry.flags & CIN_BLOCK_LOCKED) != 0 && entry.size > 0) GlobalUnlock(entry.block);
  GlobalFree(entry.block);
}

BlockTable::Entry* BlockTable::Find(BlockHandle handle) {
  if (Entry* entry = entries_.Find(handle)) return entry;
  error_ = kCoreErrBadBlock;
  return nullptr;
}

BlockHandle BlockTable::New(std::uint32_t size) {
  // Every entry there is room for is taken: room for kGrowth more.
  if (live_ == capacity_) {
    // Growing past kMaxEntries would give handles whose index + 256 overflows 16 bits. Example:
    // with 65280 entries live, 65280 + 16 exceeds the limit, so New fails.
    if (capacity_ + kGrowth > kMaxEntries) {
      error_ = CIN_BLOCK_TABLE_FULL;
      return 0;
    }
    capacity_ += kGrowth;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) {
    error_ = kCoreErrNoMemory;
    return 0;
  }
  std::uint64_t handle = 0;
  try {
    handle = entries_.Add(std::make_unique<Entry>(Entry{block, 0, size, nullptr}));
  } catch (const std::bad_alloc&) {
  }
  // A failed Add, out of memory included, frees the block and reports the table as full.
  if (handle == 0) {
    GlobalFree(block);
    error_ = CIN_BLOCK_TABLE_FULL;
    return 0;
  }
  ++live_;
  return static_cast<BlockHandle>(handle);
}

void BlockTable::LockEntry(Entry& entry) {
  if ((entry.flags & CIN_BLOCK_LOCKED) != 0) return;
  void* address = nullptr;
  // A size-0 block is marked locked with a null address, without touching the heap.
  if (entry.size > 0) {
    address = GlobalLock(entry.block);
    if (address == nullptr) {
      error_ = kCoreErrNotLocked;
      return;
    }
  }
  entry.flags |= CIN_BLOCK_LOCKED;
  entry.address = address;
}

void BlockTable::UnlockEntry(Entry& entry) {
  if ((entry.flags & CIN_BLOCK_LOCKED) == 0) {
    error_ = kCoreErrNotLocked;
    return;
  }
  // Someone else's lock on the block keeps it where it is: so does the entry.
  if (entry.size > 0 && GlobalUnlock(entry.block)) return;
  entry.flags &= static_cast<std::uint16_t>(~CIN_BLOCK_LOCKED);
  entry.address = nullptr;
}

void* BlockTable::Pointer(BlockHandle handle) {
  Entry* entry = Find(handle);
  if (entry == nullptr) return nullptr;
  if ((entry->flags & CIN_BLOCK_LOCKED) == 0) {
    error_ = kCoreErrNotLocked;
    return nullptr;
  }
  return entry->address;
}

void BlockTable::Lock(BlockHandle handle) {
  if (Entry* entry = Find(handle)) LockEntry(*entry);
}

void BlockTable::Unlock(BlockHandle handle) {
  if (Entry* entry = Find(handle)) UnlockEntry(*entry);
}

std::uint32_t BlockTable::Size(BlockHandle handle) {
  const Entry* entry = Find(handle);
  return entry != nullptr ? entry->size : 0;
}

void BlockTable::SetSize(BlockHandle handle, std::uint32_t size) {
  Entry* entry = Find(handle);
  if (entry == nullptr) return;
  if ((entry->flags & CIN_BLOCK_LOCKED) != 0) {
    error_ = kCoreErrNoMemory;
    return;
  }
  // A failed resize, to any size, leaves the old block in the entry: the
  // handle must never name a block that is gone.
  HGLOBAL resized = GlobalReAlloc(entry->block, size, GMEM_MOVEABLE);
  if (resized == nullptr) {
    error_ = kCoreErrNoMemory;
    return;
  }
  entry->block = resized;
  entry->size = size;
}

void BlockTable::Dispose(BlockHandle handle) {
  if (Find(handle) == nullptr) return;
  // Find runs first so that a bad handle only sets the error; Remove hands back the entry to be
  // freed.
  FreeEntry(*entries_.Remove(handle));
  --live_;
}

std::uint8_t BlockTable::Flags(BlockHandle handle) {
  const Entry* entry = Find(handle);
  return entry != nullptr ? static_cast<std::uint8_t>(entry->flags) : 0;
}

void BlockTable::SetFlags(BlockHandle handle, std::uint8_t flags) {
  Entry* entry = Find(handle);
  if (entry == nullptr) return;
  const bool wantLocked = (flags & CIN_BLOCK_LOCKED) != 0;
  if (wantLocked != ((entry->flags & CIN_BLOCK_LOCKED) != 0)) {
    if (wantLocked) {
      LockEntry(*entry);
    } else {
      UnlockEntry(*entry);
    }
  }
  // The stored lock bit is the entry's actual state after LockEntry or UnlockEntry, which may have
  // failed or found another lock; the other bits come from flags.
  entry->flags = static_cast<std::uint16_t>((flags & ~CIN_BLOCK_LOCKED) | (entry->flags & CIN_BLOCK_LOCKED));
}

}  // namespace cincore
