// Handles that are table keys, never pointers: a slot index + 1 in the low
// 32 bits and the slot's generation above it. Freeing a slot bumps its
// generation, so a stale handle fails its lookup instead of reaching
// whatever later took the slot.
//
// A table with a Mark keeps it in bits 48-63 and a 16-bit generation in bits
// 32-47: user-space addresses never reach bit 48, so no pointer and no
// handle of another kind looks like one of its keys.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace platform {

template <typename Record, std::uint16_t Mark = 0>
class HandleTable {
 public:
  // Returns the handle value (never 0) and keeps the record.
  std::uint64_t Add(std::unique_ptr<Record> record) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
      // Oldest freed slot first, so one slot is not cycled through its
      // generations while others sit idle.
      index = freeSlots_.front();
      freeSlots_.pop_front();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back(Slot{});
    }
    Slot& slot = slots_[index];
    slot.record = std::move(record);
    return Key(index, slot.generation);
  }

  Record* Find(std::uint64_t key) const {
    if (Mark != 0 && key >> 48 != Mark) return nullptr;
    const std::uint32_t low = static_cast<std::uint32_t>(key);
    if (low == 0 || low > slots_.size()) return nullptr;
    const Slot& slot = slots_[low - 1];
    if (slot.generation != GenerationOf(key)) return nullptr;
    return slot.record.get();
  }

  // Removes the record and hands it back (null for a stale key).
  std::unique_ptr<Record> Remove(std::uint64_t key) {
    if (Find(key) == nullptr) return nullptr;
    const std::uint32_t index = static_cast<std::uint32_t>(key) - 1;
    Slot& slot = slots_[index];
    std::unique_ptr<Record> record = std::move(slot.record);
    if (++slot.generation > kMaxGeneration || slot.generation == 0) slot.generation = 1;
    freeSlots_.push_back(index);
    return record;
  }

  // Calls visit(key, record) for every live record, in slot order.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (std::uint32_t index = 0; index < slots_.size(); ++index) {
      const Slot& slot = slots_[index];
      if (slot.record) visit(Key(index, slot.generation), *slot.record);
    }
  }

 private:
  static constexpr std::uint32_t kMaxGeneration = Mark != 0 ? 0xFFFFu : 0xFFFFFFFFu;

  struct Slot {
    std::unique_ptr<Record> record;
    std::uint32_t generation = 1;
  };

  static std::uint32_t GenerationOf(std::uint64_t key) {
    return Mark != 0 ? static_cast<std::uint32_t>((key >> 32) & 0xFFFF) : static_cast<std::uint32_t>(key >> 32);
  }

  static std::uint64_t Key(std::uint32_t index, std::uint32_t generation) {
    return (std::uint64_t{Mark} << 48) | (static_cast<std::uint64_t>(generation) << 32) | (index + 1u);
  }

  std::vector<Slot> slots_;
  std::deque<std::uint32_t> freeSlots_;
};

}  // namespace platform
