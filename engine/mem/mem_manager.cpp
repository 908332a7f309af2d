// Start and stop of the memory manager, its last error, memory figures and
// the byte helpers.
#include <algorithm>
#include <cstring>

#include "mem/handle_table.h"

namespace vorlak::mem {

// A function-local static, so the state is built on first use by any call, memGetError before
// memInit included.
MemState& State() {
  static MemState state;
  return state;
}

}  // namespace vorlak::mem

using namespace vorlak::mem;

MemErr memInit(std::uint32_t limit, std::uint32_t handleCount) {
  if (limit > kMemMaxInitLimit) return SetError(kMemErrNoMemory);
  // A second start would otherwise lose the table.
  FreeTable();
  // Clearing all state drops the hooks, the purge classes given out, the free list and the last
  // error before the new table is built.
  State() = MemState{};
  // At least kTableGrowth entries: memInit(800, 0) gives a table of 256.
  if (const MemErr error = GrowTable(std::max(handleCount, kTableGrowth))) return SetError(error);
  State().initialised = true;
  return SetError(0);
}

MemErr memTerm() {
  FreeTable();
  State().initialised = false;
  return SetError(0);
}

MemErr memGetError() { return State().lastError; }

void memGetStatus(MemStatus* status) {
  SetError(0);
  // A null status is accepted: the error is cleared and nothing is written.
  if (status == nullptr) return;
  MEMORYSTATUS system;
  GlobalMemoryStatus(&system);
  *status = MemStatus{system.dwAvailVirtual,  system.dwTotalVirtual,  system.dwAvailPhys,
                      system.dwTotalPhys,     system.dwAvailPageFile, system.dwTotalPageFile};
}

std::uint32_t memGetFreeSpace() {
  MemStatus status;
  memGetStatus(&status);
  return status.availVirtual;
}

void memCopy(void* destination, const void* source, std::uint32_t count) {
  // With count 0 nothing is touched, so null pointers are allowed then; memmove copes with
  // overlapping areas.
  if (count != 0) std::memmove(destination, source, count);
}

void memFill(void* pointer, std::uint8_t value, std::uint32_t count) {
  if (count != 0) std::memset(pointer, value, count);
}
