// The library's entry: every selector but the unlocked error getter runs
// between the lock and the unlock below.
#pragma once

#include <cstdint>

#include "client_records.h"

namespace cincore {

// One API call on the calling thread: holds the lock, and counts the call
// in the thread's nesting, clearing its last error when it is outermost.
class ApiCall {
 public:
  ApiCall();
  ~ApiCall();
  ApiCall(const ApiCall&) = delete;
  ApiCall& operator=(const ApiCall&) = delete;
};

std::int32_t CoreEntry(std::int16_t selector, void* args);

}  // namespace cincore
