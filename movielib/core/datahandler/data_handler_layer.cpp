/*
 * Opens and manages the library's data-handler instances. An open picks a handler component that
 * can read, opens an instance, adds it to the open-handler list and wraps it in a record block
 * whose handle goes back to the caller. PendingOpen holds each of these as it is taken and gives
 * them back unless Keep hands the record over, so OpenThrough only writes the out handle after
 * every step has succeeded. Closing reverses an open: close for read, remove from the list, close
 * the instance, dispose the record. Every result passes through Recorded before it is returned.
 */
#include "datahandler/data_handler_layer.h"

#include <cstring>
#include <utility>

#include "api_lock.h"
#include "client_records.h"
#include "datahandler/data_handler_record.h"
#include "datahandler/handler_calls.h"
#include "datahandler/handler_choice.h"
#include "datahandler/locked_block.h"
#include "datahandler/open_handler_list.h"

namespace cincore {
namespace {

// The library asks only to read, of any subtype.
constexpr std::uint32_t kRequested = kDataHandlerCanRead;
constexpr FourCharCode kAnySubtype = 0;

// A block that is disposed when the scope ends.
class ScopedBlock {
 public:
  // A handle of 0 means there is nothing to dispose, so a failed NewBlockWithText can be wrapped
  // as it is.
  explicit ScopedBlock(BlockHandle handle) : handle_(handle) {}
  ~ScopedBlock() {
    if (handle_ != 0) DisposeBlock(handle_);
  }
  ScopedBlock(const ScopedBlock&) = delete;
  ScopedBlock& operator=(const ScopedBlock&) = delete;
  BlockHandle get() const { return handle_; }

 private:
  BlockHandle handle_;
};

// An open in progress: what it took so far is given back unless it is
// kept.
class PendingOpen {
 public:
  PendingOpen() = default;
  // Gives things back in the reverse of Start's order, and each step has its own guard, so a Start
  // that fails partway undoes only what it took.
  ~PendingOpen() {
    if (record_ != 0) DisposeBlock(record_);
    if (listed_) OpenHandlers().Remove(instance_);
    if (instance_ != 0) data_handler::CloseInstance(instance_);
  }
  PendingOpen(const PendingOpen&) = delete;
  PendingOpen& operator=(const PendingOpen&) = delete;

  // Opens the chosen handler, lists it and makes its record.
  std::int16_t Start(BlockHandle dataRef) {
    // 0 means no component qualified; nothing has been taken yet, so nothing is undone.
    const ComponentId component = ChooseDataHandler(dataRef, kAnySubtype, kRequested);
    if (component == 0) return kNoDataHandlerError;
    instance_ = data_handler::OpenInstance(component);
    if (instance_ == 0) return kNoDataHandlerError;
    // If Add fails, listed_ stays false, so the destructor only closes the instance.
    if (!OpenHandlers().Add(instance_)) return kCoreErrNoMemory;
    listed_ = true;
    record_ = NewDataHandlerRecord(instance_);
    return record_ != 0 ? 0 : kCoreErrNoMemory;
  }
  ComponentInstance instance() const { return instance_; }
  // Clearing instance_ and listed_ leaves the destructor nothing to undo; the record goes to the
  // caller and record_ becomes 0.
  BlockHandle Keep() {
    instance_ = 0;
    listed_ = false;
    return std::exchange(record_, 0);
  }

