// Inside the resource manager: serving queued requests, nearest the file's
// current position first, in chunks sized to a time budget.
#pragma once

#include <cstdint>

#include "res/request_queue.h"

namespace vorlak::res {

inline constexpr std::uint32_t kSectorBytes = 2048;

// What one step may read with remainingMs of its budget left: 100 bytes a
// millisecond, rounded up to whole sectors (so at least one sector).
std::uint32_t ChunkBytes(std::uint32_t remainingMs);

// How far one serving call goes.
struct ServeLimit {
  std::int32_t budgetMs = -1;  // -1: no time limit
  std::uint32_t startMs = 0;
  bool oneChunk = false;       // a turn of the reader thread: one chunk, then give way
};

// The archive whose requests come next, from the cursor on round the chain;
// null when none of the kinds asked for has requests.
ArchiveMap* ArchiveToServe(bool threadServiced, bool others);

// Takes the archive's file lock (waiting at most lockTimeoutMs), then serves
// the request nearest the file's position within the limit. False when
// nothing was served (no lock, the archive went away meanwhile, or every
// request is another call's to finish).
bool ServeArchiveOnce(ArchiveMap& map, const ServeLimit& limit, std::int32_t lockTimeoutMs);

}  // namespace vorlak::res
