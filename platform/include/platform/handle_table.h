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
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// Holder is what a slot keeps: by default the table owns its records; a
// table of plain pointers (Holder = Record*) only knows where they live.
template <typename Record, std::uint16_t Mark = 0, typename Holder = std::unique_ptr<Record>>
class HandleTable {
 public:
  // Returns the handle value (never 0) and keeps the record. Only a table
  // that has to grow allocates; std::bad_alloc then leaves it as it was.
  std::uint64_t Add(Holder record) {
    std::uint32_t index;
    if (freeHead_ != kNoSlot) {
      // Oldest freed slot first, so one slot is not cycled through its
      // generations while others sit idle.
      index = freeHead_;
      freeHead_ = slots_[index].nextFree;
      if (freeHead_ == kNoSlot) freeTail_ = kNoSlot;
    } else {
      slots_.push_back(Slot{});
      index = static_cast<std::uint32_t>(slots_.size() - 1);
    }
    Slot& slot = slots_[index];
    slot.record = std::move(record);
    slot.nextFree = kNoSlot;
    return Key(index, slot.generation);
  }

  Record* Find(std::uint64_t key) const noexcept {
    if (Mark != 0 && key >> 48 != Mark) return nullptr;
    const std::uint32_t low = static_cast<std::uint32_t>(key);
    if (low == 0 || low > slots_.size()) return nullptr;
    const Slot& slot = slots_[low - 1];
    if (slot.generation != GenerationOf(key)) return nullptr;
    return Get(slot.record);
  }

  // Removes the record and hands it back (null for a stale key). Never
  // allocates: the free slots are chained through the slots themselves.
  Holder Remove(std::uint64_t key) noexcept {
    if (Find(key) == nullptr) return Holder{};
    const std::uint32_t index = static_cast<std::uint32_t>(key) - 1;
    Slot& slot = slots_[index];
    Holder record = std::exchange(slot.record, Holder{});
    if (++slot.generation > kMaxGeneration || slot.generation == 0) slot.generation = 1;
    if (freeTail_ != kNoSlot) slots_[freeTail_].nextFree = index;
    else freeHead_ = index;
    freeTail_ = index;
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
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

  struct Slot {
    Holder record{};
    std::uint32_t generation = 1;
    std::uint32_t nextFree = kNoSlot;  // the next free slot, oldest first
  };

  static Record* Get(const std::unique_ptr<Record>& held) noexcept { return held.get(); }
  static Record* Get(Record* held) noexcept { return held; }

  static std::uint32_t GenerationOf(std::uint64_t key) noexcept {
    return Mark != 0 ? static_cast<std::uint32_t>((key >> 32) & 0xFFFF) : static_cast<std::uint32_t>(key >> 32);
  }

  static std::uint64_t Key(std::uint32_t index, std::uint32_t generation) noexcept {
    return (std::uint64_t{Mark} << 48) | (static_cast<std::uint64_t>(generation) << 32) | (index + 1u);
  }

  std::vector<Slot> slots_;
  std::uint32_t freeHead_ = kNoSlot;
  std::uint32_t freeTail_ = kNoSlot;
};

}  // namespace platform
