// Handle table look-up, growth and the free list.
#include "mem/handle_table.h"

#include <algorithm>

#include "mem/allocation_recovery.h"
#include "mem/global_blocks.h"

namespace vorlak::mem {

namespace {

// A fixed block: its handle is its address.
HandleEntry* Entries() { return static_cast<HandleEntry*>(State().table); }

}  // namespace

HandleEntry* FindEntry(MemHandle handle) {
  const MemState& state = State();
  if (handle == 0 || handle > state.entryCount) return nullptr;
  HandleEntry* entry = &Entries()[handle - 1];
  return entry->Allocated() ? entry : nullptr;
}

HandleEntry* EntryOrFail(MemHandle handle) {
  HandleEntry* entry = FindEntry(handle);
  if (entry == nullptr) SetError(kMemErrBadHandle);
  return entry;
}

MemErr GrowTable(std::uint32_t count) {
  MemState& state = State();
  if (state.entryCount >= kMaxHandles) return kMemErrTableFull;
  const std::size_t growthBytes = std::size_t{std::min(count, kMaxHandles - state.entryCount)} * sizeof(HandleEntry);
  // A failure hook may grow the table meanwhile, so the target is taken
  // from the table as it is at each attempt.
  std::uint32_t target = 0;
  const Allocation grown = AllocateTable(growthBytes, [&state, count, &target]() -> HGLOBAL {
    target = std::min(state.entryCount + count, kMaxHandles);
    const std::size_t bytes = std::size_t{target} * sizeof(HandleEntry);
    return state.table == nullptr ? AllocGlobalBlock(GMEM_FIXED, bytes) : ResizeGlobalBlock(state.table, bytes);
  });
  if (grown.block == nullptr) return grown.error;

  state.table = grown.block;
  HandleEntry* entries = Entries();
  const std::uint32_t first = state.entryCount + 1;
  // Chained so that the lowest new number is taken first, ahead of the list.
  for (std::uint32_t number = first; number <= target; ++number) {
    const auto next = static_cast<std::uint16_t>(number == target ? state.freeHead : number + 1);
    entries[number - 1] = HandleEntry{0, next, 0, nullptr, nullptr};
  }
  if (target >= first) {
    if (state.freeHead == 0) state.freeTail = static_cast<std::uint16_t>(target);
    state.freeHead = static_cast<std::uint16_t>(first);
  }
  state.entryCount = static_cast<std::uint16_t>(target);
  return 0;
}

MemErr TakeFreeEntry(MemHandle& handle) {
  MemState& state = State();
  while (state.freeHead == 0) {
    MemErr error = GrowTable(kTableGrowth);
    // A full table has room again only when the client frees handles.
    if (error == kMemErrTableFull) error = AskFailureHook(0, kMemErrTableFull);
    if (error != 0) return error;
  }
  handle = state.freeHead;
  HandleEntry& entry = Entries()[handle - 1];
  state.freeHead = entry.nextFree;
  if (state.freeHead == 0) state.freeTail = 0;
  entry = HandleEntry{AllocatedField::kMask, 0, 0, nullptr, nullptr};
  return 0;
}

void ReleaseEntry(MemHandle handle) {
  MemState& state = State();
  Entries()[handle - 1] = HandleEntry{0, 0, 0, nullptr, nullptr};
  if (state.freeTail != 0)
    Entries()[state.freeTail - 1].nextFree = handle;
  else
    state.freeHead = handle;
  state.freeTail = handle;
}

void FreeTable() {
  MemState& state = State();
  if (state.table != nullptr) GlobalFree(state.table);
  state.table = nullptr;
  state.entryCount = 0;
  state.freeHead = 0;
  state.freeTail = 0;
}

}  // namespace vorlak::mem
