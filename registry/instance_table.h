// The open instances, on the layer's handle table. Calls on an instance are
// the hot path (every movie frame goes through them) and may come from any
// thread while another thread opens or closes one, so the table has a lock
// of its own: a call's lookup holds it shared just long enough to copy the
// entry and the target out (the component is called with it released);
// opening and closing, which the registry does under its own lock, hold it
// alone. Everything else reads the records under the registry's lock, where
// nothing else changes them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>

#include "cinreg/component_abi.h"
#include "ids.h"
#include "platform/handle_table.h"
#include "platform/lock_order.h"

namespace cinreg {

struct InstanceRecord {
  ComponentEntryProc entry = nullptr;
  // Set under the registry's lock while calls may read it.
  std::atomic<std::uintptr_t> storage{0};
  int component = -1;
  std::uint32_t ownerThread = 0;
  std::int16_t error = 0;
  std::uint8_t tag = 0;
};

// An instance number: the slot's index in the low word, the slot's
// sequence in bits 16-23 (bit 7 always set, so no instance is also a
// component id; 0x81 first, then up to 0xFF and round again) and the
// component's tag in bits 24-31. The lowest free slot is taken first.
struct InstanceKeys {
  static constexpr std::uint32_t kFirstGeneration = 0x81;
  static constexpr std::uint32_t kMaxGeneration = 0xFF;
  static constexpr std::uint32_t kMaxSlots = kLargestTable;
  static constexpr bool kLowestFreeFirst = true;

  static constexpr std::uint64_t Make(std::uint32_t index, std::uint32_t generation) noexcept {
    return index | generation << 16;
  }
  static constexpr bool Split(std::uint64_t key, std::uint32_t* index, std::uint32_t* generation) noexcept {
    if (key > 0xFFFFFFFFu || !IndexInRange(static_cast<std::uint32_t>(key), kLargestTable)) return false;
    *index = IndexOf(static_cast<std::uint32_t>(key));
    *generation = static_cast<std::uint32_t>(key >> 16) & 0xFF;
    return true;
  }
  static constexpr std::uint64_t Stamp(std::uint64_t key, const InstanceRecord& record) noexcept {
    return key | std::uint64_t{record.tag} << 24;
  }
  static constexpr bool Matches(std::uint64_t key, const InstanceRecord& record) noexcept {
    return (key >> 24 & 0xFF) == record.tag;
  }
};

class InstanceTable {
 public:
  // What an instance call needs: the entry and the target, or false when the
  // instance does not resolve. From any thread, with or without the
  // registry's lock.
  bool Lookup(ComponentInstance instance, ComponentEntryProc* entry, std::uintptr_t* storage) const {
    std::shared_lock reading(lock_);
    const InstanceRecord* record = table_.Find(instance);
    if (record == nullptr) return false;
    *entry = record->entry;
    *storage = record->storage.load(std::memory_order_relaxed);
    return true;
  }

  // Under the registry's lock: the record an instance names, or null.
  InstanceRecord* Resolve(ComponentInstance instance) { return table_.Find(instance); }

  // Under the registry's lock: a new instance of the component in the
  // lowest free slot; 0 when no slot or no memory can be had.
  ComponentInstance Take(int component, ComponentEntryProc entry, std::uint8_t tag, std::uint32_t ownerThread);
  void Release(ComponentInstance instance);

  // Under the registry's lock, for a walk in slot order that may open and
  // close instances on its way: the slots made so far and the instance in
  // one (0 for a free slot).
  std::uint32_t slotCount() const { return table_.slotCount(); }
  ComponentInstance InstanceAt(std::uint32_t index) const {
    return static_cast<ComponentInstance>(table_.KeyAt(index));
  }

  // Every slot free; the slots keep their sequences, so numbers from before
  // stay stale.
  void Clear();

 private:
  mutable platform::RankedSharedMutex lock_{platform::LockRank::kRegistryInstances};
  platform::HandleTable<InstanceRecord, 0, std::unique_ptr<InstanceRecord>, InstanceKeys> table_;
};

}  // namespace cinreg
