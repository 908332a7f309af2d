// The library's side of data handlers: opening a file for reading through
// the best handler (by path or by OS file handle), cloning and closing such
// an open, reading through it, and giving every open handler its turn.
//
// Every routine runs inside the library's lock on a client thread; the
// records are blocks of that client's table. Errors are recorded as the
// client's and returned.
#pragma once

#include <cstdint>

#include "cincore/data_handler_calls.h"

namespace cincore {

inline constexpr std::int16_t kNoDataHandlerError = -2003;   // none qualifies, or the chosen one does not open
inline constexpr std::int16_t kBadDataHandlerRecord = -2010;  // the handle names no record

// The handler's own error, -50 for a null out or path, -108, or -2003.
// A failed open leaves nothing open and nothing listed.
std::int16_t OpenDataHandlerForFile(const char* path, BlockHandle* out);
std::int16_t OpenDataHandlerForFileHandle(void* file, std::uint32_t unused, BlockHandle* out);
// A second, independent open of the record's file (by its path).
std::int16_t CloneDataHandlerRecord(BlockHandle record, BlockHandle* out);
// The handler's close result; the record is gone afterwards.
std::int16_t CloseDataHandlerRecord(BlockHandle record);
std::int16_t DataHandlerPrepareToPlay(BlockHandle record);

// Reads synchronously: true when every byte was read; a handler's error is
// recorded, a handle that names no record only gives false.
bool ReadMovieData(BlockHandle record, void* destination, std::uint32_t offset, std::uint32_t count);

// Each open handler's turn, in opening order (at the start of every movie
// task). Takes the library's lock, which guards the list, whatever thread
// the movie task runs on.
void TaskAllDataHandlers();
// The library's last use ended: the registry closed every instance.
void ForgetOpenDataHandlers();

}  // namespace cincore
