/*
 * Builds, once, the engine's table of managers: for each, the start call's name, a title for
 * failure messages, a start function taking the start options, and a stop function. A start
 * function returns 0 on success or the manager's error code. Only the memory row reads the
 * options.
 */
#include "session/engine_managers.h"

#include "audio/audio.h"
#include "config/config.h"
#include "file/file.h"
#include "gfx/gfx.h"
#include "mem/mem.h"
#include "os/os.h"
#include "res/res.h"
#include "timer/timer.h"

namespace vorlak {

const std::array<EngineManagerRow, kEngineManagerCount>& EngineManagerRows() {
  // Row order must match the EngineManager enum, because EngineManagerRowOf indexes the table by
  // the enum's value.
  static const std::array<EngineManagerRow, kEngineManagerCount> rows = {{
      {"osInit", "OS", [](const EngineStartOptions&) { return osInit(GetModuleHandleA(nullptr)); }, [] { osTerm(); }},
      {"memInit", "memory",
       [](const EngineStartOptions& options) { return memInit(options.memoryLimit, options.memoryHandles); },
       [] { memTerm(); }},
      {"fileInit", "file", [](const EngineStartOptions&) { return fileInit(); }, [] { fileTerm(); }},
      {"configInit", "configuration", [](const EngineStartOptions&) { return configInit(); }, [] { configTerm(); }},
      {"timerInit", "timer", [](const EngineStartOptions&) { return timerInit(); }, [] { timerTerm(); }},
      {"resInit", "resource", [](const EngineStartOptions&) { return resInit(); }, [] { resTerm(); }},
      {"audioInit", "audio", [](const EngineStartOptions&) { return audioInit(); }, [] { audioTerm(); }},
      {"gfxInit", "graphics",
       [](const EngineStartOptions&) {
         GfxDisplayMode any{};
         any.Set(GfxDisplayMode::kAnySize, GfxDisplayMode::kAnySize, GfxDisplayMode::kAnyColors, 0);
         return gfxInit(&any, 0);
       },
       [] { gfxTerm(); }},
  }};
  // The static table is built on the first call, and every call returns the same array, so row
  // addresses stay stable.
  return rows;
}

}  // namespace vorlak
