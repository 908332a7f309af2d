#include "instance_table.h"

#include <new>

namespace cinreg {

InstanceTable::~InstanceTable() {
  for (std::size_t i = 0; i < allocated_; ++i) delete[] chunks_[i].load();
}

bool InstanceTable::Grow() {
  const std::size_t chunk = capacity() / kChunk;
  if (chunk >= chunks_.size()) return false;
  if (chunk == allocated_) {
    auto* slots = new (std::nothrow) InstanceSlot[kChunk];
    if (slots == nullptr) return false;
    chunks_[chunk].store(slots, std::memory_order_release);
    ++allocated_;
  }
  capacity_.store(capacity() + kChunk, std::memory_order_release);
  return true;
}

InstanceSlot* InstanceTable::Resolve(ComponentInstance instance) {
  if (!IndexInRange(instance, capacity())) return nullptr;
  InstanceSlot& slot = Slot(IndexOf(instance));
  const std::uint16_t live = slot.live.load(std::memory_order_relaxed);
  return slot.component >= 0 && live != 0 && live == CheckOf(instance) ? &slot : nullptr;
}

ComponentInstance InstanceTable::InstanceOf(std::size_t index) const {
  const InstanceSlot& slot = Slot(index);
  return MakeNumber(index, static_cast<std::uint16_t>(slot.tag * 256 + slot.sequence));
}

ComponentInstance InstanceTable::Take(int component, ComponentEntryProc entry, std::uint8_t tag,
                                      std::uint32_t ownerThread) {
  if (open_ >= capacity() && !Grow()) return 0;
  std::size_t index = 0;
  while (index < capacity() && Slot(index).component >= 0) ++index;
  if (index == capacity()) return 0;
  InstanceSlot& slot = Slot(index);
  slot.component = component;
  slot.ownerThread = ownerThread;
  slot.error = 0;
  slot.tag = tag;
  if (slot.sequence == 0) slot.sequence = 0x81;
  slot.storage.store(0, std::memory_order_relaxed);
  slot.entry.store(entry, std::memory_order_relaxed);
  slot.live.store(static_cast<std::uint16_t>(tag * 256 + slot.sequence), std::memory_order_release);
  ++open_;
  return InstanceOf(index);
}

void InstanceTable::Release(ComponentInstance instance) {
  InstanceSlot* slot = Resolve(instance);
  if (slot == nullptr) return;
  slot->live.store(0, std::memory_order_release);
  slot->component = -1;
  slot->sequence = NextInstanceSequence(slot->sequence);
  --open_;
}

void InstanceTable::Clear() {
  for (std::size_t i = 0; i < capacity(); ++i) {
    InstanceSlot& slot = Slot(i);
    if (slot.component < 0) continue;
    slot.live.store(0, std::memory_order_release);
    slot.component = -1;
    slot.sequence = NextInstanceSequence(slot.sequence);
  }
  open_ = 0;
  capacity_.store(0, std::memory_order_release);
}

}  // namespace cinreg
