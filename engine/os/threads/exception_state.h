// The C++ runtime keeps the exceptions being handled (and the count of those
// thrown but not yet caught) per Windows thread. Cooperative threads share
// one Windows thread, so a thread switching away inside a catch block would
// otherwise leave its exception for the next thread's handlers to finish.
// Each cooperative thread keeps its own copy, swapped at every switch.
#pragma once

#include <cxxabi.h>

namespace vorlak::threads {

// The layout the C++ ABI fixes for the runtime's per-thread record.
struct ExceptionState {
  void* caughtExceptions = nullptr;
  unsigned int uncaughtExceptions = 0;
};

inline ExceptionState& CurrentExceptionState() {
  return *reinterpret_cast<ExceptionState*>(abi::__cxa_get_globals());
}

inline void SwapExceptionState(ExceptionState& save, const ExceptionState& load) {
  ExceptionState& current = CurrentExceptionState();
  save = current;
  current = load;
}

}  // namespace vorlak::threads
