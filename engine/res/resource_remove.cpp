// Taking resources out of their archive.
#include <algorithm>

#include "res/request_queue.h"
#include "res/res_state.h"

using namespace vorlak::res;

namespace {

// Drops the file index from every id and name table, and a type left empty.
void DropFromDirectory(ArchiveTables& tables, std::uint16_t fileIndex) {
  for (TypeEntry& type : tables.types) {
    std::erase_if(type.ids, [&](const IdEntry& id) { return id.fileIndex == fileIndex; });
    std::erase_if(type.names, [&](const NameEntry& name) { return name.fileIndex == fileIndex; });
  }
  std::erase_if(tables.types, [](const TypeEntry& type) { return type.ids.empty() && type.names.empty(); });
}

}  // namespace

ResErr resRemove(ResRef ref) {
  ResolvedRef r{};
  if (!Resolve(ref, r)) return SetError(kResErrBadRef);
  ArchiveMap& map = *r.map;
  if (const ResErr error = ChangeRefused(map, r.Entry().flags)) return SetError(error);
  if (r.Status().uses != 0) return SetError(kResErrInUse);
  if (const ResErr error = FreeOwnedData(map, r.fileIndex, false)) return SetError(error);
  // A request left queued would read whatever resource reuses the entry.
  CancelRequestsFor(map, r.fileIndex);
  DropFromDirectory(map.tables, r.fileIndex);
  if (r.Entry().size != 0) map.compaction = 1;
  FreeEntry(map, r.fileIndex);
  map.tablesChanged = true;
  SetError(0);
  DeliverNotices();
  return 0;
}
