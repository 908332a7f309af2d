// Start and stop of the resource manager, the purge hook, the current
// archive.
#include "config/config.h"
#include "os/os.h"
#include "res/res_state.h"

using namespace vorlak::res;

namespace {

// A purge empties a resource's handle but leaves it owned, so the next
// resLoad refills the same handle number.
int PurgeHook(MemHandle handle, std::uintptr_t argument) {
  // A handle that no resource owns belongs to someone else, so it goes to the hook that was
  // installed before this one, or counts as purgeable when there is none.
  ResState& state = State();
  const auto owner = state.dataOwners.find(handle);
  if (owner == state.dataOwners.end()) {
    return state.previousPurgeHook != nullptr ? state.previousPurgeHook(handle, argument) : 1;
  }
  ResolvedRef ref{};
  // Resolve fails when the owning archive is gone. The hook returns 1 either way.
  if (Resolve(owner->second, ref)) ref.Status().loaded = false;
  return 1;
}

void OpenSystemArchive() {
  FileSpec system;
  if (fileGetSystemDirectory(&system) != 0) return;
  // The names are tried in this order, and the first one that exists and opens becomes the system
  // archive. A missing directory or file leaves none open, and no error is reported.
  for (const char* name : {"SYSTEM.W32", "SYSTEM.VLK"}) {
    const FileSpec spec(system, name);
    if (spec.IsEmpty() || fileCheckPath(spec) != 0) continue;
    if (const ResArchive archive = resOpenArchive(spec, 0)) {
      State().system = archive;
      return;
    }
  }
}

}  // namespace

ResErr resInit() {
  ResState& state = State();
  if (state.initialised) resTerm();
  // The state is reset, but the handle counter survives, so handles given out before a restart are
  // not handed out again soon after it.
  const ResArchive lastHandle = state.lastHandle;  // numbers keep counting across restarts
  state = ResState{};
  state.lastHandle = lastHandle;

  std::uint16_t share = 1;
  configGetBool(nullptr, "Resource", "fShareReadOnly", &share);
  state.shareReadOnly = share != 0;
  state.purgeClass = memAllocPurgeClass();
  // A purge class of 0 means the allocation failed, and initialisation stops before any hook is
  // installed.
  if (state.purgeClass == 0) return SetError(memGetError());
  state.previousPurgeHook = memSetPurgeHook(PurgeHook);
  state.initialised = true;
  // Runs only after initialised is set, because it opens an archive through the manager's public
  // calls.
  OpenSystemArchive();
  return SetError(0);
}

void resTerm() {
  ResState& state = State();
  if (!state.initialised) return;
  osDisableThreadSwitching();
  // Every open of an archive ends here, however many there were.
  if (ArchiveMap* system = FindArchive(state.system)) {
    // Setting openCount to 1 makes this one close end all the shares at once. The third argument,
    // 1, forces the close; the tests show it frees data even while it is locked.
    system->openCount = 1;
    resCloseArchive(system->handle, 0, 1);
  }
  // This loop ends only because resCloseArchive takes each closed map out of the chain.
  while (!state.chain.empty()) {
    state.chain.front()->openCount = 1;
    resCloseArchive(state.chain.front()->handle, 0, 1);
  }
  osEnableThreadSwitching();
  memSetPurgeHook(state.previousPurgeHook);
  state.initialised = false;
  SetError(0);
}

ResErr resGetError() { return State().lastError; }

ResArchive resSetCurrentArchive(ResArchive archive) {
  ResState& state = State();
  const ResArchive previous = state.current;
  if (archive == 0) {
    // Passing 0 makes the newest open archive current, or none when no archive is open.
    state.current = state.chain.empty() ? 0 : state.chain.front()->handle;
  } else {
    // An unknown archive leaves the current one unchanged, sets kResErrBadArchive and still
    // returns the previous archive.
    if (FindArchive(archive) == nullptr) {
      SetError(kResErrBadArchive);
      return previous;
    }
    state.current = archive;
  }
  SetError(0);
  return previous;
}

// Returns 0 once the system archive has been closed, even though state.system still holds its old
// number.
ResArchive resGetSystemArchive() { return FindArchive(State().system) != nullptr ? State().system : 0; }
