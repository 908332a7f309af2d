// Processor, clock, Windows version and debugger detection at start-up.
#include <cstring>

#include "os/os_state.h"
#include "platform/cpu.h"

namespace vorlak::os {
namespace {

// Keeps two decimal digits: 95 becomes 0x95 and 10 becomes 0x10; hundreds are dropped.
constexpr std::uint16_t ToBcd(unsigned value) {
  return static_cast<std::uint16_t>(((value / 10) % 10) << 4 | (value % 10));
}

// A 386 is family 3 and is not queried. Without CPUID the family stays 4. Otherwise the vendor is
// read from EBX, EDX, ECX in that order, and unknown vendors leave the vendor field as reset. Leaf
// 1 gives the family in bits 8-11 and MMX in EDX bit 23.
void DetectProcessor(OsSystemInfo& info) {
  if (info.systemInfo.dwProcessorType == PROCESSOR_INTEL_386) {
    info.processorFamily = 3;
    return;
  }
  info.processorFamily = 4;
  if (!platform::HasCpuid()) return;

  const platform::CpuidRegisters leaf0 = platform::Cpuid(0);
  char vendor[12];
  std::memcpy(vendor, &leaf0.ebx, 4);
  std::memcpy(vendor + 4, &leaf0.edx, 4);
  std::memcpy(vendor + 8, &leaf0.ecx, 4);
  if (std::memcmp(vendor, "GenuineIntel", 12) == 0) info.vendor = kVendorIntel;
  else if (std::memcmp(vendor, "CyrixInstead", 12) == 0) info.vendor = kVendorCyrix;

  const platform::CpuidRegisters leaf1 = platform::Cpuid(1);
  info.processorFamily = static_cast<std::uint16_t>((leaf1.eax >> 8) & 0xF);
  info.mmxPresent = static_cast<std::uint16_t>((leaf1.edx >> 23) & 1);
}

// The time-stamp counter flag is CPUID leaf 1, EDX bit 4.
bool HasTimeStampCounter() {
  return platform::HasCpuid() && ((platform::Cpuid(1).edx >> 4) & 1) != 0;
}

// One round: time-stamp ticks over at least 1000 performance-counter counts.
std::uint16_t MeasureClockRound(std::uint32_t frequency) {
  // The first loop waits for the counter to change, so the round starts on a fresh count. Only the
  // low 32 bits are compared, so a wrap of the high half does not matter.
  LARGE_INTEGER start, now;
  QueryPerformanceCounter(&start);
  do QueryPerformanceCounter(&now);
  while (static_cast<std::uint32_t>(now.QuadPart) == static_cast<std::uint32_t>(start.QuadPart));
  start = now;
  const std::uint32_t tscStart = static_cast<std::uint32_t>(platform::ReadTimeStampCounter());
  do QueryPerformanceCounter(&now);
  while (static_cast<std::uint32_t>(now.QuadPart) - static_cast<std::uint32_t>(start.QuadPart) < 1000);
  const std::uint32_t tscEnd = static_cast<std::uint32_t>(platform::ReadTimeStampCounter());

  const std::uint32_t counts = static_cast<std::uint32_t>(now.QuadPart) - static_cast<std::uint32_t>(start.QuadPart);
  // Example: 1000 counts at 1193180 Hz is 838 microseconds. 200000 ticks over that time gives 238
  // ticks per microsecond, the clock in MHz.
  const std::uint64_t microseconds = std::uint64_t{counts} * 1000000u / frequency;
  if (microseconds == 0) return 0;
  return static_cast<std::uint16_t>((tscEnd - tscStart) / microseconds);
}

// Runs at the highest thread priority, restored afterwards, and keeps the larger of two rounds.
// Returns 0 without a time-stamp counter or a performance counter.
std::uint16_t MeasureClock() {
  LARGE_INTEGER frequency;
  if (!HasTimeStampCounter() || !QueryPerformanceFrequency(&frequency)) return 0;
  const auto lowFrequency = static_cast<std::uint32_t>(frequency.QuadPart);
  // A zero low half would divide by zero in the round.
  if (lowFrequency == 0) return 0;
  HANDLE self = GetCurrentThread();
  const int previous = GetThreadPriority(self);
  SetThreadPriority(self, THREAD_PRIORITY_HIGHEST);
  const std::uint16_t first = MeasureClockRound(lowFrequency);
  const std::uint16_t second = MeasureClockRound(lowFrequency);
  SetThreadPriority(self, previous);
  return first > second ? first : second;
}

}  // namespace

bool ProbeSystem() {
  OsSystemInfo& info = gOsSystemInfo;
  info.fpuPresent = platform::FpuPresent() ? 1 : 0;
  GetSystemInfo(&info.systemInfo);
  DetectProcessor(info);
  info.clockMHz = MeasureClock();

  const DWORD version = GetVersion();
  // Example 0x80000A04: the low byte 4 becomes 0x04, the next byte 10 becomes 0x10, giving 0x0410.
  // A clear high bit marks NT.
  info.windowsVersion = static_cast<std::uint16_t>(ToBcd(version & 0xFF) << 8 | ToBcd((version >> 8) & 0xFF));
  info.ntFlag = (version & 0x80000000u) == 0 ? 1 : 0;
  // Returns before the debug fields are filled.
  if (info.windowsVersion < 0x0400) return false;

  info.debugWindows = GetSystemMetrics(SM_DEBUG) != 0 ? 1 : 0;

  // The debugger check is looked up by name: older systems lack it.
  using IsDebuggerPresentProc = BOOL (*)();
  // Looked up by name with GetProcAddress; when it is absent, no debugger is assumed.
  HMODULE kernel = GetModuleHandleA("KERNEL32");
  auto isDebuggerPresent =
      kernel != nullptr ? reinterpret_cast<IsDebuggerPresentProc>(GetProcAddress(kernel, "IsDebuggerPresent"))
                        : nullptr;
  info.debuggerPresent = isDebuggerPresent != nullptr && isDebuggerPresent() ? 1 : 0;
  return true;
}

}  // namespace vorlak::os
