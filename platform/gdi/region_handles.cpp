#include "gdi/region_handles.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::gdi {
namespace {

// Handle layout: slot index + 1 in bits 0-31, the slot's generation in
// bits 32-47, the region mark in bits 48-63. User-space addresses never
// reach bit 48, so no pointer-valued handle of another kind looks like one.
constexpr std::uint64_t kRegionMark = 0x5247;

class RegionTable {
 public:
  HRGN Insert(Region region) {
    std::lock_guard lock(mutex_);
    std::uint32_t index;
    if (!freeSlots_.empty()) {
      index = freeSlots_.front();
      freeSlots_.pop_front();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back(Slot{});
    }
    Slot& slot = slots_[index];
    slot.region = std::make_unique<Region>(std::move(region));
    return reinterpret_cast<HRGN>(static_cast<std::uintptr_t>(
        (kRegionMark << 48) | (std::uint64_t{slot.generation} << 32) | (std::uint64_t{index} + 1)));
  }

  bool Delete(const void* handle) {
    std::lock_guard lock(mutex_);
    Slot* slot = Find(handle);
    if (slot == nullptr) return false;
    slot->region.reset();
    if (++slot->generation == 0) slot->generation = 1;
    freeSlots_.push_back(static_cast<std::uint32_t>(slot - slots_.data()));
    return true;
  }

  std::optional<Region> Read(const void* handle) {
    std::lock_guard lock(mutex_);
    Slot* slot = Find(handle);
    if (slot == nullptr) return std::nullopt;
    return *slot->region;
  }

  bool Write(const void* handle, const Region& region) {
    std::lock_guard lock(mutex_);
    Slot* slot = Find(handle);
    if (slot == nullptr) return false;
    *slot->region = region;
    return true;
  }

 private:
  struct Slot {
    std::unique_ptr<Region> region;
    std::uint16_t generation = 1;
  };

  // Called with mutex_ held.
  Slot* Find(const void* handle) {
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
    if (key >> 48 != kRegionMark) return nullptr;
    const auto index = static_cast<std::uint32_t>(key);
    if (index == 0 || index > slots_.size()) return nullptr;
    Slot& slot = slots_[index - 1];
    if (!slot.region || slot.generation != static_cast<std::uint16_t>(key >> 32)) return nullptr;
    return &slot;
  }

  std::mutex mutex_;
  std::vector<Slot> slots_;
  std::deque<std::uint32_t> freeSlots_;
};

RegionTable& Table() {
  static RegionTable table;
  return table;
}

}  // namespace

HRGN InsertRegion(Region region) { return Table().Insert(std::move(region)); }

bool IsRegionHandle(const void* handle) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)) >> 48 == kRegionMark;
}

bool DeleteRegionObject(const void* handle) { return Table().Delete(handle); }

std::optional<Region> ReadRegion(HRGN handle) { return Table().Read(handle); }

bool WriteRegion(HRGN handle, const Region& region) { return Table().Write(handle, region); }

}  // namespace platform::gdi
