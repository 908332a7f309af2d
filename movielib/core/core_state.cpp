// Everything the library keeps once per process lives in one record, made
// when the library is loaded (or at its first use, where its objects are
// linked into a test program) and deleted when it leaves the process. Not a
// static object: statics are destroyed before the library's unload runs,
// and the unload still needs the lock and the client table.
#include "api_lock.h"
#include "client_records.h"
#include "library_state.h"

namespace cincore {
namespace {

struct CoreState {
  ApiLock lock;
  LibraryState library;
  ClientTable clients;
};

CoreState*& Slot() {
  static CoreState* state = nullptr;
  return state;
}

CoreState& State() {
  // Made once, by whichever thread comes first.
  static CoreState* made = (Slot() = new CoreState);
  return *made;
}

}  // namespace

ApiLock& TheApiLock() { return State().lock; }
LibraryState& Library() { return State().library; }
ClientTable& Clients() { return State().clients; }

void CreateCoreState() { State(); }

void DeleteCoreState() {
  delete Slot();
  Slot() = nullptr;
}

}  // namespace cincore
