// Checking file handles and entering a file for an operation.
#pragma once

#include "file/file_state.h"

namespace vorlak::file {

// The record of an open file that is not lent out; null otherwise.
FileRecord* CheckFile(const FileHandle* handle);
// The same, lent out or not.
FileRecord* CheckOpenFile(const FileHandle* handle);

// Closes the Windows handle if still open, deletes the file's mutex, unlinks
// and frees the record.
void ReleaseFile(FileRecord* file);

// Entering a file: its mutex, then its drive's mutex; left in reverse.
class FileEntry {
 public:
  explicit FileEntry(FileRecord& file)
      : fileHold_(file.lock), driveHold_(file.volume->drive != nullptr ? file.volume->drive->lock : nullptr) {}
  OsErr error() const { return fileHold_.error() != 0 ? fileHold_.error() : driveHold_.error(); }

 private:
  MutexHold fileHold_;
  MutexHold driveHold_;
};

}  // namespace vorlak::file
