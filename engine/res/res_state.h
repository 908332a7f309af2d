// Inside the resource manager: the open archives, each resource's status,
// the last error, and the checks every call starts with.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/tag.h"
#include "res/archive_format.h"
#include "res/res.h"

class OsThread;

namespace vorlak::res {

struct LoadRequest;

inline constexpr std::uint32_t kMapTag = MakeTag("RMAP");

struct ResourceStatus {
  std::uint8_t uses = 0;
  // Asynchronous requests queued for it. Sixteen bits, where a five-bit
  // count could wrap after 31 requests and lose track of them; queuing
  // refuses the request that would pass kResMaxPendingPerResource.
  std::uint16_t pending = 0;
  bool ownsData = false;      // data is the resource's handle (possibly emptied by a purge)
  bool loaded = false;        // data holds what the resource holds
  // The data is a replacement given by resDetachData: it exists nowhere
  // else, so it is never purgeable, whatever the resource's flags.
  bool replacement = false;
  MemHandle data = 0;
};

// One open archive file.
struct ArchiveMap {
  std::uint32_t tag = kMapTag;
  ResArchive handle = 0;
  std::uint16_t openCount = 1;
  FileHandle* file = nullptr;
  FileSpec spec;
  bool threadServiced = false;
  bool readOnly = false;
  bool readOnlyAsked = false;  // opened read-only by request, not for want of access
  ArchiveTables tables;
  std::vector<ResourceStatus> status;  // per file index - 1
  // Asynchronous requests queued on this archive, sorted by where their
  // data lies in the file (see request_queue.h).
  std::list<LoadRequest*> requests;
  // The header as it stands in the file. Between calls the file's length is
  // header.totalSize, and everything the header refers to is intact.
  ArchiveHeader header;
  std::uint16_t compaction = 0;
  bool tablesChanged = false;

  std::uint32_t FileSize() const { return header.totalSize; }
  FileEntry& Entry(std::uint16_t fileIndex) { return tables.entries[fileIndex - 1u]; }
  ResourceStatus& Status(std::uint16_t fileIndex) { return status[fileIndex - 1u]; }
};

struct ResState {
  ResErr lastError = 0;
  bool initialised = false;
  bool shareReadOnly = true;
  std::uint16_t purgeClass = 0;
  MemPurgeHook previousPurgeHook = nullptr;
  std::list<std::unique_ptr<ArchiveMap>> chain;  // newest first
  ResArchive current = 0;
  ResArchive system = 0;
  // Archive handles are handed out in turn and skip those in use, so a
  // closed archive's number comes back only after 65,535 more opens.
  ResArchive lastHandle = 0;
  // Data handles the resources own, for the purge hook.
  std::unordered_map<MemHandle, ResRef> dataOwners;

  // Asynchronous requests: how many are queued in all and on archives the
  // reader thread serves, the archive served next, the reader thread, and
  // the client callbacks waiting to be called once the manager's tables
  // are consistent again.
  std::uint32_t requestsPending = 0;
  std::uint32_t threadServicedPending = 0;
  ResArchive requestCursor = 0;
  OsThread* reader = nullptr;
  bool readerParked = false;  // between turns, holding nothing: safe to delete
  struct Notice {
    ResLoadProc callback;
    int kind;
    ResRef ref;
    std::uintptr_t data;
  };
  std::deque<Notice> notices;
};

ResState& State();
ResErr SetError(ResErr error);

// Null when the handle names no open archive.
ArchiveMap* FindArchive(ResArchive archive);
// The archive and file index of a ResRef naming a resource that is not a
// free entry; null (and no error set) otherwise.
struct ResolvedRef {
  ArchiveMap* map;
  std::uint16_t fileIndex;
  FileEntry& Entry() const { return map->Entry(fileIndex); }
  ResourceStatus& Status() const { return map->Status(fileIndex); }
};
bool Resolve(ResRef ref, ResolvedRef& out);
ResArchive NextArchiveHandle();
// The archives a search with archive 0 walks: the current one, then the
// older ones after it in the chain.
std::vector<ArchiveMap*> SearchOrder();

// Why the entry's data may not be changed or taken away (fixed in place,
// protected), or 0.
ResErr FlagsRefuseChange(std::uint8_t flags);
// The same, and the archive may not be written.
ResErr ChangeRefused(const ArchiveMap& map, std::uint8_t flags);
// Frees the handle the resource owns (a locked one only with force).
ResErr FreeOwnedData(ArchiveMap& map, std::uint16_t fileIndex, bool force);

// The entry joins the free list, to be reused by the next resource added.
void FreeEntry(ArchiveMap& map, std::uint16_t fileIndex);
// The resource's data handle leaves it: recorded nowhere, status cleared.
void ForgetData(ArchiveMap& map, std::uint16_t fileIndex);
// The handle becomes the resource's loaded data.
void AdoptData(ArchiveMap& map, std::uint16_t fileIndex, MemHandle handle, bool purgeable);

// Holds the archive file's lock while it lasts, so that no two transfers of
// one archive interleave across cooperative threads.
class FileLockHold {
 public:
  explicit FileLockHold(FileHandle* file, std::int32_t timeoutMs = -1) : file_(file), error_(fileLock(file, timeoutMs)) {}
  ~FileLockHold() {
    if (error_ == 0) fileUnlock(file_);
  }
  FileLockHold(const FileLockHold&) = delete;
  FileLockHold& operator=(const FileLockHold&) = delete;
  ResErr error() const { return error_; }

 private:
  FileHandle* file_;
  ResErr error_;
};

}  // namespace vorlak::res
