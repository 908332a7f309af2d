// Opening and creating archives.
#include <memory>
#include <utility>
#include <vector>

#include "res/archive_store.h"
#include "res/res_state.h"

using namespace vorlak::res;

namespace {

constexpr std::uint16_t kModeReadWrite = kFileModeRead | kFileModeWrite | 0x0040;
constexpr std::uint16_t kModeReadShared = kFileModeRead | kFileModeShareRead;
constexpr std::uint16_t kModeReadAlone = kFileModeRead | 0x0040;

// Closes the file unless the open succeeded.
class OpenedFile {
 public:
  // Holds the handle until Release; every early return between opening the file and linking the
  // map closes the file through the destructor.
  explicit OpenedFile(FileHandle* file) : file_(file) {}
  ~OpenedFile() {
    if (file_ != nullptr) fileClose(file_, 1);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  FileHandle* get() const { return file_; }
  FileHandle* Release() { return std::exchange(file_, nullptr); }

 private:
  FileHandle* file_;
};

// A linear search of the chain, where an Equals result of 0 counts as the same file.
ArchiveMap* FindOpen(const FileSpec& spec) {
  for (const auto& map : State().chain)
    if (map->spec.Equals(spec) == 0) return map.get();
  return nullptr;
}

// Reads and checks the header and the tables into the map.
ResErr ReadTables(ArchiveMap& map) {
  // A negative size is the file layer's error; a file shorter than a header is not an archive.
  const std::int32_t length = fileGetSize(map.file);
  if (length < 0) return fileGetError();
  if (static_cast<std::uint32_t>(length) < kHeaderSize) return kResErrNotArchive;
  std::uint8_t head[kHeaderSize];
  if (ReadAt(map.file, 0, head, kHeaderSize) != 0 ||
      !ParseHeader(head, static_cast<std::uint32_t>(length), map.header))
    return kResErrNotArchive;
  const ArchiveHeader& h = map.header;
  std::vector<std::uint8_t> tables(std::size_t{h.directorySize} + h.fileTableSize);
  if (ReadAt(map.file, h.directoryOffset, tables.data(), static_cast<std::uint32_t>(tables.size())) != 0)
    return kResErrNotArchive;
  const std::span<const std::uint8_t> all(tables);
  // dataEnd is the directory offset, so every resource must end before the tables.
  if (!ParseTables(all.first(h.directorySize), all.subspan(h.directorySize), h.directoryOffset, map.tables))
    return kResErrNotArchive;
  // The tables must name resources, not free entries.
  for (const TypeEntry& type : map.tables.types) {
    for (const IdEntry& id : type.ids)
      if ((map.Entry(id.fileIndex).flags & kEntryFree) != 0) return kResErrNotArchive;
    for (const NameEntry& name : type.names)
      if ((map.Entry(name.fileIndex).flags & kEntryFree) != 0) return kResErrNotArchive;
  }
  map.compaction = h.compaction;
  // One default ResourceStatus per file entry.
  map.status.assign(map.tables.entries.size(), ResourceStatus{});
  return 0;
}

// Files that may not be written are opened for reading only.
bool WriteRefused(FileErr error) { return error == kFileErrAccessDenied || error == kFileErrWriteProtected; }

}  // namespace

// A second open of the same file returns the same handle and raises its open count.
ResArchive resOpenArchive(const FileSpec& spec, int readOnly) {
  ResState& state = State();
  if (ArchiveMap* open = FindOpen(spec)) {
    // Sharing a read-only open with a caller that means to write would
    // have its writes refused later without a word; refuse it now.
    if (readOnly == 0 && open->readOnlyAsked) {
      SetError(kResErrReadOnly);
      return 0;
    }
    ++open->openCount;
    SetError(0);
    return open->handle;
  }

  auto map = std::make_unique<ArchiveMap>();
  map->readOnlyAsked = readOnly != 0;
  FileHandle* file = nullptr;
  // Write access is tried first. A refusal for access or write protection falls back to a
  // read-only open; any other failure ends the open.
  if (readOnly == 0) {
    file = fileOpen(spec, kModeReadWrite);
    if (file == nullptr && !WriteRefused(fileGetError())) {
      SetError(fileGetError());
      return 0;
    }
  }
  map->readOnly = file == nullptr;
  if (file == nullptr) file = fileOpen(spec, state.shareReadOnly ? kModeReadShared : kModeReadAlone);
  if (file == nullptr) {
    SetError(fileGetError());
    return 0;
  }
  OpenedFile opened(file);
  map->file = file;
  map->spec = spec;

  FileVolume* volume = nullptr;
  VolumeInfo info{};
  // A CD-ROM volume makes the archive read-only even when write access was granted.
  if (spec.GetVolume(&volume) == 0 && fileGetVolumeInfo(volume, &info) == 0) {
    map->threadServiced = info.one != 0;
    if (info.cdRom != 0) map->readOnly = true;
  }
  {
    // The tables are read under the file's lock. On any failure here, OpenedFile closes the file
    // and the map is dropped.
    FileLockHold lock(file);
    if (lock.error() != 0) {
      SetError(lock.error());
      return 0;
    }
    if (const ResErr error = ReadTables(*map)) {
      SetError(error);
      return 0;
    }
  }

  // Only once the tables are read does the map get a handle and join the front of the chain as the
  // current archive.
  map->handle = NextArchiveHandle();
  opened.Release();
  ArchiveMap& linked = *state.chain.emplace_front(std::move(map));
  state.current = linked.handle;

  // Resources flagged for it are loaded now; one that fails stays unloaded
  // and is read on first use.
  for (std::uint16_t index = 1; index <= linked.tables.entries.size(); ++index) {
    const FileEntry& entry = linked.Entry(index);
    if ((entry.flags & (kEntryFree | kEntryPreload)) == kEntryPreload) resLoad(ResRefOf(linked.handle, index), 0);
  }
  SetError(0);
  return linked.handle;
}

ResErr resCreateArchive(const FileSpec& spec) {
  FileHandle* file = fileOpen(spec, kFileModeWrite | kFileModeCreateNew);
  if (file == nullptr) return SetError(fileGetError());
  const std::vector<std::uint8_t> bytes = EncodeEmptyArchive();
  std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
  const FileErr writeError = fileWrite(file, bytes.data(), &length);
  // The file is closed either way, and the write's error takes precedence over the close's.
  const FileErr closeError = fileClose(file, writeError != 0 ? 1 : 0);
  if (writeError != 0) {
    // A half-written file is no archive; leave none.
    fileDelete(spec);
    return SetError(writeError);
  }
  return SetError(closeError);
}
