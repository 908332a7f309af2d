#include "res/archive_compact.h"

#include <algorithm>
#include <numeric>

#include "res/archive_store.h"

namespace vorlak::res {
namespace {

// The tables with entries renumbered: newIndex[old - 1] is the new file index.
ArchiveTables Renumbered(const ArchiveTables& tables, const std::vector<std::uint16_t>& order) {
  std::vector<std::uint16_t> newIndex(tables.entries.size(), 0);
  ArchiveTables result;
  for (std::uint16_t old : order) {
    FileEntry entry = tables.entries[old - 1u];
    entry.link = 0;
    result.entries.push_back(entry);
    newIndex[old - 1u] = static_cast<std::uint16_t>(result.entries.size());
  }
  for (const TypeEntry& type : tables.types) {
    TypeEntry copy{type.type, {}, {}};
    for (const IdEntry& id : type.ids)
      if (newIndex[id.fileIndex - 1u] != 0) copy.ids.push_back({id.id, newIndex[id.fileIndex - 1u]});
    for (const NameEntry& name : type.names)
      if (newIndex[name.fileIndex - 1u] != 0) copy.names.push_back({name.name, newIndex[name.fileIndex - 1u]});
    result.types.push_back(std::move(copy));
  }
  return result;
}

// The first offset from `from` on where `size` bytes overlap no resource
// fixed in place (they overlap only in damaged archives).
std::uint32_t PlaceClearOfFixed(const ArchiveTables& tables, std::uint32_t from, std::uint32_t size) {
  for (bool moved = true; moved;) {
    moved = false;
    for (const FileEntry& fixed : tables.entries) {
      if ((fixed.flags & kEntryFixed) == 0 || fixed.size == 0) continue;
      if (from < fixed.offset + fixed.size && fixed.offset < from + size) {
        from = fixed.offset + fixed.size;
        moved = true;
      }
    }
  }
  return from;
}

// Copies every resource not fixed in place to its offset in `placed`.
ResErr MoveData(FileHandle* file, const ArchiveTables& from, const ArchiveTables& placed) {
  for (std::size_t i = 0; i < from.entries.size(); ++i) {
    const FileEntry& source = from.entries[i];
    if ((source.flags & kEntryFixed) != 0 || source.offset == placed.entries[i].offset) continue;
    if (const ResErr error = CopyWithin(file, source.offset, placed.entries[i].offset, source.size)) return error;
  }
  return 0;
}

constexpr std::uint64_t kWasteFloor = 16 * 1024;

}  // namespace

bool WasteCallsForCompaction(const ArchiveMap& map) {
  std::uint64_t used = kHeaderSize + std::uint64_t{map.header.directorySize} + map.header.fileTableSize;
  for (const FileEntry& entry : map.tables.entries)
    if ((entry.flags & kEntryFree) == 0) used += entry.size;
  const std::uint64_t length = map.FileSize();
  return length > used && length - used > std::max(kWasteFloor, used);
}

ResErr CompactArchive(ArchiveMap& map) {
  std::vector<std::uint16_t> order;
  for (std::uint16_t index = 1; index <= map.tables.entries.size(); ++index)
    if ((map.Entry(index).flags & kEntryFree) == 0) order.push_back(index);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint16_t a, std::uint16_t b) { return map.Entry(a).offset < map.Entry(b).offset; });
  const ArchiveTables original = Renumbered(map.tables, order);

  // The packed places: each resource after the one before it, fixed ones
  // where they are.
  ArchiveTables packed = original;
  std::uint32_t end = kHeaderSize;
  for (FileEntry& entry : packed.entries) {
    if ((entry.flags & kEntryFixed) == 0) entry.offset = PlaceClearOfFixed(packed, end, entry.size);
    end = std::max(end, entry.offset + entry.size);
  }

  // Step one: everything that moves is copied past the end of the file,
  // and the archive committed there; its old places are unused from then on.
  const std::uint32_t stagingStart = map.FileSize();
  ArchiveTables staged = original;
  std::uint32_t stagingEnd = stagingStart;
  for (FileEntry& entry : staged.entries) {
    if ((entry.flags & kEntryFixed) != 0) continue;
    entry.offset = stagingEnd;
    stagingEnd += entry.size;
  }
  ResErr error = MoveData(map.file, original, staged);
  if (error == 0) error = CommitTables(map, staged, stagingEnd, 1);
  if (error != 0) {
    SetLength(map.file, map.FileSize());
    return error;
  }

  // Step two: down into the packed places, which lie below the staged
  // copies, then the tables after the last resource.
  const std::uint64_t tablesSize = EncodeDirectory(packed).size() + EncodeFileTable(packed).size();
  if (end + tablesSize > stagingStart) return 0;  // no room below the copies: stays as staged
  if ((error = MoveData(map.file, staged, packed)) != 0) return error;
  return CommitTables(map, packed, end, 0);
}

}  // namespace vorlak::res
