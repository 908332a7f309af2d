// Share modes between the open handles of this process: a file opened
// without FILE_SHARE_WRITE cannot be opened for writing again, and so on,
// as on the original system. Files are known by device and inode, so two
// names of one file share one record.
#pragma once

#include <sys/types.h>

#include "win/kernel.h"

namespace platform::kernel {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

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
  // this share mode forbids an open handle's access.
  static bool Acquire(FileIdentity file, DWORD access, DWORD shareMode, ShareClaim& claim);

 private:
  void Release();
  FileIdentity file_;
  unsigned long id_ = 0;
};

// True when every open handle of the file allows it to be deleted or renamed.
bool AllowsDelete(FileIdentity file);

}  // namespace platform::kernel
