#include "api_entry.h"

#include <new>

#include "api_lock.h"
#include "selector_routines.h"

namespace cincore {

ApiCall::ApiCall() {
  TheApiLock().Enter();
  if (ClientRecord* record = GetClientRecord()) {
    if (record->nesting == 0) record->lastError = 0;
    ++record->nesting;
  }
}

ApiCall::~ApiCall() {
  ClientRecord* record = GetClientRecord();
  TheApiLock().Leave();
  // The thread's own record: no other thread changes its nesting.
  if (record != nullptr && record->nesting > 0) --record->nesting;
}

std::int32_t CoreEntry(std::int16_t selector, void* args) {
  const auto index = static_cast<std::uint16_t>(selector);
  if (index >= kCoreSelectorCount) return -1;
  const SelectorRoutine routine = SelectorRoutines()[index];
  // Its answer is the error of the thread's previous call: it must not be
  // cleared by the lock's entry.
  if (index == kCoreGetAndClearError) return routine(args);
  ApiCall call;
  try {
    return routine(args);
  } catch (const std::bad_alloc&) {
    // Nothing thrown may cross into a caller written in C.
    return StoreError(GetClientRecord(), kCoreErrNoMemory);
  }
}

}  // namespace cincore
