// Share modes between the open handles of this process: a file opened
// without FILE_SHARE_WRITE cannot be opened for writing again, and so on,
// as on the original system. Files are known by device and inode, so two
// names of one file share one record.
#pragma once

#include <sys/types.h>

#include <optional>

#include "win/kernel.h"

namespace platform::kernel {

struct HostLocation;

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file whose share modes an existing object answers to. A file of the
// program's folder is known by its original there while that exists, so
// that the overlay's copy of it is the same file; nullopt when it cannot
// be looked at.
std::optional<FileIdentity> ShareIdentityOf(const HostLocation& location);

// One open handle's claim on a file; released when destroyed.
class ShareClaim {
 public:
  ShareClaim() = default;
  ShareClaim(ShareClaim&& other) noexcept;
  ShareClaim& operator=(ShareClaim&& other) noexcept;
  ShareClaim(const ShareClaim&) = delete;
  ShareClaim& operator=(const ShareClaim&) = delete;
  ~ShareClaim();

  // Fails (false) when an open handle's share mode forbids this access or
  // this share mode forbids an open handle's access. `readsOriginal`: the
  // handle reads the program folder's copy of an overlaid file.
  static bool Acquire(FileIdentity file, DWORD access, DWORD shareMode, ShareClaim& claim,
                      bool readsOriginal = false);
  // True when a handle other than this claim's reads the program folder's
  // copy of its file: a change made in the overlay's copy would pass it by.
  bool OthersReadOriginal() const;

 private:
  void Release();
  FileIdentity file_;
  unsigned long id_ = 0;
};

// True when every open handle of the file allows it to be deleted or renamed.
bool AllowsDelete(FileIdentity file);

}  // namespace platform::kernel
