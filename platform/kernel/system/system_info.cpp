#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/testing/system.h"
#include "win/kernel.h"

namespace {

SYSTEM_INFO TheSystem() {
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof info);
#if defined(__aarch64__)
  info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#else
  info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
#endif
  const long page = sysconf(_SC_PAGESIZE);
  info.dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
  info.lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info.lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  info.dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
  info.dwActiveProcessorMask =
      info.dwNumberOfProcessors >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << info.dwNumberOfProcessors) - 1;
  info.dwProcessorType = PROCESSOR_INTEL_PENTIUM;
  info.dwAllocationGranularity = 65536;
  info.wProcessorLevel = 6;
  info.wProcessorRevision = 0;
  return info;
}

}  // namespace

// Worked out once: the processors online are counted by opening and
// reading a system file, and every cooperative thread's new stack asks for
// the page size. Like Windows, which counts the processors at start, the
// answer stays for the process's life.
void GetSystemInfo(SYSTEM_INFO* info) {
  if (info == nullptr) return;
  static const SYSTEM_INFO kSystem = TheSystem();
  *info = kSystem;
}

namespace {
std::atomic<DWORD> gReportedVersion{0};
}

namespace platform::test_hooks {
void SetReportedVersion(std::uint32_t versionWord) { gReportedVersion.store(versionWord); }
}  // namespace platform::test_hooks

DWORD GetVersion() {
  const DWORD reported = gReportedVersion.load();
  // Windows NT 4.0: major 4 in byte 0, minor 0 in byte 1, top bit clear, build 1381.
  return reported != 0 ? reported : 0x05650004u;
}

BOOL IsDebuggerPresent() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return FALSE;
  char line[256];
  BOOL traced = FALSE;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      traced = std::atoi(line + 10) != 0 ? TRUE : FALSE;
      break;
    }
  }
  std::fclose(status);
  return traced;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  frequency->QuadPart = 1000000000;  // nanoseconds of CLOCK_MONOTONIC_RAW
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
  count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  return TRUE;
}
