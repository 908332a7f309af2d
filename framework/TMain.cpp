// The program's entry. Until the framework and the game exist, it starts
// the engine's core managers, reports what it found and stops them again.
#include <cstdio>

#include "os/os.h"
#include "session/engine_session.h"

int main() {
  vorlak::EngineSession engine;
  if (!engine.failure().empty()) {
    std::fprintf(stderr, "velmor: %s\n", engine.failure().c_str());
    return 0;
  }
  const OsSystemInfo& info = gOsSystemInfo;
  std::printf(
      "Velmor: the game is not built yet. The engine's core managers started and stop again now.\n"
      "  processor family %u, %u MHz, MMX %s, FPU %s\n"
      "  reported Windows version %x.%02x%s\n"
      "  cooperative thread manager version 0x%04x\n",
      info.processorFamily, info.clockMHz, info.mmxPresent ? "yes" : "no", info.fpuPresent ? "yes" : "no",
      info.windowsVersion >> 8, info.windowsVersion & 0xFF, info.ntFlag ? " (NT)" : "",
      osGetThreadManagerVersion(GetCurrentThreadId()));
  return 0;
}
