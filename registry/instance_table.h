// The open instances. Calls on an instance are the hot path (every movie
// frame goes through them) and may come from any thread, so they read a
// slot without the registry's lock: slots live in chunks that are never
// moved or freed while the process runs, and the fields a call reads are
// atomic. Everything else happens under the registry's lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "cinreg/component_abi.h"
#include "ids.h"

namespace cinreg {

struct InstanceSlot {
  // tag x 256 + sequence while open, 0 while free.
  std::atomic<std::uint16_t> live{0};
  std::atomic<ComponentEntryProc> entry{nullptr};
  std::atomic<std::uintptr_t> storage{0};
  // Under the registry's lock only.
  int component = -1;
  std::uint32_t ownerThread = 0;
  std::int16_t error = 0;
  std::uint8_t tag = 0;
  std::uint8_t sequence = 0;  // 0 before the slot's first use
};

class InstanceTable {
 public:
  static constexpr std::size_t kChunk = 32;  // the table grows by this many slots

  ~InstanceTable();

  // What an instance call needs: the entry and the target, or false when the
  // instance does not resolve. Safe without the lock.
  bool Lookup(ComponentInstance instance, ComponentEntryProc* entry, std::uintptr_t* storage) const {
    if (!IndexInRange(instance, capacity_.load(std::memory_order_acquire))) return false;
    const InstanceSlot& slot = Slot(IndexOf(instance));
    // A free slot holds 0, which no instance carries (its sequence has bit 7 set).
    const std::uint16_t live = slot.live.load(std::memory_order_acquire);
    if (live == 0 || live != CheckOf(instance)) return false;
    *entry = slot.entry.load(std::memory_order_relaxed);
    *storage = slot.storage.load(std::memory_order_relaxed);
    return true;
  }

  // Under the lock: the slot an instance names, or null.
  InstanceSlot* Resolve(ComponentInstance instance);

  // Takes the first free slot (growing when every slot is open) for the
  // component; 0 when the table cannot grow.
  ComponentInstance Take(int component, ComponentEntryProc entry, std::uint8_t tag, std::uint32_t ownerThread);
  void Release(ComponentInstance instance);

  std::size_t capacity() const { return capacity_.load(std::memory_order_relaxed); }
  std::size_t openCount() const { return open_; }
  InstanceSlot& Slot(std::size_t index) const {
    return chunks_[index / kChunk].load(std::memory_order_acquire)[index % kChunk];
  }
  ComponentInstance InstanceOf(std::size_t index) const;

  // Every slot free and the capacity 0; the chunks stay for the next use and
  // the slots keep their sequences, so numbers from before stay stale.
  void Clear();

 private:
  bool Grow();

  std::array<std::atomic<InstanceSlot*>, kLargestTable / kChunk> chunks_{};
  std::atomic<std::size_t> capacity_{0};
  std::size_t allocated_ = 0;  // chunks made so far
  std::size_t open_ = 0;
};

}  // namespace cinreg
