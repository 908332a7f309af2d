// The purge pass, memPurge and the purge switch and hooks.
//
// Each sweep walks the table from entry 1, lowers every candidate's use
// counter by the threshold and purges those that reach 0; the next
// threshold is the smallest counter left. Blocks with the fewest uses go
// first, and a pass ages the counters of the survivors.
#include "mem/purge.h"

#include <algorithm>
#include <utility>

#include "mem/handle_blocks.h"
#include "mem/handle_table.h"
#include "os/os_core.h"

namespace vorlak::mem {

namespace {

constexpr unsigned kNoThreshold = UseCounterField::kMax + 1;

// No hook, or a hook that raises, lets the block go.
bool PurgeHookAllows(MemHandle handle, std::uintptr_t argument) {
  MemState& state = State();
  if (state.purgeHook == nullptr) return true;
  try {
    return state.purgeHook(handle, argument) != 0;
  } catch (...) {
    ++state.hooksRaised;
    return true;
  }
}

std::uint32_t Clamp32(std::uint64_t value) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu)); }

std::uint64_t PurgeableBytes() {
  std::uint64_t total = 0;
  for (std::uint32_t number = 1; number <= State().entryCount; ++number) {
    const HandleEntry* entry = FindEntry(static_cast<MemHandle>(number));
    if (entry != nullptr && IsPurgeCandidate(*entry)) total += HandleDataSize(*entry);
  }
  return total;
}

}  // namespace

bool IsPurgeCandidate(const HandleEntry& entry) {
  return entry.Allocated() && entry.block != nullptr && entry.Purgeable() && !entry.Pinned();
}

std::uint64_t PurgeBytes(std::uint64_t wanted, std::uintptr_t argument) {
  MemState& state = State();
  std::uint64_t freed = 0;
  unsigned threshold = 0;
  while (threshold < kNoThreshold) {
    unsigned next = kNoThreshold;
    for (std::uint32_t number = 1; number <= state.entryCount && freed < wanted; ++number) {
      if (state.purging == 0) return freed;
      const auto handle = static_cast<MemHandle>(number);
      HandleEntry* entry = FindEntry(handle);
      if (entry == nullptr || !IsPurgeCandidate(*entry) || entry->UseCounter() < threshold) continue;
      const unsigned counter = entry->UseCounter() - threshold;
      UseCounterField::Set(entry->flags, counter);
      if (counter != 0) {
        next = std::min(next, counter);
        continue;
      }
      // A refused handle keeps counter 0, so later sweeps of this pass skip it.
      if (!PurgeHookAllows(handle, argument)) continue;
      entry = FindEntry(handle);  // the hook may have changed the table
      if (entry == nullptr || !IsPurgeCandidate(*entry)) continue;
      freed += HandleDataSize(*entry);
      EmptyHandle(*entry);
    }
    if (freed >= wanted) break;
    threshold = next;
  }
  return freed;
}

}  // namespace vorlak::mem

using namespace vorlak::mem;

std::uint32_t memPurge(std::uint32_t bytes, std::uintptr_t argument) {
  if (bytes == 0) {
    SetError(0);
    return Clamp32(PurgeableBytes());
  }
  const std::uint32_t raisedBefore = State().hooksRaised;
  const std::uint64_t freed = PurgeBytes(bytes, argument);
  SetError(State().hooksRaised != raisedBefore ? kErrCallbackRaised : 0);
  return Clamp32(freed);
}

std::uint16_t memSetPurging(std::uint16_t flag) {
  SetError(0);
  return std::exchange(State().purging, static_cast<std::uint16_t>(flag != 0 ? 1 : 0));
}

MemPurgeHook memSetPurgeHook(MemPurgeHook hook) {
  SetError(0);
  return std::exchange(State().purgeHook, hook);
}

MemFailureHook memSetFailureHook(MemFailureHook hook) {
  SetError(0);
  return std::exchange(State().failureHook, hook);
}
