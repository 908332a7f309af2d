#include "res/archive_store.h"

#include <algorithm>
#include <vector>

#include "res/res_test_hooks.h"

namespace vorlak::res {
namespace {

test_hooks::FileChangeHook gFileChangeHook = nullptr;

void BeforeFileChange() {
  if (gFileChangeHook != nullptr) gFileChangeHook();
}

constexpr std::uint32_t kCopyChunk = 64 * 1024;

ResErr Seek(FileHandle* file, std::uint32_t offset) {
  if (offset > 0x7FFFFFFFu) return kFileErrEndOfFile;
  return fileSetPosition(file, static_cast<std::int32_t>(offset), kFileOriginStart) < 0 ? fileGetError() : 0;
}

// While the tables are written no volume request is put to the user: a
// missing medium fails the write instead of prompting half-way through it.
class VolumeRequestsOff {
 public:
  VolumeRequestsOff() : previous_(fileSetVolumeRequestHook(nullptr)) {}
  ~VolumeRequestsOff() { fileSetVolumeRequestHook(previous_); }
  VolumeRequestsOff(const VolumeRequestsOff&) = delete;
  VolumeRequestsOff& operator=(const VolumeRequestsOff&) = delete;

 private:
  FileVolumeRequestHook previous_;
};

ResErr WriteHeader(FileHandle* file, const ArchiveHeader& header) {
  const auto bytes = EncodeHeader(header);
  return WriteAt(file, 0, bytes.data(), kHeaderSize);
}

// After a failed commit: the file back to what the old header describes.
void Restore(ArchiveMap& map, bool headerTouched) {
  if (headerTouched) WriteHeader(map.file, map.header);
  SetLength(map.file, map.header.totalSize);
}

}  // namespace

ResErr ReadAt(FileHandle* file, std::uint32_t offset, void* buffer, std::uint32_t length) {
  if (length == 0) return 0;
  if (const ResErr error = Seek(file, offset)) return error;
  std::uint32_t moved = length;
  return fileRead(file, buffer, &moved);
}

ResErr WriteAt(FileHandle* file, std::uint32_t offset, const void* buffer, std::uint32_t length) {
  if (length == 0) return 0;
  if (const ResErr error = Seek(file, offset)) return error;
  BeforeFileChange();
  std::uint32_t moved = length;
  return fileWrite(file, buffer, &moved);
}

ResErr SetLength(FileHandle* file, std::uint32_t length) {
  BeforeFileChange();
  return fileSetLength(file, length);
}

ResErr CopyWithin(FileHandle* file, std::uint32_t from, std::uint32_t to, std::uint32_t length) {
  std::vector<std::uint8_t> buffer(std::min(length, kCopyChunk));
  for (std::uint32_t done = 0; done < length;) {
    const std::uint32_t chunk = std::min(length - done, kCopyChunk);
    if (const ResErr error = ReadAt(file, from + done, buffer.data(), chunk)) return error;
    if (const ResErr error = WriteAt(file, to + done, buffer.data(), chunk)) return error;
    done += chunk;
  }
  return 0;
}

ResErr CommitLength(ArchiveMap& map, std::uint32_t newLength) {
  ArchiveHeader header = map.header;
  header.totalSize = newLength;
  header.sizeMinus8 = newLength - 8;
  header.compaction = map.compaction;
  if (const ResErr error = WriteHeader(map.file, header)) {
    Restore(map, true);
    return error;
  }
  map.header = header;
  // Bytes a stopped writer left past the new length go now.
  if (fileGetSize(map.file) > static_cast<std::int32_t>(newLength)) SetLength(map.file, newLength);
  return 0;
}

ResErr ExtendTo(ArchiveMap& map, std::uint32_t newLength) {
  // Whatever a stopped writer left past the committed length goes first:
  // the new part must read as zeros.
  const std::int32_t actual = fileGetSize(map.file);
  if (actual < 0) return fileGetError();
  if (static_cast<std::uint32_t>(actual) > map.FileSize()) {
    if (const ResErr error = SetLength(map.file, map.FileSize())) return error;
  }
  return SetLength(map.file, newLength);
}

ResErr CommitTables(ArchiveMap& map, const ArchiveTables& tables, std::uint32_t at, std::uint16_t compaction) {
  const std::vector<std::uint8_t> directory = EncodeDirectory(tables);
  const std::vector<std::uint8_t> fileTable = EncodeFileTable(tables);
  if (directory.size() > kMaxDirectorySize || fileTable.size() > 0xFFFF) return kResErrFull;
  const std::uint64_t end = std::uint64_t{at} + directory.size() + fileTable.size();
  if (end > 0x7FFFFFFFu) return kFileErrDiskFull;

  ArchiveHeader header;
  header.compaction = compaction;
  header.directoryOffset = at;
  header.directorySize = static_cast<std::uint16_t>(directory.size());
  header.fileTableSize = static_cast<std::uint16_t>(fileTable.size());
  header.totalSize = static_cast<std::uint32_t>(end);
  header.sizeMinus8 = header.totalSize - 8;

  VolumeRequestsOff noRequests;
  ResErr error = WriteAt(map.file, at, directory.data(), header.directorySize);
  if (error == 0) error = WriteAt(map.file, at + header.directorySize, fileTable.data(), header.fileTableSize);
  if (error != 0) {
    Restore(map, false);
    return error;
  }
  if ((error = WriteHeader(map.file, header)) != 0) {
    Restore(map, true);
    return error;
  }
  // Only now may the file lose what lies past the new tables: the old
  // header no longer refers to it.
  if (end < static_cast<std::uint64_t>(std::max<std::int32_t>(fileGetSize(map.file), 0)) &&
      (error = SetLength(map.file, header.totalSize)) != 0) {
    Restore(map, true);
    return error;
  }
  map.header = header;
  map.compaction = compaction;
  if (&tables != &map.tables) map.tables = tables;
  map.tablesChanged = false;
  return 0;
}

ResErr WriteBackTables(ArchiveMap& map) {
  // Never over the tables the header points at: a failure part-way would
  // leave no tables at all. The space they held becomes unused.
  return CommitTables(map, map.tables, map.FileSize(), 1);
}

}  // namespace vorlak::res

void vorlak::res::test_hooks::SetFileChangeHook(FileChangeHook hook) { gFileChangeHook = hook; }
