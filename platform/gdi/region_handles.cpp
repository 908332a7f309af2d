/*
 * Keeps every region in one table created on first use and guarded by its own ranked mutex, and
 * hands out HRGN values that are the table's keys converted to pointers, not addresses of regions.
 * Insert moves a Region into heap storage inside the table; Read returns a copy and Write copies a
 * new area in, each under the lock, so no caller keeps a reference into the table once the lock is
 * released. IsRegionHandle looks only at the handle's bits and never touches the table.
 */
#include "gdi/region_handles.h"

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/handle_table.h"
#include "platform/lock_order.h"
#include "common/trace.h"

namespace platform::gdi {
namespace {

// Region handles carry the mark "RG" in their top bits; the table has a
// lock of its own, apart from the drawing lock.
constexpr std::uint16_t kRegionMark = 0x5247;

class RegionTable {
 public:
  HRGN Insert(Region region) {
    std::lock_guard lock(mutex_);
    return reinterpret_cast<HRGN>(static_cast<std::uintptr_t>(table_.Add(std::make_unique<Region>(std::move(region)))));
  }

  bool Delete(const void* handle) {
    std::lock_guard lock(mutex_);
    // A non-null result from Remove means the key named a live entry, so a second delete of the
    // same handle returns false.
    return table_.Remove(KeyOf(handle)) != nullptr;
  }

  std::optional<Region> Read(const void* handle) {
    std::lock_guard lock(mutex_);
    const Region* region = table_.Find(KeyOf(handle));
    if (region == nullptr) return std::nullopt;
    return *region;
  }

  bool Write(const void* handle, const Region& region) {
    std::lock_guard lock(mutex_);
    Region* stored = table_.Find(KeyOf(handle));
    if (stored == nullptr) return false;
    *stored = region;
    return true;
  }

 private:
  // The handle's bit pattern is used as the key as it stands.
  static std::uint64_t KeyOf(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

  RankedMutex mutex_{LockRank::kRegions};
  HandleTable<Region, kRegionMark> table_;
};

RegionTable& Table() {
  static RegionTable table;
  return table;
}

}  // namespace

HRGN InsertRegion(Region region) {
  HRGN handle = Table().Insert(std::move(region));
  VELMOR_TRACE_AT(trace::kGdi, "made region %p", static_cast<void*>(handle));
  return handle;
}

bool IsRegionHandle(const void* handle) {
  // Compares the top 16 bits of the 64-bit value with the mark, so a stale region handle passes
  // while the address of a stack variable, as in the tests, does not.
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)) >> 48 == kRegionMark;
}

bool DeleteRegionObject(const void* handle) { return Table().Delete(handle); }

std::optional<Region> ReadRegion(HRGN handle) { return Table().Read(handle); }

bool WriteRegion(HRGN handle, const Region& region) { return Table().Write(handle, region); }

}  // namespace platform::gdi
