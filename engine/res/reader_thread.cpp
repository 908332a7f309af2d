// The reader thread: a cooperative thread that serves the requests of
// archives marked for it, one chunk per turn, giving way between turns.
#include "os/os.h"
#include "res/request_service.h"

using namespace vorlak::res;

namespace {

// Client callbacks run on this stack, so it is sized for them, not for the
// reader's own few frames.
constexpr std::uint32_t kReaderStackBytes = 256 * 1024;
constexpr std::uint16_t kIdlePriority = 1;
// Raised while reading, so that a turn once begun is not cut short.
constexpr std::uint16_t kReadingPriority = 2;

void ReaderTurn() {
  if (ArchiveMap* map = ArchiveToServe(true, false)) {
    ServeArchiveOnce(*map, ServeLimit{-1, 0, true}, -1);
  }
}

void ReaderMain(void*) {
  ResState& state = State();
  OsThread* const self = osGetCurrentThread();
  if (state.reader == self) state.readerParked = false;
  while (state.reader == self && state.threadServicedPending > 0) {
    osSetThreadPriority(self, kReadingPriority);
    ReaderTurn();
    DeliverNotices();
    osSetThreadPriority(self, kIdlePriority);
    // Nothing is held across the switch, so another thread may delete this
    // one while it waits here.
    state.readerParked = true;
    osSleep(0);
    if (state.reader == self) state.readerParked = false;
  }
  if (state.reader == self) state.reader = nullptr;
  osDeleteObject(self);
}

}  // namespace

namespace vorlak::res {

OsErr StartReader() {
  ResState& state = State();
  if (state.reader != nullptr) return 0;
  OsThread* thread = osCreateThread(&ReaderMain, nullptr, kReaderStackBytes, kIdlePriority);
  if (thread == nullptr) return osGetThreadError();
  if (const OsErr error = osResumeThread(thread)) {
    osDeleteObject(thread);
    return error;
  }
  state.reader = thread;
  state.readerParked = true;  // not started yet: it holds nothing
  return 0;
}

void StopReaderIfIdle() {
  ResState& state = State();
  if (state.reader == nullptr || state.threadServicedPending > 0 || !state.readerParked) return;
  if (osGetCurrentThread() == state.reader) return;
  OsThread* const reader = state.reader;
  state.reader = nullptr;
  state.readerParked = false;
  osDeleteObject(reader);
}

}  // namespace vorlak::res
