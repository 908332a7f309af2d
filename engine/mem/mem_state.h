// The memory manager's state and the layout of a handle table entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mem/mem.h"

namespace vorlak::mem {

// A field of an entry's 16-bit flag word.
template <unsigned Shift, unsigned Width>
struct FlagField {
  static constexpr std::uint16_t kMask = static_cast<std::uint16_t>(((1u << Width) - 1) << Shift);
  static constexpr unsigned kMax = (1u << Width) - 1;
  static unsigned Get(std::uint16_t flags) { return (flags & kMask) >> Shift; }
  static void Set(std::uint16_t& flags, unsigned value) {
    flags = static_cast<std::uint16_t>((flags & ~kMask) | ((value << Shift) & kMask));
  }
};

using LockCountField = FlagField<0, 7>;
using UseCounterField = FlagField<7, 4>;
using PurgeClassField = FlagField<11, 2>;
using AllocatedField = FlagField<13, 1>;
using LentOutField = FlagField<14, 1>;
using PurgeableField = FlagField<15, 1>;

struct HandleEntry {
  std::uint16_t flags;
  std::uint16_t nextFree;  // free entries: the next free entry's number, 0 at the end
  std::uint16_t resizing;  // non-zero while a resize of the block runs purges and hooks
  HGLOBAL block;           // null for an empty handle and a free entry
  // The block's address, kept beside it (AttachBlock) so that reaching a
  // handle's data takes no Windows lock: a block moves only when the manager
  // resizes it, or while it is lent out, and its address is taken again then.
  std::byte* start;

  unsigned LockCount() const { return LockCountField::Get(flags); }
  unsigned UseCounter() const { return UseCounterField::Get(flags); }
  unsigned PurgeClass() const { return PurgeClassField::Get(flags); }
  bool Allocated() const { return AllocatedField::Get(flags) != 0; }
  bool LentOut() const { return LentOutField::Get(flags) != 0; }
  bool Purgeable() const { return PurgeableField::Get(flags) != 0; }
  // The block must stay where and as it is.
  bool Pinned() const { return LockCount() != 0 || resizing != 0 || LentOut(); }

  void RaiseUseCounter() {
    if (UseCounter() < UseCounterField::kMax) UseCounterField::Set(flags, UseCounter() + 1);
  }
};

inline constexpr std::uint32_t kMaxHandles = 0xFFFF;
inline constexpr std::uint32_t kTableGrowth = 256;
inline constexpr std::uint16_t kPurgeClassCount = 3;

struct MemState {
  MemErr lastError = 0;
  bool initialised = false;
  std::uint16_t purging = 1;
  std::uint16_t purgeClassesGiven = 0;
  MemPurgeHook purgeHook = nullptr;
  MemFailureHook failureHook = nullptr;
  // The table: a fixed global block of entries (its handle is its address).
  HGLOBAL table = nullptr;
  // Freed entries join the end of the free list, so a freed number comes
  // back as late as possible and a stale one keeps failing its check.
  std::uint16_t freeHead = 0;
  std::uint16_t freeTail = 0;
  std::uint16_t entryCount = 0;
  // Counts hooks that raised, so a call can tell whether one did meanwhile.
  std::uint32_t hooksRaised = 0;
};

MemState& State();

inline MemErr SetError(MemErr code) {
  State().lastError = code;
  return code;
}

// Sets the last error and returns the call's failure value.
template <class T>
T FailWith(MemErr code, T value) {
  SetError(code);
  return value;
}

}  // namespace vorlak::mem
