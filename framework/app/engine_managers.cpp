#include "app/engine_managers.h"

#include <bit>
#include <string>

#include "session/engine_managers.h"
#include "support/report_error.h"

namespace {

// The mask's bits follow the engine's table, lowest bit first.
static_assert(kManagerOs == 1u << static_cast<unsigned>(vorlak::EngineManager::kOs));
static_assert(kManagerResource == 1u << static_cast<unsigned>(vorlak::EngineManager::kResource));
static_assert(kManagerGraphics == 1u << static_cast<unsigned>(vorlak::EngineManager::kGraphics));

unsigned IndexOf(EngineManagerBit manager) { return static_cast<unsigned>(std::countr_zero(unsigned{manager})); }

}  // namespace

std::uint16_t EngineManagers::Start(EngineManagerBit manager, const char* place) {
  const unsigned index = IndexOf(manager);
  if (const std::uint16_t error = calls_[index].start ? calls_[index].start() : 0) {
    ReportError(place, error, 0, (std::string("Failed ") + vorlak::EngineManagerRows()[index].startName).c_str());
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
  // The program's memory manager: the limit is checked and unused; 0 handles
  // asks for the table's least size.
  static constexpr vorlak::EngineStartOptions kOptions{.memoryLimit = 800, .memoryHandles = 0};
  EngineManagers::Table table;
  for (std::size_t index = 0; index < table.size(); ++index) {
    const vorlak::EngineManagerRow& row = vorlak::EngineManagerRows()[index];
    table[index] = {[&row] { return row.start(kOptions); }, row.stop};
  }
  return table;
}
