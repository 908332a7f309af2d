#include "platform/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

#if defined(__x86_64__) || defined(__i386__)

int platformHasCpuid() { return 1; }

void platformCpuid(std::uint32_t leaf, PlatformCpuidRegisters* out) {
  PlatformCpuidRegisters r{};
  __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
  if (out != nullptr) *out = r;
}

std::uint64_t platformReadTimeStampCounter() { return __rdtsc(); }

int platformFpuPresent() {
  unsigned short status = 0xFFFF;
  // FNINIT resets the x87 unit; keep the caller's control word around it so
  // the rest of the program sees the rounding and precision it set.
  unsigned short control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  __asm__ volatile("fninit\n\tfnstsw %0" : "=m"(status));
  __asm__ volatile("fldcw %0" : : "m"(control));
  return status == 0 ? 1 : 0;
}

#else

int platformHasCpuid() { return 0; }
void platformCpuid(std::uint32_t, PlatformCpuidRegisters* out) {
  if (out != nullptr) *out = {};
}
std::uint64_t platformReadTimeStampCounter() { return 0; }
int platformFpuPresent() { return 1; }

#endif
