// The machine-level switch between cooperative threads: each thread's
// callee-saved registers, stack pointer and floating-point control state
// are kept on its own stack, and a context is just the stack pointer where
// they were saved. x86-64 and aarch64 have hand-written switches; other
// processors fall back to ucontext.
#pragma once

#include <cstddef>

// Defining VORLAK_CONTEXT_UCONTEXT selects the fallback on any processor.
#if !defined(__x86_64__) && !defined(__aarch64__) && !defined(VORLAK_CONTEXT_UCONTEXT)
#define VORLAK_CONTEXT_UCONTEXT 1
#endif
#if defined(VORLAK_CONTEXT_UCONTEXT)
#include <ucontext.h>
#endif

namespace vorlak::threads {

// Must never return: a thread's start routine ends by switching away.
using ContextStart = void (*)(void* argument);

struct MachineContext {
  void* stackPointer = nullptr;
#if defined(VORLAK_CONTEXT_UCONTEXT)
  ucontext_t context{};
#endif
};

// Makes `context` start `start(argument)` on the stack [stackBottom,
// stackBottom + stackSize), with the caller's floating-point control state.
void PrepareContext(MachineContext& context, void* stackBottom, std::size_t stackSize, ContextStart start,
                    void* argument);

// Saves the running code's state in `from` and resumes `to`. Returns when
// some later switch resumes `from`.
void SwitchContext(MachineContext& from, MachineContext& to);

}  // namespace vorlak::threads
