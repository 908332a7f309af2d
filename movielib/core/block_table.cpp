#include "block_table.h"

#include <new>

namespace cincore {

BlockTable::~BlockTable() {
  for (Entry& entry : entries_) {
    if (entry.block == nullptr) continue;
    if ((entry.flags & CIN_BLOCK_LOCKED) != 0 && entry.size > 0) GlobalUnlock(entry.block);
    GlobalFree(entry.block);
  }
}

BlockHandle BlockTable::HandleOf(std::size_t index, const Entry& entry) {
  return (static_cast<BlockHandle>(entry.generation) << 16) | static_cast<BlockHandle>(index + kFirstHandle);
}

BlockTable::Entry* BlockTable::Find(BlockHandle handle) {
  const std::uint32_t low = handle & 0xFFFF;
  if (low >= kFirstHandle && low - kFirstHandle < entries_.size()) {
    Entry& entry = entries_[low - kFirstHandle];
    if (entry.block != nullptr && entry.generation == handle >> 16) return &entry;
  }
  error_ = kCoreErrBadBlock;
  return nullptr;
}

BlockHandle BlockTable::New(std::uint32_t size) {
  std::size_t index = 0;
  while (index < entries_.size() && entries_[index].block != nullptr) ++index;
  if (index == entries_.size()) {
    if (entries_.size() + kGrowth > kMaxEntries) {
      error_ = CIN_BLOCK_TABLE_FULL;
      return 0;
    }
    try {
      entries_.resize(entries_.size() + kGrowth);
    } catch (const std::bad_alloc&) {
      error_ = CIN_BLOCK_TABLE_FULL;
      return 0;
    }
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) {
    error_ = kCoreErrNoMemory;
    return 0;
  }
  Entry& entry = entries_[index];
  entry.block = block;
  entry.flags = 0;
  entry.size = size;
  entry.address = nullptr;
  return HandleOf(index, entry);
}

void BlockTable::LockEntry(Entry& entry) {
  if ((entry.flags & CIN_BLOCK_LOCKED) != 0) return;
  void* address = nullptr;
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
  Entry* entry = Find(handle);
  if (entry == nullptr) return;
  if ((entry->flags & CIN_BLOCK_LOCKED) != 0 && entry->size > 0) GlobalUnlock(entry->block);
  GlobalFree(entry->block);
  const std::uint16_t next = static_cast<std::uint16_t>(entry->generation + 1);
  *entry = Entry{};
  entry->generation = next;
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
  entry->flags = static_cast<std::uint16_t>((flags & ~CIN_BLOCK_LOCKED) | (entry->flags & CIN_BLOCK_LOCKED));
}

}  // namespace cincore
