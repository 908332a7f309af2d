// Closing archives: tables written back, resource data freed, compaction.
#include <algorithm>

#include "res/archive_compact.h"
#include "res/archive_store.h"
#include "res/request_queue.h"
#include "res/res_state.h"

using namespace vorlak::res;

namespace {

// Why the resource's data may not be freed now, or 0.
ResErr ReleaseBlocker(const ResourceStatus& status) {
  if (status.uses != 0) return kResErrInUse;
  if (status.ownsData && memGetLockCount(status.data) != 0) return kMemErrLocked;
  return 0;
}

// Frees every resource's data, overriding uses and locks.
void FreeAllData(ArchiveMap& map) {
  for (std::uint16_t index = 1; index <= map.status.size(); ++index) {
    map.Status(index).uses = 0;
    FreeOwnedData(map, index, true);
  }
}

void Unlink(ArchiveMap& map) {
  ResState& state = State();
  map.tag = 0;
  const ResArchive handle = map.handle;
  const auto it = std::find_if(state.chain.begin(), state.chain.end(),
                               [&](const auto& linked) { return linked.get() == &map; });
  const auto next = std::next(it);
  const ResArchive following = next != state.chain.end() ? (*next)->handle : 0;
  if (state.current == handle) state.current = following;
  if (state.system == handle) state.system = 0;
  state.chain.erase(it);
}

}  // namespace

ResErr resCloseArchive(ResArchive archive, int compact, int force) {
  ArchiveMap* found = FindArchive(archive);
  if (found == nullptr) return SetError(kResErrBadArchive);
  ArchiveMap& map = *found;
  if (map.openCount > 1) {
    --map.openCount;
    return SetError(0);
  }

  ResErr firstError = 0;
  const auto note = [&](ResErr error) {
    if (firstError == 0) firstError = error;
  };
  {
    FileLockHold lock(map.file);
    if (lock.error() != 0 && force == 0) return SetError(lock.error());
    // Only an archive this open changed is compacted unasked: closing one
    // that was only read leaves its file alone.
    const bool changed = map.tablesChanged;
    if (map.tablesChanged && !map.readOnly) {
      if (const ResErr error = WriteBackTables(map)) {
        if (force == 0) return SetError(error);
        note(error);  // closed anyway, but the caller learns the changes are lost
      }
    }
    if (force == 0) {
      for (const ResourceStatus& status : map.status)
        if (const ResErr error = ReleaseBlocker(status)) return SetError(error);
    }
    // The archive closes now: what was queued on it is cancelled.
    CancelRequestsOf(map);
    FreeAllData(map);
    const bool compactionDue = (compact != 0 && map.compaction != 0) || (changed && WasteCallsForCompaction(map));
    if (compactionDue && !map.readOnly && firstError == 0) {
      note(CompactArchive(map));
      map.status.assign(map.tables.entries.size(), ResourceStatus{});
    }
  }
  const FileErr closeError = fileClose(map.file, force);
  if (closeError != 0 && force == 0) {
    SetError(closeError);
    DeliverNotices();
    return closeError;
  }
  if (closeError != 0) note(closeError);
  Unlink(map);
  SetError(firstError);
  DeliverNotices();
  return firstError;
}
