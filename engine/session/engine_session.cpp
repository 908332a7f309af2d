#include "session/engine_session.h"

#include "config/config.h"
#include "file/file.h"
#include "mem/mem.h"
#include "os/os.h"
#include "res/res.h"
#include "timer/timer.h"

namespace vorlak {
namespace {

constexpr std::uint32_t kMemHandles = 8192;

struct Manager {
  const char* name;
  std::uint16_t (*start)();
  void (*stop)();
};

const Manager kManagers[] = {
    {"OS", [] { return osInit(GetModuleHandleA(nullptr)); }, [] { osTerm(); }},
    {"memory", [] { return memInit(0, kMemHandles); }, [] { memTerm(); }},
    {"file", [] { return fileInit(); }, [] { fileTerm(); }},
    {"configuration", [] { return configInit(); }, [] { configTerm(); }},
    {"timer", [] { return timerInit(); }, [] { timerTerm(); }},
    {"resource", [] { return resInit(); }, [] { resTerm(); }},
};

}  // namespace

EngineSession::EngineSession() {
  for (const Manager& manager : kManagers) {
    if (const std::uint16_t error = manager.start()) {
      failure_ = std::string("the ") + manager.name + " manager did not start (error " + std::to_string(error) + ")";
      return;
    }
    ++started_;
  }
}

EngineSession::~EngineSession() {
  while (started_ > 0) kManagers[--started_].stop();
}

}  // namespace vorlak
