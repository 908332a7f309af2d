// Per-handle purge settings and the purge classes handed to managers.
#include "mem/handle_table.h"

using namespace vorlak::mem;

std::uint16_t memSetPurgeable(MemHandle handle, std::uint16_t flag) {
  HandleEntry* entry = EntryOrFail(handle);
  // 0xFFFF marks a bad handle, so it cannot be taken for the old setting, which is 0 or 1.
  if (entry == nullptr) return 0xFFFF;
  const auto old = static_cast<std::uint16_t>(entry->Purgeable() ? 1 : 0);
  PurgeableField::Set(entry->flags, flag != 0 ? 1 : 0);
  SetError(0);
  return old;
}

MemErr memSetPurgeClass(MemHandle handle, std::uint16_t purgeClass) {
  HandleEntry* entry = EntryOrFail(handle);
  if (entry == nullptr) return kMemErrBadHandle;
  // The class is masked with PurgeClassField::kMax, so bits beyond the field are dropped, not
  // refused.
  PurgeClassField::Set(entry->flags, purgeClass & PurgeClassField::kMax);
  return SetError(0);
}

std::uint16_t memGetPurgeClass(MemHandle handle) {
  HandleEntry* entry = EntryOrFail(handle);
  // FreeAllHandles in the test support reads this 0xFFFF as not allocated.
  if (entry == nullptr) return 0xFFFF;
  SetError(0);
  return static_cast<std::uint16_t>(entry->PurgeClass());
}

std::uint16_t memAllocPurgeClass() {
  MemState& state = State();
  // Classes run from 1 to kPurgeClassCount. The counter lives in the manager's state, so another
  // memInit starts again at 1.
  if (state.purgeClassesGiven >= kPurgeClassCount) return FailWith(kMemErrNoPurgeClass, std::uint16_t{0});
  SetError(0);
  return ++state.purgeClassesGiven;
}
