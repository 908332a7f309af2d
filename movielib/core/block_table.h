// A client thread's block handles: movable global blocks behind small
// numbers, locked around use. Every call clears the table's error first and
// leaves its own there; a handle that names no live entry sets -111 and
// changes nothing.
//
// A handle is the entry index + 256 in its low 16 bits and the entry's
// generation in its high 16 bits. The generation moves on when the entry is
// disposed, so a stale handle fails even after its entry is taken again;
// the first handle an entry gives is still its index + 256.
#pragma once

#include <cstdint>
#include <memory>

#include "cincore/core_calls.h"
#include "platform/handle_table.h"
#include "win/kernel.h"

namespace cincore {

class BlockTable {
 public:
  static constexpr std::uint32_t kFirstHandle = 256;
  static constexpr std::size_t kGrowth = 16;
  // Index + 256 must fit the handle's low 16 bits.
  static constexpr std::size_t kMaxEntries = 0x10000 - kFirstHandle;

  BlockTable() = default;
  ~BlockTable();  // every block unlocked and freed
  BlockTable(const BlockTable&) = delete;
  BlockTable& operator=(const BlockTable&) = delete;

  std::int32_t error() const { return error_; }
  void ClearError() { error_ = 0; }
  // The entries the table has room for (it grows kGrowth at a time).
  std::size_t count() const { return capacity_; }

  // A new block of the size (not zero-filled): its handle, or 0 with -108
  // when the block cannot be had, or 25 when the table cannot grow.
  BlockHandle New(std::uint32_t size);
  // The locked address (null for a block of size 0); null with -623 when
  // the block is not locked.
  void* Pointer(BlockHandle handle);
  void Lock(BlockHandle handle);
  void Unlock(BlockHandle handle);
  std::uint32_t Size(BlockHandle handle);
  // -108 for a locked block or when the block cannot be resized; the entry
  // then keeps its block.
  void SetSize(BlockHandle handle, std::uint32_t size);
  void Dispose(BlockHandle handle);
  // Whether the handle names a live block; the error is left as it is.
  bool Holds(BlockHandle handle) const { return entries_.Find(handle) != nullptr; }
  std::uint8_t Flags(BlockHandle handle);
  // Locks or unlocks first when the locked bit changes; the stored locked
  // bit always tells whether the block is locked.
  void SetFlags(BlockHandle handle, std::uint8_t flags);

 private:
  struct Entry {
    HGLOBAL block = nullptr;
    std::uint16_t flags = 0;
    std::uint32_t size = 0;
    void* address = nullptr;  // while locked
  };

  // The handles' layout, for the layer's handle table: the lowest free
  // entry is taken first, and an entry's first handle has generation 0.
  using Keys = platform::Packed32Keys<kFirstHandle, 0, kMaxEntries, 0, true>;

  Entry* Find(BlockHandle handle);  // null with -111
  static void FreeEntry(Entry& entry);
  void LockEntry(Entry& entry);
  void UnlockEntry(Entry& entry);

  platform::HandleTable<Entry, 0, std::unique_ptr<Entry>, Keys> entries_;
  std::size_t capacity_ = 0;
  std::size_t live_ = 0;
  std::int32_t error_ = 0;
};

}  // namespace cincore
