// Loading, releasing, reading and detaching resource data.
#include <algorithm>
#include <cstring>

#include "mem/locked_handle.h"
#include "res/archive_store.h"
#include "res/request_queue.h"
#include "res/res_state.h"

using namespace vorlak::res;

namespace {

// Reads the resource's bytes from the file into the handle (already of the
// resource's size).
ResErr FillHandle(const ResolvedRef& r, MemHandle handle) {
  const FileEntry& entry = r.Entry();
  if (entry.size == 0) return 0;
  const vorlak::mem::LockedHandle data(handle);
  if (data.data() == nullptr) return memGetError();
  FileLockHold lock(r.map->file);
  return lock.error() != 0 ? lock.error() : ReadAt(r.map->file, entry.offset, data.data(), entry.size);
}

// Brings the resource's data into its handle: the one it owns (emptied by a
// purge, or out of date after a write) keeps its number; else a new one.
ResErr EnsureLoaded(const ResolvedRef& r) {
  ResourceStatus& status = r.Status();
  if (status.loaded) return 0;
  const FileEntry& entry = r.Entry();
  if (status.ownsData) {
    const MemHandle handle = status.data;
    if (memGetHandleSize(handle) != static_cast<std::int32_t>(entry.size) && memResizeHandle(handle, entry.size) != 0) {
      // A holder that keeps the handle locked keeps what it locked; the
      // handle stays out of date, and the first load once it is unlocked
      // brings the new bytes. Reads meanwhile go to the file.
      return memGetError() == kMemErrLocked ? 0 : memGetError();
    }
    if (const ResErr error = FillHandle(r, handle)) {
      memResizeHandle(handle, 0);
      return error;
    }
    status.loaded = true;
    // The file's bytes now: the resource's flags say whether they may go.
    if (status.replacement) {
      status.replacement = false;
      memSetPurgeable(handle, (entry.flags & kEntryPurgeable) != 0 ? 1 : 0);
    }
    return 0;
  }
  const MemHandle handle = memAllocHandle(entry.size);
  if (handle == 0) return memGetError();
  if (const ResErr error = FillHandle(r, handle)) {
    memFreeHandle(handle);
    return error;
  }
  AdoptData(*r.map, r.fileIndex, handle, (entry.flags & kEntryPurgeable) != 0);
  return 0;
}

}  // namespace

MemHandle resLoad(ResRef ref, int count) {
  ResolvedRef r{};
  if (!Resolve(ref, r)) {
    SetError(kResErrBadRef);
    return 0;
  }
  if (const ResErr error = EnsureLoaded(r)) {
    SetError(error);
    return 0;
  }
  // Requests waiting for the resource need not read it again.
  CompleteRequestsFor(*r.map, r.fileIndex);
  ResourceStatus& status = r.Status();
  const MemHandle data = status.data;
  ResErr error = 0;
  if (count != 0) {
    if (status.uses == 255) error = kResErrInUse;
    else ++status.uses;
  }
  SetError(error);
  DeliverNotices();
  return error == 0 ? data : 0;
}

ResErr resRelease(ResRef ref, int count) {
  ResolvedRef r{};
  if (!Resolve(ref, r)) return SetError(kResErrBadRef);
  ResourceStatus& status = r.Status();
  if (count != 0 && status.uses == 0) return SetError(kResErrInUse);
  if (count != 0) --status.uses;
  return SetError(status.uses == 0 ? FreeOwnedData(*r.map, r.fileIndex, false) : 0);
}

ResErr resRead(ResRef ref, void* buffer, std::uint32_t* length, std::uint32_t offset) {
  ResolvedRef r{};
  if (length == nullptr) return SetError(kResErrBadRef);
  const std::uint32_t asked = *length;
  *length = 0;
  if (!Resolve(ref, r)) return SetError(kResErrBadRef);
  const ResourceStatus& status = r.Status();
  // Loaded data may differ in size from the file's copy (a replacement
  // handle): its own size bounds the read.
  const std::int32_t loadedSize = status.loaded ? memGetHandleSize(status.data) : -1;
  const std::uint32_t size = loadedSize >= 0 ? static_cast<std::uint32_t>(loadedSize) : r.Entry().size;
  const std::uint32_t count = offset >= size ? 0 : std::min(asked, size - offset);
  if (count > 0) {
    if (loadedSize >= 0) {
      std::memcpy(buffer, static_cast<const std::uint8_t*>(memGetPointer(status.data)) + offset, count);
    } else {
      FileLockHold lock(r.map->file);
      if (lock.error() != 0) return SetError(lock.error());
      if (const ResErr error = ReadAt(r.map->file, r.Entry().offset + offset, buffer, count)) return SetError(error);
    }
  }
  *length = count;
  return SetError(count < asked ? kResErrPastEnd : 0);
}

ResErr resGetFileLocation(ResRef ref, FileHandle** file, std::uint32_t* offset, std::uint32_t* size) {
  ResolvedRef r{};
  if (!Resolve(ref, r)) return SetError(kResErrBadRef);
  if (file != nullptr) *file = r.map->file;
  if (offset != nullptr) *offset = r.Entry().offset;
  if (size != nullptr) *size = r.Entry().size;
  return SetError(0);
}

MemHandle resDetachData(ResRef ref, MemHandle newHandle) {
  constexpr MemHandle kFailed = 0xFFFF;
  ResolvedRef r{};
  if (!Resolve(ref, r)) {
    SetError(kResErrBadRef);
    return kFailed;
  }
  if (newHandle != 0) {
    const std::uint16_t purgeClass = memGetPurgeClass(newHandle);
    if (purgeClass == 0xFFFF || memIsValidHandle(newHandle) == 0) {
      SetError(memGetError() != 0 ? memGetError() : kMemErrBadHandle);
      return kFailed;
    }
    if (purgeClass != 0) {
      SetError(kResErrHasPurgeClass);
      return kFailed;
    }
  }
  ResErr error = FlagsRefuseChange(r.Entry().flags);
  if (error == 0 && r.Status().uses != 0) error = kResErrInUse;
  if (error != 0) {
    SetError(error);
    return kFailed;
  }
  CancelRequestsFor(*r.map, r.fileIndex);
  ResourceStatus& status = r.Status();
  MemHandle old = 0;
  if (status.ownsData) {
    old = status.data;
    // The caller owns it now: it may free it, and no purge takes it away.
    memSetPurgeClass(old, 0);
    memSetPurgeable(old, 0);
    ForgetData(*r.map, r.fileIndex);
  }
  // A replacement exists nowhere but in memory: purging it would lose it,
  // so it is never purgeable.
  if (newHandle != 0) {
    AdoptData(*r.map, r.fileIndex, newHandle, false);
    status.replacement = true;
  }
  SetError(0);
  DeliverNotices();
  return old;
}
