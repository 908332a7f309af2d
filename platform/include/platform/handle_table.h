// Handles that are table keys, never pointers: a slot index + 1 in the low
// 32 bits and the slot's generation above it. Freeing a slot bumps its
// generation, so a stale handle fails its lookup instead of reaching
// whatever later took the slot.
//
// A table with a Mark keeps it in bits 48-63 and a 16-bit generation in bits
// 32-47: user-space addresses never reach bit 48, so no pointer and no
// handle of another kind looks like one of its keys.
//
// Numbers whose bit layout callers already hold (a 32-bit movie number, say)
// come from a table with a key policy of its own (Keys): how an index and a
// generation make a key and back, a slot's first and largest generation, how
// many slots the layout can name, and whether a new record takes the lowest
// free slot instead of the oldest freed one. A layout that also carries bits
// of the record itself (a kind, a tag) gives its Keys a Stamp(key, record)
// that adds them and a Matches(key, record) that a lookup checks.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// The default key layout: slot index + 1 in bits 0-31, the generation above
// it, and a Mark (when not 0) in bits 48-63 over a 16-bit generation.
template <std::uint16_t Mark>
struct MarkedKeys {
  static constexpr std::uint32_t kFirstGeneration = 1;
  static constexpr std::uint32_t kMaxGeneration = Mark != 0 ? 0xFFFFu : 0xFFFFFFFFu;
  static constexpr std::uint32_t kMaxSlots = 0xFFFFFFFEu;
  static constexpr bool kLowestFreeFirst = false;

  static constexpr std::uint64_t Make(std::uint32_t index, std::uint32_t generation) noexcept {
    return (std::uint64_t{Mark} << 48) | (static_cast<std::uint64_t>(generation) << 32) | (index + 1u);
  }
  // False for a value no key of this layout has.
  static constexpr bool Split(std::uint64_t key, std::uint32_t* index, std::uint32_t* generation) noexcept {
    if (Mark != 0 && key >> 48 != Mark) return false;
    const std::uint32_t low = static_cast<std::uint32_t>(key);
    if (low == 0) return false;
    *index = low - 1;
    *generation = Mark != 0 ? static_cast<std::uint32_t>((key >> 32) & 0xFFFF) : static_cast<std::uint32_t>(key >> 32);
    return true;
  }
};

// A 32-bit number of a layout callers already hold: the generation in the
// high 16 bits, (index + IndexBase) << IndexShift in the low 16, the bits
// below IndexShift clear.
template <std::uint32_t IndexBase, unsigned IndexShift, std::uint32_t MaxSlots, std::uint32_t FirstGeneration,
          bool LowestFreeFirst>
struct Packed32Keys {
  static constexpr std::uint32_t kFirstGeneration = FirstGeneration;
  static constexpr std::uint32_t kMaxGeneration = 0xFFFFu;
  static constexpr std::uint32_t kMaxSlots = MaxSlots;
  static constexpr bool kLowestFreeFirst = LowestFreeFirst;
  static_assert((MaxSlots - 1 + IndexBase) << IndexShift <= 0xFFFFu, "the slots must fit the low 16 bits");

  static constexpr std::uint64_t Make(std::uint32_t index, std::uint32_t generation) noexcept {
    return generation << 16 | (index + IndexBase) << IndexShift;
  }
  static constexpr bool Split(std::uint64_t key, std::uint32_t* index, std::uint32_t* generation) noexcept {
    const auto low = static_cast<std::uint32_t>(key & 0xFFFFu);
    if (key > 0xFFFFFFFFu || (low & ((1u << IndexShift) - 1)) != 0 || low >> IndexShift < IndexBase) return false;
    *index = (low >> IndexShift) - IndexBase;
    *generation = static_cast<std::uint32_t>(key >> 16);
    return true;
  }
};

// Keys that put bits of the record into its key.
template <typename Keys, typename Record>
concept StampedKeys = requires(std::uint64_t key, const Record& record) {
  { Keys::Stamp(key, record) } -> std::same_as<std::uint64_t>;
  { Keys::Matches(key, record) } -> std::same_as<bool>;
};

