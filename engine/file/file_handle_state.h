// Checking FileHandle records and entering a file for an operation.
#pragma once

#include "file/file_state.h"

namespace vorlak::file {

// The record when it is an open file that is not lent out; null otherwise.
FileHandle* CheckFile(FileHandle* file);
// The same, lent out or not.
FileHandle* CheckOpenFile(FileHandle* file);

// Closes the Windows handle if still open, deletes the file's mutex, unlinks
// and frees the record.
void ReleaseFile(FileHandle* file);

// Entering a file: its mutex, then its drive's mutex; left in reverse.
class FileEntry {
 public:
  explicit FileEntry(FileHandle& file)
      : fileHold_(file.lock), driveHold_(file.volume->drive != nullptr ? file.volume->drive->lock : nullptr) {}
  OsErr error() const { return fileHold_.error() != 0 ? fileHold_.error() : driveHold_.error(); }

 private:
  MutexHold fileHold_;
  MutexHold driveHold_;
};

}  // namespace vorlak::file
