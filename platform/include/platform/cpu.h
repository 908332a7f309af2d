// Processor facts that the original read with processor instructions.
//
// The layer exports them as C calls, like its Windows calls; the C++ names
// below are inline spellings of the same calls for the engine's code.
#pragma once

#include <cstdint>

struct PlatformCpuidRegisters {
  std::uint32_t eax, ebx, ecx, edx;
};

extern "C" {
#pragma GCC visibility push(default)
// Non-zero where the processor has CPUID (x86-64 always). Elsewhere the
// detection takes its "no CPUID" path.
int platformHasCpuid();
// Leaf n of CPUID; all zero where there is none.
void platformCpuid(std::uint32_t leaf, PlatformCpuidRegisters* out);
// The time-stamp counter; 0 where there is none.
std::uint64_t platformReadTimeStampCounter();
// FNINIT then FNSTSW: non-zero when the status word reads zero (x86 only;
// elsewhere non-zero, since every target has floating point).
int platformFpuPresent();
#pragma GCC visibility pop
}

namespace platform {

using CpuidRegisters = PlatformCpuidRegisters;

inline bool HasCpuid() { return platformHasCpuid() != 0; }
inline CpuidRegisters Cpuid(std::uint32_t leaf) {
  CpuidRegisters registers{};
  platformCpuid(leaf, &registers);
  return registers;
}
inline std::uint64_t ReadTimeStampCounter() { return platformReadTimeStampCounter(); }
inline bool FpuPresent() { return platformFpuPresent() != 0; }

}  // namespace platform
