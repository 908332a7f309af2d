// The kernel object behind a file handle from CreateFileA.
#pragma once

#include <string>

#include "kernel/files/file_sharing.h"
#include "kernel/threads/kernel_object.h"
#include "platform/unique_fd.h"

namespace platform::kernel {

class FileObject final : public KernelObject {
 public:
  FileObject(UniqueFd fd, std::string hostPath, DWORD access, ShareClaim claim, bool deleteOnClose)
      : fd_(std::move(fd)),
        hostPath_(std::move(hostPath)),
        access_(access),
        claim_(std::move(claim)),
        deleteOnClose_(deleteOnClose) {}
  ~FileObject() override;

  int Fd() const { return fd_.get(); }
  bool CanRead() const { return (access_ & GENERIC_READ) != 0; }
  bool CanWrite() const { return (access_ & GENERIC_WRITE) != 0; }

 private:
  UniqueFd fd_;
  std::string hostPath_;
  DWORD access_;
  ShareClaim claim_;
  bool deleteOnClose_;
};

// The file object of a handle; sets ERROR_INVALID_HANDLE when there is none.
std::shared_ptr<FileObject> LookupFile(HANDLE handle);

}  // namespace platform::kernel
