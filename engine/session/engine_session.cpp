/*
 * Starts the table's first kCoreManagerCount managers in order, and the destructor stops the
 * started ones in reverse.
 */
#include "session/engine_session.h"

#include "session/engine_managers.h"

namespace vorlak {
namespace {

constexpr EngineStartOptions kSessionOptions{.memoryLimit = 0, .memoryHandles = 8192};

}  // namespace

EngineSession::EngineSession() {
  for (std::size_t index = 0; index < kCoreManagerCount; ++index) {
    const EngineManagerRow& manager = EngineManagerRows()[index];
    // On the first failure the loop stops, so started_ counts only the managers that did start,
    // and those are the ones the destructor stops.
    if (const std::uint16_t error = manager.start(kSessionOptions)) {
      failure_ = std::string("the ") + manager.title + " manager did not start (error " + std::to_string(error) + ")";
      return;
    }
    ++started_;
  }
}

EngineSession::~EngineSession() {
  while (started_ > 0) EngineManagerRows()[static_cast<std::size_t>(--started_)].stop();
}

}  // namespace vorlak