// Holder is what a slot keeps: by default the table owns its records; a
// table of plain pointers (Holder = Record*) only knows where they live.
template <typename Record, std::uint16_t Mark = 0, typename Holder = std::unique_ptr<Record>,
          typename Keys = MarkedKeys<Mark>>
class HandleTable {
 public:
  // Returns the handle value (never 0) and keeps the record; 0 (keeping
  // nothing) when every slot the key layout can name is taken. Only a table
  // that has to grow allocates; std::bad_alloc then leaves it as it was.
  std::uint64_t Add(Holder record) {
    std::uint32_t index;
    if constexpr (Keys::kLowestFreeFirst) {
      index = 0;
      while (index < slots_.size() && slots_[index].record) ++index;
      if (index == slots_.size()) {
        if (slots_.size() >= Keys::kMaxSlots) return 0;
        slots_.push_back(Slot{});
      }
    } else if (freeHead_ != kNoSlot) {
      // Oldest freed slot first, so one slot is not cycled through its
      // generations while others sit idle.
      index = freeHead_;
      freeHead_ = slots_[index].nextFree;
      if (freeHead_ == kNoSlot) freeTail_ = kNoSlot;
    } else {
      if (slots_.size() >= Keys::kMaxSlots) return 0;
      slots_.push_back(Slot{});
      index = static_cast<std::uint32_t>(slots_.size() - 1);
    }
    Slot& slot = slots_[index];
    slot.record = std::move(record);
    slot.nextFree = kNoSlot;
    return KeyOf(index, slot);
  }

  Record* Find(std::uint64_t key) const noexcept {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    if (!Keys::Split(key, &index, &generation) || index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    if (slot.generation != generation) return nullptr;
    Record* record = Get(slot.record);
    if constexpr (StampedKeys<Keys, Record>) {
      if (record == nullptr || !Keys::Matches(key, *record)) return nullptr;
    }
    return record;
  }

  // Removes the record and hands it back (null for a stale key). Never
  // allocates: the free slots are chained through the slots themselves.
  Holder Remove(std::uint64_t key) noexcept {
    if (Find(key) == nullptr) return Holder{};
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    Keys::Split(key, &index, &generation);
    Slot& slot = slots_[index];
    Holder record = std::exchange(slot.record, Holder{});
    if (slot.generation == Keys::kMaxGeneration) slot.generation = Keys::kFirstGeneration;
    else ++slot.generation;
    if constexpr (!Keys::kLowestFreeFirst) {
      if (freeTail_ != kNoSlot) slots_[freeTail_].nextFree = index;
      else freeHead_ = index;
      freeTail_ = index;
    }
    return record;
  }

  // Calls visit(key, record) for every live record, in slot order.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (std::uint32_t index = 0; index < slots_.size(); ++index) {
      const Slot& slot = slots_[index];
      if (slot.record) visit(KeyOf(index, slot), *slot.record);
    }
  }

  // The slots the table has made so far, and the key of the record in one
  // (0 for a free slot): for a walk in slot order that may change the table
  // on its way (ForEach may not).
  std::uint32_t slotCount() const noexcept { return static_cast<std::uint32_t>(slots_.size()); }
  std::uint64_t KeyAt(std::uint32_t index) const noexcept {
    return index < slots_.size() && slots_[index].record ? KeyOf(index, slots_[index]) : 0;
  }

 private:
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

  struct Slot {
    Holder record{};
    std::uint32_t generation = Keys::kFirstGeneration;
    std::uint32_t nextFree = kNoSlot;  // the next free slot, oldest first
  };

  static std::uint64_t KeyOf(std::uint32_t index, const Slot& slot) noexcept {
    const std::uint64_t key = Keys::Make(index, slot.generation);
    if constexpr (StampedKeys<Keys, Record>) return Keys::Stamp(key, *Get(slot.record));
    return key;
  }

  static Record* Get(const std::unique_ptr<Record>& held) noexcept { return held.get(); }
  static Record* Get(Record* held) noexcept { return held; }

  std::vector<Slot> slots_;
  std::uint32_t freeHead_ = kNoSlot;
  std::uint32_t freeTail_ = kNoSlot;
};

}  // namespace platform
