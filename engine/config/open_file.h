// An open file of the file manager, closed when the scope ends unless it
// was closed already.
#pragma once

#include <utility>

#include "file/file.h"

namespace vorlak::config {

class OpenFile {
 public:
  explicit OpenFile(FileHandle* file) : file_(file) {}
  ~OpenFile() {
    if (file_ != nullptr) fileClose(file_, 1);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  FileHandle* get() const { return file_; }
  FileErr Close() { return fileClose(std::exchange(file_, nullptr), 0); }

 private:
  FileHandle* file_;
};

}  // namespace vorlak::config
