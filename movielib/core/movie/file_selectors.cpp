// Movie files: a file opened through the best data handler, and movies
// read from it (or from an open file at an offset). A movie file is a
// 4-byte block of the caller's block table holding the file's
// data-handler record.
#include <cstring>

#include "block_table.h"
#include "client_records.h"
#include "movie/movie_file_services.h"
#include "movie/movie_life.h"
#include "movie/movie_routines.h"
#include "movie/movie_selector_routines.h"

namespace cincore {
namespace {

// The data-handler record a movie file holds; false when its block cannot
// be locked.
bool ReadFileBlock(BlockTable& table, CinMovieFile file, std::uint32_t* record) {
  // A block too small to hold the record is refused before it is locked.
  if (table.Size(file) < sizeof *record) return false;
  // The lock state is kept: the block is unlocked only if this call locked it, so a block the
  // caller locked stays locked.
  const bool wasLocked = (table.Flags(file) & CIN_BLOCK_LOCKED) != 0;
  if (!wasLocked) table.Lock(file);
  const void* data = table.Pointer(file);
  if (data != nullptr) std::memcpy(record, data, sizeof *record);
  if (!wasLocked) table.Unlock(file);
  return data != nullptr;
}

// Reads a movie through the record (a clone or a new record the movie then
// owns) and publishes it.
std::int32_t ReadNewMovie(CinMovie* out, std::uint32_t dataHandlerRecord, std::uint32_t offset, std::uint32_t flags,
                          std::int16_t* changed) {
  std::unique_ptr<MovieRecord> movie = NewMovieRecord();
  if (!movie) {
    // The record is closed here because no movie exists to hold it.
    CurrentMovieFileServices().Close(dataHandlerRecord);
    return RecordCallerError(kCoreErrNoMemory);
  }
  movie->dataHandlerRecord = dataHandlerRecord;
  if (const std::int32_t error = CurrentMovieFileServices().ReadMovie(*movie, offset); error != 0) {
    // A read failure disposes the partly read movie and reports the read's error.
    DisposeMovieRecord(std::move(movie));
    return RecordCallerError(error);
  }
  const CinMovie number = PublishMovie(std::move(movie));
  // A movie that cannot be published reports kCoreErrNoMemory.
  if (number == 0) return RecordCallerError(kCoreErrNoMemory);
  *out = number;
  if (changed != nullptr) *changed = 0;
  // The movie is made active only when the caller's flags ask for it.
  if ((flags & CIN_NEW_MOVIE_ACTIVE) != 0) SetMovieActiveState(*ValidateMovie(number), true);
  return 0;
}

}  // namespace

std::int32_t OpenMovieFileRoutine(void* args) {
  auto* a = ArgsOf<CinOpenMovieFileArgs>(args);
  if (a == nullptr || a->file == nullptr) return RecordCallerError(kCoreErrParameter);
  BlockTable* table = OwnBlockTable(GetClientRecord());
  if (table == nullptr) return RecordCallerError(kCoreErrNotClient);
  // The file block is made and handed out before the open is tried, so even a failed open leaves
  // the caller a block holding record 0.
  const BlockHandle file = table->New(sizeof(std::uint32_t));
  if (file == 0) return RecordCallerError(kCoreErrNoMemory);
  *a->file = file;
  std::uint32_t record = 0;
  // Without a path no open is tried and the result is kCoreErrNoDataHandler.
  const std::int32_t error = a->path != nullptr ? CurrentMovieFileServices().OpenForFile(a->path, &record)
                                                : kCoreErrNoDataHandler;
  table->Lock(file);
  if (void* data = table->Pointer(file)) std::memcpy(data, &record, sizeof record);
  table->Unlock(file);
  return error != 0 ? RecordCallerError(error) : 0;
}

std::int32_t CloseMovieFileRoutine(void* args) {
  auto* a = ArgsOf<CinMovieFileArgs>(args);
  BlockTable* table = OwnBlockTable(GetClientRecord());
  // Any failure to reach the file's block reports kCoreErrMovieFileLocked.
  if (a == nullptr || table == nullptr) return RecordCallerError(kCoreErrMovieFileLocked);
  std::uint32_t record = 0;
  if (!ReadFileBlock(*table, a->file, &record)) return RecordCallerError(kCoreErrMovieFileLocked);
  // A record of 0 (a failed open) reports kCoreErrBadMovie, yet the block is still disposed.
  const std::int32_t error = record != 0 ? CurrentMovieFileServices().Close(record) : kCoreErrBadMovie;
  table->Dispose(a->file);
  return error != 0 ? RecordCallerError(error) : 0;
}

std::int32_t NewMovieFromFileRoutine(void* args) {
  auto* a = ArgsOf<CinNewMovieFromFileArgs>(args);
  if (a == nullptr || a->movie == nullptr) return RecordCallerError(kCoreErrParameter);
  BlockTable* table = OwnBlockTable(GetClientRecord());
  std::uint32_t record = 0;
  if (table == nullptr || !ReadFileBlock(*table, a->file, &record)) return RecordCallerError(kCoreErrBadMovie);
  std::uint32_t clone = 0;
  // Each movie read from the file gets a clone of its record, leaving the file's own record for
  // later movies and for CloseMovieFile.
  if (const std::int32_t error = CurrentMovieFileServices().Clone(record, &clone); error != 0)
    return RecordCallerError(error);
  return ReadNewMovie(a->movie, clone, 0, a->flags, a->changed);
}

std::int32_t NewMovieFromFileHandleRoutine(void* args) {
  auto* a = ArgsOf<CinNewMovieFromHandleArgs>(args);
  if (a == nullptr || a->movie == nullptr) return RecordCallerError(kCoreErrParameter);
  std::uint32_t record = 0;
  if (const std::int32_t error = CurrentMovieFileServices().OpenForFileHandle(a->fileHandle, &record); error != 0)
    return RecordCallerError(error);
  // A movie read from a file handle has no changed flag to clear.
  return ReadNewMovie(a->movie, record, a->offset, a->flags, nullptr);
}

}  // namespace cincore
