// Processor facts that the original read with processor instructions.
#pragma once

#include <cstdint>

namespace platform {

struct CpuidRegisters {
  std::uint32_t eax, ebx, ecx, edx;
};

// True where the processor has CPUID (x86-64 always). Elsewhere the
// detection takes its "no CPUID" path.
bool HasCpuid();
// Leaf n of CPUID; all zero where there is none.
CpuidRegisters Cpuid(std::uint32_t leaf);
// The time-stamp counter; 0 where there is none.
std::uint64_t ReadTimeStampCounter();
// FNINIT then FNSTSW: true when the status word reads zero (x86 only;
// elsewhere true, since every target has floating point).
bool FpuPresent();

}  // namespace platform
