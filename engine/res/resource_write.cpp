// Writing into resources, adding them, and changing their flags.
#include <algorithm>
#include <string>

#include "res/archive_store.h"
#include "res/directory_search.h"
#include "res/request_queue.h"
#include "res/res_state.h"

using namespace vorlak::res;

namespace {

constexpr std::uint64_t kSizeLimit = std::uint64_t{kMaxResourceSize} + 1;
constexpr std::size_t kIdGrowth = 4;
constexpr std::size_t kTypeGrowth = 12;  // type entry, empty id and name tables
constexpr std::size_t kNameGrowth = 5;   // name table entry and the name's zero byte

// The bytes land at `at` and, when the resource reaches past the file's
// end (`resourceEnd`), the file grows to it first, zeros between what was
// there and the new bytes, and the header takes the new length. Where the
// file had grown, a failure cuts it back, so it stays the archive the
// header describes.
ResErr WriteData(ArchiveMap& map, std::uint32_t at, const void* buffer, std::uint32_t length,
                 std::uint32_t copyFrom, std::uint32_t copyLength, std::uint32_t copyTo, std::uint32_t resourceEnd) {
  const std::uint32_t oldLength = map.FileSize();
  const std::uint32_t end = std::max(oldLength, resourceEnd);
  ResErr error = end > oldLength ? ExtendTo(map, end) : 0;
  if (error == 0 && copyLength != 0) error = CopyWithin(map.file, copyFrom, copyTo, copyLength);
  if (error == 0) error = WriteAt(map.file, at, buffer, length);
  if (error != 0) {
    if (end > oldLength) SetLength(map.file, oldLength);
    return error;
  }
  return end > oldLength ? CommitLength(map, end) : 0;
}

// Puts the id (and name) into the type's tables; the entry is the
// resource's file index.
ResErr InsertInDirectory(ArchiveTables& tables, ResType type, std::uint16_t id, std::string_view name,
                         std::uint16_t fileIndex) {
  TypeEntry* entry = FindType(tables.types, type);
  if (entry != nullptr && FindId(*entry, id) != 0) return kResErrExists;
  if (entry != nullptr && !name.empty() && FindName(*entry, name) != 0) return kResErrExists;
  const std::size_t growth =
      kIdGrowth + (entry == nullptr ? kTypeGrowth : 0) + (name.empty() ? 0 : kNameGrowth + name.size());
  if (DirectorySize(tables) + growth > kMaxDirectorySize) return kResErrFull;
  if (entry == nullptr) entry = &*tables.types.insert(TypePlace(tables.types, type), TypeEntry{type, {}, {}});
  entry->ids.insert(IdPlace(entry->ids, id), IdEntry{id, fileIndex});
  if (!name.empty()) entry->names.insert(NamePlace(entry->names, name), NameEntry{std::string(name), fileIndex});
  return 0;
}

// A free entry from the list, or a new one at the end; 0 when full.
std::uint16_t TakeEntry(ArchiveMap& map) {
  ArchiveTables& tables = map.tables;
  // A free list read from a damaged file may lead to a used entry or back
  // on itself: such a list is given up rather than followed into a resource.
  if (tables.freeHead != 0 && (map.Entry(tables.freeHead).flags & kEntryFree) == 0) tables.freeHead = 0;
  if (tables.freeHead != 0) {
    const std::uint16_t index = tables.freeHead;
    tables.freeHead = map.Entry(index).link;
    map.Entry(index) = FileEntry{};
    return index;
  }
  if (tables.entries.size() >= kMaxEntries) return 0;
  tables.entries.push_back(FileEntry{});
  map.status.push_back(ResourceStatus{});
  return static_cast<std::uint16_t>(tables.entries.size());
}

}  // namespace

ResErr resWrite(ResRef ref, const void* buffer, std::uint32_t length, std::int32_t offset) {
  ResolvedRef r{};
  if (!Resolve(ref, r)) return SetError(kResErrBadRef);
  ArchiveMap& map = *r.map;
  FileEntry& entry = r.Entry();
  if (const ResErr error = ChangeRefused(map, entry.flags)) return SetError(error);
  if (offset < -1) return SetError(kResErrPastEnd);
  const std::uint32_t at = offset == -1 ? entry.size : static_cast<std::uint32_t>(offset);
  const std::uint64_t newSize = std::max<std::uint64_t>(entry.size, std::uint64_t{at} + length);
  if (newSize >= kSizeLimit) return SetError(kResErrNoId);
  if (std::uint64_t{map.FileSize()} + newSize > 0x7FFFFFFFu) return SetError(kFileErrDiskFull);

  FileLockHold lock(map.file);
  if (lock.error() != 0) return SetError(lock.error());
  // A resource that grows moves past everything the file holds, unless it
  // ends the file already; its old place stays as it was, so the tables in
  // the file still describe intact data until they are written again.
  const bool endsFile = std::uint64_t{entry.offset} + entry.size == map.FileSize();
  const bool moves = newSize > entry.size && !endsFile;
  const std::uint32_t dataOffset = moves ? map.FileSize() : entry.offset;
  const std::uint32_t kept = moves ? std::min(entry.size, at) : 0;
  const auto resourceEnd = static_cast<std::uint32_t>(dataOffset + newSize);
  if (const ResErr error = WriteData(map, dataOffset + at, buffer, length, entry.offset, kept, dataOffset, resourceEnd))
    return SetError(error);

  if (moves) map.compaction = 1;
  if (dataOffset != entry.offset || newSize != entry.size) map.tablesChanged = true;
  entry.offset = dataOffset;
  entry.size = static_cast<std::uint32_t>(newSize);
  // Loaded data no longer matches the file: reads go to the file, and the
  // next resLoad refills the same handle.
  r.Status().loaded = false;
  RestartRequestsFor(map, r.fileIndex);
  SetError(0);
  DeliverNotices();
  return 0;
}

ResRef resAdd(ResType type, std::uint16_t id, const char* name) {
  ArchiveMap* map = FindArchive(State().current);
  if (map == nullptr) {
    SetError(kResErrNotFound);
    return 0;
  }
  if (map->readOnly) {
    SetError(kResErrReadOnly);
    return 0;
  }
  const std::uint16_t index = TakeEntry(*map);
  if (index == 0) {
    SetError(kResErrFull);
    return 0;
  }
  const std::string_view stored = StoredName(name != nullptr ? name : "");
  if (const ResErr error = InsertInDirectory(map->tables, type, id, stored, index)) {
    FreeEntry(*map, index);
    map->tablesChanged = true;
    SetError(error);
    return 0;
  }
  map->Entry(index).offset = map->FileSize();
  map->Status(index) = ResourceStatus{};
  map->tablesChanged = true;
  SetError(0);
  return ResRefOf(map->handle, index);
}

ResErr resSetFlags(ResRef ref, std::uint8_t flags) {
  ResolvedRef r{};
  if (!Resolve(ref, r)) return SetError(kResErrBadRef);
  if (r.map->readOnly) return SetError(kResErrReadOnly);
  FileEntry& entry = r.Entry();
  const auto updated = static_cast<std::uint8_t>((entry.flags & ~kResSettableFlags) | (flags & kResSettableFlags));
  if (updated != entry.flags) {
    entry.flags = updated;
    r.map->tablesChanged = true;
  }
  ResourceStatus& status = r.Status();
  if (status.ownsData && !status.replacement)
    memSetPurgeable(status.data, (updated & kEntryPurgeable) != 0 ? 1 : 0);
  return SetError(0);
}
