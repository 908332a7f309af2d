// The reference count of the layer's COM-style objects: made with one reference,
// destroyed by the Release that drops the last.
#pragma once

#include <atomic>

#include "win/com.h"

namespace platform::com {

class RefCount {
 public:
  ULONG Add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // The count left; 0 means the caller must destroy the object.
  ULONG Drop() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  std::atomic<ULONG> count_{1};
};

// Hands out an interface with a new reference, as QueryInterface does.
template <typename Interface, typename Object>
HRESULT GiveInterface(Object* object, void** out) {
  Interface* given = object;
  given->AddRef();
  *out = given;
  return S_OK;
}

}  // namespace platform::com
