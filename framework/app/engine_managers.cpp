#include "app/engine_managers.h"

#include <bit>
#include <string>

#include "audio/audio.h"
#include "config/config.h"
#include "file/file.h"
#include "gfx/gfx.h"
#include "mem/mem.h"
#include "os/os.h"
#include "res/res.h"
#include "support/report_error.h"
#include "timer/timer.h"

namespace {

// Names as the failure messages spell them, lowest bit first.
constexpr const char* kStartNames[8] = {"osInit",    "memInit", "fileInit",  "configInit",
                                        "timerInit", "resInit", "audioInit", "gfxInit"};

unsigned IndexOf(EngineManagerBit manager) { return static_cast<unsigned>(std::countr_zero(unsigned{manager})); }

}  // namespace

std::uint16_t EngineManagers::Start(EngineManagerBit manager, const char* place) {
  const unsigned index = IndexOf(manager);
  if (const std::uint16_t error = calls_[index].start ? calls_[index].start() : 0) {
    ReportError(place, error, 0, (std::string("Failed ") + kStartNames[index]).c_str());
    return error;
  }
  started_ |= manager;
  return 0;
}

std::uint16_t EngineManagers::StartCore(const char* place) {
  for (EngineManagerBit manager :
       {kManagerOs, kManagerMemory, kManagerFile, kManagerConfig, kManagerTimer, kManagerResource}) {
    if (const std::uint16_t error = Start(manager, place)) return error;
  }
  return 0;
}

void EngineManagers::StopStarted() {
  for (unsigned index = 8; index-- > 0;) {
    const auto bit = static_cast<std::uint16_t>(1u << index);
    if ((started_ & bit) == 0) continue;
    // Cleared first: a stop that ends the process again must not repeat it.
    started_ &= static_cast<std::uint16_t>(~bit);
    if (calls_[index].stop) calls_[index].stop();
  }
}

void EngineManagers::SetCalls(EngineManagerBit manager, EngineManagerCalls calls) {
  calls_[IndexOf(manager)] = std::move(calls);
}

EngineManagers::Table EngineManagerTable() {
  return {{
      {[] { return osInit(GetModuleHandleA(nullptr)); }, [] { osTerm(); }},
      // The limit is checked and unused; 0 handles asks for the table's least size.
      {[] { return memInit(800, 0); }, [] { memTerm(); }},
      {[] { return fileInit(); }, [] { fileTerm(); }},
      {[] { return configInit(); }, [] { configTerm(); }},
      {[] { return timerInit(); }, [] { timerTerm(); }},
      {[] { return resInit(); }, [] { resTerm(); }},
      {[] { return audioInit(); }, [] { audioTerm(); }},
      {[] {
         GfxDisplayMode any{};
         any.Set(GfxDisplayMode::kAnySize, GfxDisplayMode::kAnySize, GfxDisplayMode::kAnyColors, 0);
         return gfxInit(&any, 0);
       },
       [] { gfxTerm(); }},
  }};
}
