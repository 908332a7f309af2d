#include "file_data_handler.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core_blocks.h"
#include "platform/file_descriptors.h"
#include "win/kernel.h"

namespace file_component {

std::int32_t FileDataHandler::SetDataRef(BlockHandle dataRef) {
  if (open()) return kDataHandlerErrParameter;
  std::optional<std::string> path = TextOfBlock(dataRef);
  if (!path || path->empty()) return kDataHandlerErrParameter;
  path_ = std::move(path);
  given_.Reset();
  return 0;
}

std::int32_t FileDataHandler::GetDataRef(BlockHandle* dataRef) const {
  *dataRef = 0;
  // A file given by handle has no path to hand on.
  if (!path_) return kDataHandlerErrParameter;
  *dataRef = NewBlockWithText(*path_);
  return *dataRef != 0 ? 0 : kDataHandlerErrNoMemory;
}

std::int32_t FileDataHandler::SetFileHandle(void* file) {
  if (open()) return kDataHandlerErrParameter;
  // A copy of our own: the caller may close its handle whenever it likes.
  platform::UniqueFd copy(platformDuplicateFileDescriptor(file));
  if (!copy) return kDataHandlerErrParameter;
  given_ = std::move(copy);
  path_.reset();
  return 0;
}

std::int32_t FileDataHandler::CanUseDataRef(BlockHandle dataRef, std::uint32_t* capabilities) {
  *capabilities = 0;
  if (dataRef != 0) {
    const std::optional<std::string> path = TextOfBlock(dataRef);
    if (!path || path->empty()) return kDataHandlerErrParameter;
  }
  *capabilities = kCapabilities;
  return 0;
}

std::int32_t FileDataHandler::OpenForRead() {
  if (open()) return kDataHandlerErrParameter;
  if (given_) {
    file_ = std::move(given_);
    return 0;
  }
  if (!path_) return kDataHandlerErrParameter;
  // The layer finds the path (drive table, names in any case, the per-user
  // overlay); reads then go to the descriptor behind it.
  const HANDLE handle = CreateFileA(path_->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return kDataHandlerErrNoFile;
  platform::UniqueFd descriptor(platformDuplicateFileDescriptor(handle));
  CloseHandle(handle);
  if (!descriptor) return kDataHandlerErrNoFile;
  struct stat facts {};
  if (fstat(descriptor.get(), &facts) != 0 || !S_ISREG(facts.st_mode)) return kDataHandlerErrNoFile;
  file_ = std::move(descriptor);
  return 0;
}

std::int32_t FileDataHandler::CloseForRead() {
  if (!open()) return kDataHandlerErrParameter;
  scheduled_.CancelAll();
  file_.Reset();
  return 0;
}

std::int64_t FileDataHandler::Length() const {
  struct stat facts {};
  return fstat(file_.get(), &facts) == 0 ? static_cast<std::int64_t>(facts.st_size) : -1;
}

std::int32_t FileDataHandler::ReadNow(void* destination, std::uint32_t offset, std::uint32_t count) const {
  if (!open()) return kDataHandlerErrParameter;
  if (count == 0) return 0;
  if (destination == nullptr) return kDataHandlerErrParameter;
  const std::int64_t length = Length();
  if (length < 0) return kDataHandlerErrIO;
  // All or nothing: a caller never gets a buffer only partly filled.
  if (std::int64_t{offset} + count > length) return kDataHandlerErrEndOfFile;
  auto* bytes = static_cast<char*>(destination);
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t got = pread(file_.get(), bytes + done, count - done, static_cast<off_t>(offset) + done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return kDataHandlerErrIO;
    }
    if (got == 0) return kDataHandlerErrEndOfFile;  // the file shrank meanwhile
    done += static_cast<std::uint32_t>(got);
  }
  return 0;
}

std::int32_t FileDataHandler::Schedule(const CinDataReadArgs& args) {
  if (!open()) return kDataHandlerErrParameter;
  const ScheduledRead read{args.destination, args.offset, args.count, args.refCon, args.completion};
  return scheduled_.Add(read) ? 0 : kDataHandlerErrNoMemory;
}

std::int32_t FileDataHandler::Read(const CinDataReadArgs& args) {
  if (args.schedule != nullptr) return Schedule(args);
  return ReadNow(args.destination, args.offset, args.count);
}

std::int32_t FileDataHandler::Task() {
  if (!open()) return 0;
  scheduled_.RunAll([this](const ScheduledRead& read) {
    if (read.destination != nullptr) return ReadNow(read.destination, read.offset, read.count);
    // Read ahead: the machine brings the bytes into memory meanwhile.
    return HintRange(read.offset, read.count);
  });
  return 0;
}

std::int32_t FileDataHandler::CancelReads() {
  scheduled_.CancelAll();
  return 0;
}

std::int32_t FileDataHandler::PrepareToPlay() const { return open() ? 0 : kDataHandlerErrParameter; }

std::int32_t FileDataHandler::GetSize(std::uint32_t* size) const {
  *size = 0;
  if (!open()) return kDataHandlerErrParameter;
  const std::int64_t length = Length();
  if (length < 0) return kDataHandlerErrIO;
  // Offsets are 32-bit: whatever lies beyond 4 GB cannot be reached anyway.
  *size = length > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(length);
  return 0;
}

std::int32_t FileDataHandler::HintRange(std::uint32_t offset, std::uint32_t count) const {
  if (!open()) return kDataHandlerErrParameter;
  // Only advice: the machine may ignore it, and a refusal changes no read.
  posix_fadvise(file_.get(), static_cast<off_t>(offset), static_cast<off_t>(count), POSIX_FADV_WILLNEED);
  return 0;
}

}  // namespace file_component
