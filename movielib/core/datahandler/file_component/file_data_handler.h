// One instance of the file data handler: a file named by a path (a data
// reference) or given as an OS file handle, opened for reading and read at
// explicit offsets with pread, so no read depends on another's position.
//
// Every call answers 0 or a CinDataHandlerError. Reads, sizes and hints
// need the file open; naming another file needs it closed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cincore/data_handler_calls.h"
#include "platform/unique_fd.h"
#include "scheduled_reads.h"

namespace file_component {

class FileDataHandler {
 public:
  // What a handler that reads files answers for any file it is offered.
  static constexpr std::uint32_t kCapabilities = kDataHandlerCanRead | kDataHandlerReadsWell;
  static constexpr std::int32_t kReadAheadMilliseconds = 1000;

  std::int32_t SetDataRef(BlockHandle dataRef);
  std::int32_t GetDataRef(BlockHandle* dataRef) const;
  std::int32_t SetFileHandle(void* file);
  static std::int32_t CanUseDataRef(BlockHandle dataRef, std::uint32_t* capabilities);

  std::int32_t OpenForRead();
  std::int32_t CloseForRead();
  bool open() const { return static_cast<bool>(file_); }

  std::int32_t Read(const CinDataReadArgs& args);
  std::int32_t Task();
  std::int32_t CancelReads();
  std::int32_t PrepareToPlay() const;
  std::int32_t GetSize(std::uint32_t* size) const;
  std::int32_t HintRange(std::uint32_t offset, std::uint32_t count) const;

 private:
  std::int32_t ReadNow(void* destination, std::uint32_t offset, std::uint32_t count) const;
  std::int32_t Schedule(const CinDataReadArgs& args);
  // The file's length now (it may change under us); -1 when it cannot be had.
  std::int64_t Length() const;

  std::optional<std::string> path_;
  platform::UniqueFd given_;  // from SetFileHandle, until the open takes it
  platform::UniqueFd file_;   // while open for reading
  ScheduledReads scheduled_;
};

}  // namespace file_component
