/*
 * Builds, frees and wipes instance records on the handle table, holding the table's lock
 * exclusively for each change so that shared-lock lookups never see a slot half-changed. Each
 * record is filled in before the lock is taken.
 */
#include "instance_table.h"

#include <mutex>
#include <new>

namespace cinreg {

ComponentInstance InstanceTable::Take(int component, ComponentEntryProc entry, std::uint8_t tag,
                                      std::uint32_t ownerThread) {
  std::unique_ptr<InstanceRecord> record(new (std::nothrow) InstanceRecord);
  if (record == nullptr) return 0;
  record->entry = entry;
  record->component = component;
  record->ownerThread = ownerThread;
  record->tag = tag;
  std::lock_guard changing(lock_);
  try {
    return static_cast<ComponentInstance>(table_.Add(std::move(record)));
  } catch (const std::bad_alloc&) {
    return 0;  // the table could not grow; it is as it was
  }
}

void InstanceTable::Release(ComponentInstance instance) {
  std::lock_guard changing(lock_);
  table_.Remove(instance);
}

void InstanceTable::Clear() {
  std::lock_guard changing(lock_);
  for (std::uint32_t index = 0; index < table_.slotCount(); ++index) {
    // A zero key marks a free slot, so only occupied slots are removed.
    if (const std::uint64_t key = table_.KeyAt(index)) table_.Remove(key);
  }
}

}  // namespace cinreg
