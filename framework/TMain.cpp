// The program's entry. Until the framework and the game exist, it starts
// the engine's OS manager, reports what it found and stops it again.
#include <cstdio>

#include "os/os.h"

int main() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (OsErr error = osInit(instance); error != 0) {
    std::fprintf(stderr, "velmor: Failed osInit (%u)\n", error);
    return 0;
  }
  const OsSystemInfo& info = gOsSystemInfo;
  std::printf(
      "Velmor: the game is not built yet; only the engine's OS manager runs.\n"
      "  processor family %u, %u MHz, MMX %s, FPU %s\n"
      "  reported Windows version %x.%02x%s\n"
      "  cooperative thread manager version 0x%04x\n",
      info.processorFamily, info.clockMHz, info.mmxPresent ? "yes" : "no", info.fpuPresent ? "yes" : "no",
      info.windowsVersion >> 8, info.windowsVersion & 0xFF, info.ntFlag ? " (NT)" : "",
      osGetThreadManagerVersion(GetCurrentThreadId()));
  osTerm();
  return 0;
}