 private:
  ComponentInstance instance_ = 0;
  bool listed_ = false;
  BlockHandle record_ = 0;
};

// Narrows the handler's 32-bit error to 16 bits and returns what RecordError gives back.
std::int16_t Recorded(std::int32_t error) { return RecordError(static_cast<std::int16_t>(error)); }

// The steps every open shares around the handler-specific ones, which
// answer the handler's error.
template <typename Steps>
std::int16_t OpenThrough(BlockHandle dataRef, BlockHandle* out, Steps steps) {
  // Steps run only after Start succeeds. If SetDataRef fails with error e, out is not written, the
  // destructor undoes the open, and e is what gets recorded.
  PendingOpen open;
  std::int32_t error = open.Start(dataRef);
  if (error == 0) error = steps(open.instance());
  if (error == 0) *out = open.Keep();
  return Recorded(error);
}

}  // namespace

std::int16_t OpenDataHandlerForFile(const char* path, BlockHandle* out) {
  if (out == nullptr || path == nullptr) return Recorded(kCoreErrParameter);
  // The path block is disposed when this function returns, so the handler must keep whatever it
  // needs from it during SetDataRef.
  const ScopedBlock dataRef(NewBlockWithText(path));
  if (dataRef.get() == 0) return Recorded(kCoreErrNoMemory);
  return OpenThrough(dataRef.get(), out, [&dataRef](ComponentInstance instance) {
    std::int32_t error = data_handler::SetDataRef(instance, dataRef.get());
    if (error == 0) error = data_handler::OpenForRead(instance);
    return error;
  });
}

std::int16_t OpenDataHandlerForFileHandle(void* file, std::uint32_t, BlockHandle* out) {
  if (out == nullptr) return Recorded(kCoreErrParameter);
  // There is no path here, so the handler is chosen with a 0 data reference.
  return OpenThrough(0, out, [file](ComponentInstance instance) {
    std::int32_t error = data_handler::SetFileHandle(instance, file);
    if (error == 0) error = data_handler::OpenForRead(instance);
    // Task's result is not checked, so the error returned is the one from the open.
    if (error == 0) data_handler::Task(instance);
    return error;
  });
}

std::int16_t CloneDataHandlerRecord(BlockHandle record, BlockHandle* out) {
  if (out == nullptr) return Recorded(kCoreErrParameter);
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record);
  if (instance == 0) return Recorded(kBadDataHandlerRecord);
  // GetDataRef hands back a new block holding the path, which ScopedBlock disposes. An instance
  // opened from a file handle has no path, so cloning it fails here.
  BlockHandle path = 0;
  const std::int32_t error = data_handler::GetDataRef(instance, &path);
  if (error != 0) return Recorded(error);
  const ScopedBlock dataRef(path);
  const LockedBlock text(dataRef.get());
  // The text is only used as a C string if a NUL lies within the block; an empty or unterminated
  // block counts as a bad record.
  if (text.size() == 0 || std::memchr(text.address(), '\0', text.size()) == nullptr) {
    return Recorded(kBadDataHandlerRecord);
  }
  return OpenDataHandlerForFile(static_cast<const char*>(text.address()), out);
}

std::int16_t CloseDataHandlerRecord(BlockHandle record) {
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record);
  if (instance == 0) return Recorded(kBadDataHandlerRecord);
  // The record is disposed even when CloseForRead fails; the handler's result is still what gets
  // recorded.
  const std::int32_t result = data_handler::CloseForRead(instance);
  OpenHandlers().Remove(instance);
  data_handler::CloseInstance(instance);
  DisposeBlock(record);
  return Recorded(result);
}

std::int16_t DataHandlerPrepareToPlay(BlockHandle record) {
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record);
  if (instance == 0) return Recorded(kBadDataHandlerRecord);
  return Recorded(data_handler::PrepareToPlay(instance));
}

bool ReadMovieData(BlockHandle record, void* destination, std::uint32_t offset, std::uint32_t count) {
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record);
  // A handle that names no record gives false, but no error is recorded.
  if (instance == 0) return false;
  const std::int32_t error = data_handler::Read(instance, destination, offset, count);
  if (error == 0) return true;
  Recorded(error);
  return false;
}

void TaskAllDataHandlers() {
  HeldApiLock held;
  // Walks a snapshot taken once, in the list's order, while the library's lock is held.
  for (const ComponentInstance instance : OpenHandlers().Snapshot()) data_handler::Task(instance);
}

// Only removes the entries from the list; no instance is closed here.
void ForgetOpenDataHandlers() { OpenHandlers().Clear(); }

}  // namespace cincore
