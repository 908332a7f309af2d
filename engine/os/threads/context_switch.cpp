/*
 * Builds and switches cooperative thread contexts. PrepareContext lays an initial saved frame at
 * the top of a new stack, holding the start routine, its argument, the current floating-point
 * control state and the entry stub's address, so the first switch into it lands in that stub.
 * SwitchContext stores the running stack pointer in one context and loads another's. Under the
 * ucontext fallback, getcontext, makecontext and swapcontext do both jobs instead.
 */
#include "os/threads/context_switch.h"

#include <cstdint>
#include <cstring>

namespace vorlak::threads {

#if !defined(VORLAK_CONTEXT_UCONTEXT)

extern "C" void vorlak_context_switch(void** saveStackPointer, void* loadStackPointer);
extern "C" void vorlak_context_entry();

namespace {

// Rounds the stack's end down to a 16-byte boundary: a bottom of 0x1000 with a size of 0x2008
// gives 0x3008, trimmed to 0x3000.
void* AlignedTop(void* stackBottom, std::size_t stackSize) {
  const auto top = reinterpret_cast<std::uintptr_t>(stackBottom) + stackSize;
  return reinterpret_cast<void*>(top & ~std::uintptr_t{15});
}

}  // namespace

#if defined(__x86_64__)

void PrepareContext(MachineContext& context, void* stackBottom, std::size_t stackSize, ContextStart start,
                    void* argument) {
  // The frame is placed so that after vorlak_context_entry's `ret` the stack
  // is 16-byte aligned for its call, as the ABI wants at every call.
  constexpr std::size_t kFrameWords = 9;
  auto* top = static_cast<std::uint64_t*>(AlignedTop(stackBottom, stackSize));
  // Two words between the nine-word frame and the aligned top are reserved and zeroed as well.
  std::uint64_t* frame = top - kFrameWords - 2;
  std::memset(frame, 0, (kFrameWords + 2) * sizeof(std::uint64_t));

  std::uint16_t controlWord = 0;
  std::uint32_t mxcsr = 0;
  asm volatile("fnstcw %0" : "=m"(controlWord));
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  // The x87 control word and MXCSR are copied from the preparing thread, so the new thread starts
  // with the same rounding and exception masks.
  frame[0] = controlWord;
  frame[1] = mxcsr;
  frame[4] = reinterpret_cast<std::uint64_t>(start);     // r13
  frame[5] = reinterpret_cast<std::uint64_t>(argument);  // r12
  frame[8] = reinterpret_cast<std::uint64_t>(&vorlak_context_entry);
  context.stackPointer = frame;
}

#elif defined(__aarch64__)

void PrepareContext(MachineContext& context, void* stackBottom, std::size_t stackSize, ContextStart start,
                    void* argument) {
  // 176 bytes is a multiple of 16, so the frame's base stays 16-byte aligned, as aarch64 requires
  // of the stack pointer.
  constexpr std::size_t kFrameWords = 22;  // 176 bytes
  auto* top = static_cast<std::uint64_t*>(AlignedTop(stackBottom, stackSize));
  std::uint64_t* frame = top - kFrameWords;
  std::memset(frame, 0, kFrameWords * sizeof(std::uint64_t));

  std::uint64_t fpcr = 0;
  asm volatile("mrs %0, fpcr" : "=r"(fpcr));
  frame[0] = reinterpret_cast<std::uint64_t>(argument);  // x19
  frame[1] = reinterpret_cast<std::uint64_t>(start);     // x20
  frame[11] = reinterpret_cast<std::uint64_t>(&vorlak_context_entry);  // x30
  frame[20] = fpcr;
  context.stackPointer = frame;
}

#endif

void SwitchContext(MachineContext& from, MachineContext& to) {
  vorlak_context_switch(&from.stackPointer, to.stackPointer);
}

#else  // VORLAK_CONTEXT_UCONTEXT

namespace {

// makecontext passes int arguments only, so the pointers travel in halves.
void UcontextEntry(unsigned startHigh, unsigned startLow, unsigned argumentHigh, unsigned argumentLow) {
  const auto join = [](unsigned high, unsigned low) {
    // Two 16-bit shifts, unlike one 32-bit shift, stay defined when uintptr_t is only 32 bits
    // wide, where they leave a high half of 0.
    return (static_cast<std::uintptr_t>(high) << 16 << 16) | low;
  };
  auto start = reinterpret_cast<ContextStart>(join(startHigh, startLow));
  start(reinterpret_cast<void*>(join(argumentHigh, argumentLow)));
}

}  // namespace

void PrepareContext(MachineContext& context, void* stackBottom, std::size_t stackSize, ContextStart start,
                    void* argument) {
  getcontext(&context.context);
  context.context.uc_stack.ss_sp = stackBottom;
  context.context.uc_stack.ss_size = stackSize;
  context.context.uc_link = nullptr;
  const auto startBits = reinterpret_cast<std::uintptr_t>(start);
  const auto argumentBits = reinterpret_cast<std::uintptr_t>(argument);
  // Each pointer travels as a high and a low half. With 32-bit unsigned, a start of
  // 0x00007f1234567890 is passed as 0x7f12 and 0x34567890, and UcontextEntry joins them back.
  makecontext(&context.context, reinterpret_cast<void (*)()>(&UcontextEntry), 4,
              static_cast<unsigned>(startBits >> 16 >> 16), static_cast<unsigned>(startBits),
              static_cast<unsigned>(argumentBits >> 16 >> 16), static_cast<unsigned>(argumentBits));
  context.stackPointer = stackBottom;
}

void SwitchContext(MachineContext& from, MachineContext& to) { swapcontext(&from.context, &to.context); }

#endif

}  // namespace vorlak::threads
