// AddressSanitizer keeps its own idea of which stack the code runs on. Every
// switch between cooperative threads tells it where the new stack is, and
// every resumed thread confirms the switch; a thread that will never run
// again says so, so that its fake stack is released. Without a sanitizer
// these do nothing.
#pragma once

#include <cstddef>

#if defined(VELMOR_ASAN) || defined(__SANITIZE_ADDRESS__)
#define VORLAK_FIBER_ANNOTATIONS 1
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace vorlak::threads::fiber {

// fakeStackSave: where the leaving thread keeps its fake stack, or null when
// the leaving thread will never be resumed.
inline void StartSwitch([[maybe_unused]] void** fakeStackSave, [[maybe_unused]] const void* bottom,
                        [[maybe_unused]] std::size_t size) {
#if defined(VORLAK_FIBER_ANNOTATIONS)
  __sanitizer_start_switch_fiber(fakeStackSave, bottom, size);
#endif
}

// Called first thing on the resumed stack; reports the stack just left.
inline void FinishSwitch([[maybe_unused]] void* fakeStackSave, const void** oldBottom, std::size_t* oldSize) {
#if defined(VORLAK_FIBER_ANNOTATIONS)
  __sanitizer_finish_switch_fiber(fakeStackSave, oldBottom, oldSize);
#else
  *oldBottom = nullptr;
  *oldSize = 0;
#endif
}

// A stack abandoned mid-call leaves poisoned red zones behind; clear them
// before the memory is given back, so that a later mapping at the same
// address starts clean.
inline void Unpoison([[maybe_unused]] void* address, [[maybe_unused]] std::size_t size) {
#if defined(VORLAK_FIBER_ANNOTATIONS)
  ASAN_UNPOISON_MEMORY_REGION(address, size);
#endif
}

}  // namespace vorlak::threads::fiber
