// Records of one kind that callers name by pointer-shaped handles. The value
// handed out is the record's key in a generation-checked table, never its
// address: a disposed handle stays refused even after a new record took its
// slot or its memory, and a null, foreign or made-up value is refused
// without being read. The manager keeps owning its records; the registry
// only knows where each one lives while callers may name it.
//
// Mark (two letters) sits in the top bits of every key, so a handle of one
// kind never passes as a handle of another. Lookups hold a mutex, so a
// check may be made on any thread; keeping the record alive after the
// check is the manager's business, as before. The mutex is a leaf: held
// only inside these calls, which call nothing else, so a caller may hold
// any lock of its own around them (the timer's lock is).
//
// Nothing here throws: the calls are made from C-shaped calls that report
// failures as codes. Only a table that grows allocates, and a failure then
// is a null handle; dropping a handle never allocates, so records may drop
// theirs in destructors.
#pragma once

#include <cstdint>
#include <mutex>
#include <new>

#include "platform/handle_table.h"
#include "platform/lock_order.h"

namespace vorlak {

template <typename Registry>
class HandleRegistration;

template <typename Handle, typename Record, std::uint16_t Mark>
class HandleRegistry {
 public:
  using HandleType = Handle;
  using RecordType = Record;
  // What a record keeps to be named by a handle of this kind.
  using Registration = HandleRegistration<HandleRegistry>;

  // A new handle for the record; null without memory for it.
  Handle* Add(Record& record) noexcept {
    std::lock_guard lock(mutex_);
    try {
      return HandleOf(table_.Add(&record));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  // The record behind a handle, or null for anything but a live handle.
  Record* Find(const Handle* handle) const noexcept {
    std::lock_guard lock(mutex_);
    return table_.Find(KeyOf(handle));
  }

  // The handle is refused from now on; an unknown one is ignored.
  void Remove(const Handle* handle) noexcept {
    std::lock_guard lock(mutex_);
    table_.Remove(KeyOf(handle));
  }

 private:
  static std::uint64_t KeyOf(const Handle* handle) { return reinterpret_cast<std::uintptr_t>(handle); }
  static Handle* HandleOf(std::uint64_t key) { return reinterpret_cast<Handle*>(static_cast<std::uintptr_t>(key)); }

  mutable platform::RankedMutex mutex_{platform::LockRank::kEngineHandles};
  // Slots keep the records' addresses: the manager owns the records.
  platform::HandleTable<Record, Mark, Record*> table_;
};

// A record's place in a registry: its handle while registered. Dropping the
// registration (Reset, or destroying it with its record) makes the handle
// stale.
template <typename Registry>
class HandleRegistration {
 public:
  using Handle = typename Registry::HandleType;
  using Record = typename Registry::RecordType;

  HandleRegistration() = default;
  ~HandleRegistration() { Reset(); }
  HandleRegistration(const HandleRegistration&) = delete;
  HandleRegistration& operator=(const HandleRegistration&) = delete;

  // Registers the record under a new handle (dropping an earlier one); null,
  // leaving it unregistered, without memory for the handle.
  Handle* Register(Registry& registry, Record& record) noexcept {
    Reset();
    handle_ = registry.Add(record);
    registry_ = handle_ != nullptr ? &registry : nullptr;
    return handle_;
  }

  void Reset() noexcept {
    if (registry_ != nullptr) registry_->Remove(handle_);
    registry_ = nullptr;
    handle_ = nullptr;
  }

  // Null while unregistered.
  Handle* handle() const { return handle_; }

 private:
  Registry* registry_ = nullptr;
  Handle* handle_ = nullptr;
};

}  // namespace vorlak
