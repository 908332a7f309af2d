// Volume requests: asking the game, through its hook, to supply a missing
// disc or to let a failed operation be tried again.
#include <cstdio>
#include <string>

#include "file/file_state.h"

namespace vorlak::file {

namespace {

std::int32_t RequestKindOf(FileErr error) {
  switch (error) {
    case kFileErrSystem: return kVolumeRequestSystemError;
    case kFileErrDriveLocked: return kVolumeRequestDriveLocked;
    case kFileErrMediumMissing: return kVolumeRequestMissingVolume;
    case kFileErrWriteProtected: return kVolumeRequestWriteProtected;
    default: return 0;
  }
}

// The volume of a network path: the registered share of its server.
VolumeRecord* NetworkVolumeOf(std::string_view path) {
  ShareName share;
  std::size_t rest = 0;
  if (!ParseShare(path, &share, &rest)) return nullptr;
  for (const auto& volume : State().volumes) {
    if (volume->drive == nullptr && EqualsIgnoringCase(volume->server, share.server) &&
        EqualsIgnoringCase(volume->share, share.share)) {
      return volume.get();
    }
  }
  return nullptr;
}

}  // namespace

bool RaiseVolumeRequest(std::int32_t kind, DriveEntry* drive, VolumeRecord* volume, const char* text) {
  FileState& state = State();
  if (state.noticeCounter < 0 || state.requestHook == nullptr) return false;
  FileVolume* const handle = HandleOf(volume);
  const VolumeRequest request{kind, 1, drive != nullptr ? drive->number : 0, handle, text};
  // While a missing volume is asked for, its drive holds no known volume.
  const bool forget = kind == kVolumeRequestMissingVolume && drive != nullptr && volume != nullptr;
  if (forget) drive->volume = nullptr;
  bool retry = false;
  try {
    retry = state.requestHook(&request) != 0;
  } catch (...) {
    retry = false;
  }
  // The hook may have unmounted the volume meanwhile.
  if (forget && retry) drive->volume = CheckVolume(handle);
  return retry;
}

bool OfferFailure(std::string_view nativePath, DWORD win32Error) {
  const std::int32_t kind = RequestKindOf(MapWin32Error(win32Error));
  if (kind == 0) return false;
  DriveEntry* drive = DriveOfPath(nativePath);
  VolumeRecord* volume = drive != nullptr ? drive->volume : IsNetworkPath(nativePath) ? NetworkVolumeOf(nativePath) : nullptr;
  char text[64] = "";
  if (kind == kVolumeRequestSystemError) {
    std::snprintf(text, sizeof text, "General system error #%ld.", static_cast<long>(win32Error));
  }
  return RaiseVolumeRequest(kind, drive, volume, kind == kVolumeRequestSystemError ? text : nullptr);
}

void StopCachedWorker() {
  std::unique_ptr<WorkerThread>& cached = State().workers.cached;
  if (cached != nullptr) osWorkerStop(cached.get());
  cached.reset();
}

}  // namespace vorlak::file
