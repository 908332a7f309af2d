// An archive opened read-only for as long as the object lives, and closed
// (forced) when it goes; get() is 0 when the file could not be opened.
#pragma once

#include "res/res.h"

class ReadOnlyArchive {
 public:
  explicit ReadOnlyArchive(const FileSpec& file) : archive_(resOpenArchive(file, 1)) {}
  ~ReadOnlyArchive() {
    if (archive_ != 0) resCloseArchive(archive_, 0, 1);
  }
  ReadOnlyArchive(const ReadOnlyArchive&) = delete;
  ReadOnlyArchive& operator=(const ReadOnlyArchive&) = delete;

  ResArchive get() const { return archive_; }

 private:
  ResArchive archive_;
};
