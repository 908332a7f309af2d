// The manager's tables and the checks every call starts with.
#include "res/res_state.h"

#include <algorithm>

namespace vorlak::res {

// One function-local static holds all of the manager's state for the process.
ResState& State() {
  static ResState state;
  return state;
}

// Returning the error lets callers write return SetError(x).
ResErr SetError(ResErr error) {
  State().lastError = error;
  return error;
}

ArchiveMap* FindArchive(ResArchive archive) {
  // Handle 0 never names an archive, and the tag check rejects any map whose tag is not kMapTag.
  if (archive == 0) return nullptr;
  for (const auto& map : State().chain)
    if (map->handle == archive && map->tag == kMapTag) return map.get();
  return nullptr;
}

bool Resolve(ResRef ref, ResolvedRef& out) {
  // A ResRef keeps the archive handle in its low 16 bits and a 1-based file index in its high 16
  // bits. For example, index 7 against a 6-entry table fails the size check.
  ArchiveMap* map = FindArchive(static_cast<ResArchive>(ref & 0xFFFF));
  const auto fileIndex = static_cast<std::uint16_t>(ref >> 16);
  if (map == nullptr || fileIndex == 0 || fileIndex > map->tables.entries.size()) return false;
  if ((map->Entry(fileIndex).flags & kEntryFree) != 0) return false;
  out = ResolvedRef{map, fileIndex};
  return true;
}

ResArchive NextArchiveHandle() {
  ResState& state = State();
  for (;;) {
    // The counter wraps past 65535 and skips both 0 and every handle still in use.
    state.lastHandle = static_cast<ResArchive>(state.lastHandle + 1);
    if (state.lastHandle != 0 && FindArchive(state.lastHandle) == nullptr) return state.lastHandle;
  }
}

std::vector<ArchiveMap*> SearchOrder() {
  ResState& state = State();
  std::vector<ArchiveMap*> order;
  auto it = std::find_if(state.chain.begin(), state.chain.end(),
                         [&](const auto& map) { return map->handle == state.current; });
  // When the current archive is not found, for example because it is 0, the search covers the
  // whole chain.
  if (it == state.chain.end()) it = state.chain.begin();
  for (; it != state.chain.end(); ++it) order.push_back(it->get());
  return order;
}

ResErr FlagsRefuseChange(std::uint8_t flags) {
  // When both flags are set, kEntryFixed is reported.
  if ((flags & kEntryFixed) != 0) return kResErrFixed;
  if ((flags & kEntryProtected) != 0) return kResErrProtected;
  return 0;
}

ResErr ChangeRefused(const ArchiveMap& map, std::uint8_t flags) {
  return map.readOnly ? kResErrReadOnly : FlagsRefuseChange(flags);
}

ResErr FreeOwnedData(ArchiveMap& map, std::uint16_t fileIndex, bool force) {
  const ResourceStatus& status = map.Status(fileIndex);
  // When the resource owns no data there is nothing to free, and the call succeeds.
  if (!status.ownsData) return 0;
  const MemHandle handle = status.data;
  if (memGetLockCount(handle) != 0) {
    if (!force) return kMemErrLocked;
    // Only with force is a locked handle unlocked and then freed.
    memSetLockCount(handle, 0);
  }
  // Only the manager may free what carries its purge class: the class
  // comes off first.
  memSetPurgeClass(handle, 0);
  if (memFreeHandle(handle) != 0) {
    const ResErr error = memGetError();
    // When the free fails, the class is put back so that clients still cannot free the handle.
    memSetPurgeClass(handle, State().purgeClass);
    return error;
  }
  ForgetData(map, fileIndex);
  return 0;
}

void FreeEntry(ArchiveMap& map, std::uint16_t fileIndex) {
  FileEntry& entry = map.Entry(fileIndex);
  entry = FileEntry{};
  entry.flags = kEntryFree;
  // The freed entry becomes the new head of the free list, so the most recently freed index is the
  // one reused first.
  entry.link = map.tables.freeHead;
  map.tables.freeHead = fileIndex;
  map.Status(fileIndex) = ResourceStatus{};
}

void ForgetData(ArchiveMap& map, std::uint16_t fileIndex) {
  ResourceStatus& status = map.Status(fileIndex);
  // Erasing the handle from dataOwners sends later purges of it to the previous hook.
  if (status.ownsData) State().dataOwners.erase(status.data);
  status.ownsData = false;
  status.loaded = false;
  status.replacement = false;
  status.data = 0;
}

void AdoptData(ArchiveMap& map, std::uint16_t fileIndex, MemHandle handle, bool purgeable) {
  // The purge class keeps clients from freeing what the resource owns.
  memSetPurgeClass(handle, State().purgeClass);
  memSetPurgeable(handle, purgeable ? 1 : 0);
  ResourceStatus& status = map.Status(fileIndex);
  status.data = handle;
  status.ownsData = true;
  status.loaded = true;
  status.replacement = false;
  // The handle is recorded in dataOwners so that PurgeHook can find its resource again.
  State().dataOwners[handle] = ResRefOf(map.handle, fileIndex);
}

}  // namespace vorlak::res
