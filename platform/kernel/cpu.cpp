#include "platform/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace platform {

#if defined(__x86_64__) || defined(__i386__)

bool HasCpuid() { return true; }

CpuidRegisters Cpuid(std::uint32_t leaf) {
  CpuidRegisters r{};
  __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

std::uint64_t ReadTimeStampCounter() { return __rdtsc(); }

bool FpuPresent() {
  unsigned short status = 0xFFFF;
  // FNINIT resets the x87 unit; keep the caller's control word around it so
  // the rest of the program sees the rounding and precision it set.
  unsigned short control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  __asm__ volatile("fninit\n\tfnstsw %0" : "=m"(status));
  __asm__ volatile("fldcw %0" : : "m"(control));
  return status == 0;
}

#else

bool HasCpuid() { return false; }
CpuidRegisters Cpuid(std::uint32_t) { return {}; }
std::uint64_t ReadTimeStampCounter() { return 0; }
bool FpuPresent() { return true; }

#endif

}  // namespace platform
