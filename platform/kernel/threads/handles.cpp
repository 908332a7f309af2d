/*
 * Maps HANDLE values to shared kernel objects through one table guarded by a ranked mutex, and
 * implements waiting and event signalling on those objects. A handle is the key (slot + 1) |
 * generation << 16. Closing a handle moves its slot's generation on and puts the slot on a free
 * list for reuse, so an old key no longer matches its slot and the look-up returns null.
 * Waitable::Wait and EventObject share the object's mutex_ and condition_, and the signalled state
 * is read only under that mutex.
 */
#include <vector>

#include "platform/lock_order.h"
#include "kernel/threads/kernel_object.h"
#include "kernel/time/clock.h"

namespace platform::kernel {

DWORD Waitable::Wait(DWORD milliseconds) {
  {
    std::lock_guard lock(mutex_);
    // Fast path: the object is already signalled, or a zero timeout returns at once without
    // registering with the clock.
    if (IsSignalled()) {
      OnWaitSatisfied();
      return WAIT_OBJECT_0;
    }
    if (milliseconds == 0) return WAIT_TIMEOUT;
  }
  const bool forever = milliseconds == INFINITE;
  // The sum wraps modulo 2^32, like the clock itself; for example, 0xFFFFFF00 + 0x200 gives a
  // deadline of 0x100.
  const std::uint32_t deadline = clock::NowMs() + milliseconds;
  // Registered and unregistered without mutex_ held: moving the clock holds
  // the clock's list of waiters while it takes each waiter's mutex, so
  // holding ours while taking the list would deadlock against it.
  clock::WakeOnClockChange wake(mutex_, condition_);
  std::unique_lock lock(mutex_);
  const bool done = clock::WaitUntil(lock, condition_, !forever, deadline, [this] { return IsSignalled(); });
  // Called before the lock is released, so only this waiter consumes an auto-reset signal: no
  // other waiter can see the event between the predicate turning true and the reset.
  if (done) OnWaitSatisfied();
  lock.unlock();
  return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

// Set calls this with mutex_ held, so a waiter cannot miss the change between checking the state
// and going to sleep.
void Waitable::NotifyAll() { condition_.notify_all(); }

void EventObject::Set() {
  std::lock_guard lock(mutex_);
  signalled_ = true;
  NotifyAll();
}

// Nothing waits for an event to become unsignalled, so no one is notified.
void EventObject::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

namespace {

// Keys are (slot + 1) | generation << 16, never 0 and never a pseudo handle.
struct HandleTable {
  // object is null while the slot is free. generation runs from 1 to 0xFFFF and is never 0.
  struct Slot {
    std::shared_ptr<KernelObject> object;
    std::uint32_t generation = 1;
  };
  RankedMutex mutex{LockRank::kHandles};
  std::vector<Slot> slots;
  std::vector<std::size_t> freeSlots;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

bool Decode(HANDLE handle, std::size_t& slot, std::uint32_t& generation) {
  const auto key = reinterpret_cast<std::uintptr_t>(handle);
  // Rejects 0 and anything wider than 32 bits, which includes the pseudo handle -2 on a 64-bit
  // build. For example, key 0x20003 gives slot 2 and generation 2.
  if (key == 0 || key > 0xFFFFFFFFu) return false;
  slot = (key & 0xFFFF) - 1;
  generation = static_cast<std::uint32_t>(key >> 16);
  return (key & 0xFFFF) != 0;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  std::size_t slot;
  if (!table.freeSlots.empty()) {
    slot = table.freeSlots.back();
    table.freeSlots.pop_back();
  } else {
    // At most 0xFFFE slots keeps slot + 1 between 1 and 0xFFFE, so it fits the low 16 bits and is
    // never 0. A full table returns nullptr.
    if (table.slots.size() >= 0xFFFE) return nullptr;
    slot = table.slots.size();
    table.slots.emplace_back();
  }
  table.slots[slot].object = std::move(object);
  // Slot 0 with generation 1 gives 0x10001. The largest key, 0xFFFF << 16 | 0xFFFE, still passes
  // Decode.
  const std::uintptr_t key = (slot + 1) | (std::uintptr_t{table.slots[slot].generation} << 16);
  return reinterpret_cast<HANDLE>(key);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  std::size_t slot;
  std::uint32_t generation;
  if (!Decode(handle, slot, generation)) return nullptr;
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  // A stale handle carries an older generation and fails here. A free slot with a matching
  // generation returns its null object.
  if (slot >= table.slots.size() || table.slots[slot].generation != generation) return nullptr;
  return table.slots[slot].object;
}

bool CloseHandleEntry(HANDLE handle) {
  std::size_t slot;
  std::uint32_t generation;
  if (!Decode(handle, slot, generation)) return false;
  // Declared before the lock_guard, so it is destroyed after the guard unlocks.
  std::shared_ptr<KernelObject> released;  // destroyed outside the table's lock
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (slot >= table.slots.size() || table.slots[slot].generation != generation ||
      !table.slots[slot].object)
    return false;
  released = std::move(table.slots[slot].object);
  // Generation 1 becomes 2, and 0xFFFF wraps to 1, skipping 0.
  table.slots[slot].generation = (table.slots[slot].generation % 0xFFFF) + 1;
  // Freed slots are reused last-in, first-out.
  table.freeSlots.push_back(slot);
  return true;
}

}  // namespace platform::kernel
