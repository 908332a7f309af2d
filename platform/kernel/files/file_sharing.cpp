/*
 * Keeps one process-wide table of open-handle claims, each keyed by device and inode. Every new
 * open's access and share mode is checked against each claim on the same file. A ShareClaim owns
 * one table entry through its id: moving hands the id over and zeroes the source, and destruction
 * or move-assignment removes the entry. ShareIdentityOf chooses which host file an overlaid
 * location answers to. AllowsDelete and OthersReadOriginal query the table under the same mutex.
 */
#include "kernel/files/file_sharing.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/lock_order.h"
#include "kernel/files/host_paths.h"

namespace platform::kernel {

namespace {

struct OpenClaim {
  unsigned long id;
  FileIdentity file;
  DWORD access;
  DWORD shareMode;
  bool readsOriginal;
};

struct ShareTable {
  RankedMutex mutex{LockRank::kFileSharing};
  std::vector<OpenClaim> claims;
  // Ids start at 1 because id 0 marks a ShareClaim that holds nothing.
  unsigned long nextId = 1;
};

ShareTable& Table() {
  // Never destroyed: files still open when the program exits are closed by
  // the handle table's own static, which may outlive this one.
  static ShareTable* table = new ShareTable;
  return *table;
}

// Checks both directions: the new access against the open claim's share mode, and the open claim's
// access against the new share mode. For example, an open writer conflicts with a new open whose
// share mode is FILE_SHARE_READ alone. Access bits other than GENERIC_READ and GENERIC_WRITE never
// conflict.
bool Conflicts(const OpenClaim& open, DWORD access, DWORD shareMode) {
  const auto forbids = [](DWORD wantedAccess, DWORD allowedShare) {
    return ((wantedAccess & GENERIC_READ) != 0 && (allowedShare & FILE_SHARE_READ) == 0) ||
           ((wantedAccess & GENERIC_WRITE) != 0 && (allowedShare & FILE_SHARE_WRITE) == 0);
  };
  return forbids(access, open.shareMode) || forbids(open.access, shareMode);
}

}  // namespace

ShareClaim::ShareClaim(ShareClaim&& other) noexcept
    : file_(other.file_), id_(std::exchange(other.id_, 0)) {}

ShareClaim& ShareClaim::operator=(ShareClaim&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = other.file_;
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

ShareClaim::~ShareClaim() { Release(); }

void ShareClaim::Release() {
  // An empty or moved-from claim has nothing to remove.
  if (id_ == 0) return;
  ShareTable& table = Table();
  std::lock_guard lock(table.mutex);
  std::erase_if(table.claims, [this](const OpenClaim& claim) { return claim.id == id_; });
  id_ = 0;
}

bool ShareClaim::Acquire(FileIdentity file, DWORD access, DWORD shareMode, ShareClaim& claim, bool readsOriginal) {
  unsigned long id = 0;
  {
    ShareTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const OpenClaim& open : table.claims) {
      if (open.file == file && Conflicts(open, access, shareMode)) return false;
    }
    // The conflict check and the insert happen under one lock, so two racing opens cannot both
    // pass the check.
    id = table.nextId++;
    table.claims.push_back(OpenClaim{id, file, access, shareMode, readsOriginal});
  }
  // Resetting the caller's claim releases any entry it already held. This happens after the lock
  // scope ends because Release takes the same mutex.
  claim = ShareClaim();
  claim.file_ = file;
  claim.id_ = id;
  return true;
}

bool ShareClaim::OthersReadOriginal() const {
  ShareTable& table = Table();
  std::lock_guard lock(table.mutex);
  return std::any_of(table.claims.begin(), table.claims.end(), [this](const OpenClaim& open) {
    return open.id != id_ && open.file == file_ && open.readsOriginal;
  });
}

std::optional<FileIdentity> ShareIdentityOf(const HostLocation& location) {
  // When an overlaid location's original still exists in the program folder, that original is
  // stat'ed. The overlay's copy and the original therefore share one list of claims.
  const std::string& path = location.Overlaid() && location.inOriginal ? location.originalPath : location.ReadPath();
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

bool AllowsDelete(FileIdentity file) {
  ShareTable& table = Table();
  std::lock_guard lock(table.mutex);
  return std::all_of(table.claims.begin(), table.claims.end(), [&](const OpenClaim& open) {
    // Claims on other files do not count, so a file with no claims allows deletion.
    return !(open.file == file) || (open.shareMode & FILE_SHARE_DELETE) != 0;
  });
}

}  // namespace platform::kernel
