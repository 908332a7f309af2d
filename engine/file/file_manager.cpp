// Start and stop of the file manager.
#include <string>

#include "file/device_notices.h"
#include "file/file_handle_state.h"

namespace vorlak::file {

namespace {

FileErr BuildDirectorySpecs() {
  FileState& state = State();
  char text[MAX_PATH + 1] = "";
  if (GetCurrentDirectoryA(sizeof text, text) == 0) return kFileErrPathNotFound;
  state.current = FileSpec(text);
  if (state.current.IsEmpty()) return fileGetError();

  const DWORD length = GetModuleFileNameA(nullptr, text, sizeof text);
  if (length == 0 || length >= sizeof text - 1) return kFileErrBadPath;
  state.application = FileSpec(FileSpec(text), "..");
  if (state.application.IsEmpty()) return fileGetError();

  const DWORD tempLength = GetTempPathA(sizeof text, text);
  if (tempLength == 0 || tempLength >= sizeof text) return kFileErrPathNotFound;
  std::string temporary(text);
  if (temporary.size() > 3 && temporary.back() == '\\') temporary.pop_back();
  state.temporary = FileSpec(temporary.c_str());
  if (state.temporary.IsEmpty()) return fileGetError();

  state.system = state.application;
  return 0;
}

void ReleaseDirectorySpecs() {
  for (FileSpec* spec : StandardDirectories()) *spec = FileSpec();
}

void CloseVwin32() {
  FileState& state = State();
  if (state.vwin32 != nullptr) CloseHandle(state.vwin32);
  state.vwin32 = nullptr;
}

// Undoes what start-up made, in reverse.
void ReleaseAll() {
  FileState& state = State();
  ReleaseDirectorySpecs();
  FreeAllVolumes();
  FreeDriveTable();
  StopCachedWorker();
  if (state.mutex != nullptr) osDeleteObject(state.mutex);
  state.mutex = nullptr;
  CloseVwin32();
  SetErrorMode(0);
}

// Files still open would outlive their volumes. A loan ends here too.
void CloseAllFiles() {
  while (!State().openFiles.empty()) {
    FileHandle* file = State().openFiles.front();
    file->borrowed = 0;
    fileClose(file, 1);
    // Not even a forced close got through (no mutex could be had).
    if (!State().openFiles.empty() && State().openFiles.front() == file) ReleaseFile(file);
  }
}

}  // namespace

}  // namespace vorlak::file

using namespace vorlak::file;

FileErr fileInit() {
  FileState& state = State();
  if (state.initialised) return SetError(0);
  // The device for media locking and ejection. Where it is missing, media
  // are neither locked nor ejected by the program.
  HANDLE device = CreateFileA("\\\\.\\VWIN32", 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  state.vwin32 = device != INVALID_HANDLE_VALUE ? device : nullptr;
  SetErrorMode(SEM_FAILCRITICALERRORS);
  state.lastError = 0;
  state.mediaLocking = true;
  state.noticeCounter = 0;
  state.requestHook = nullptr;
  state.active = 0;

  state.mutex = osCreateMutex(1);
  FileErr error = state.mutex == nullptr ? osGetThreadError() : 0;
  if (error == 0) error = BuildDriveTable();
  if (error == 0) error = BuildDirectorySpecs();
  if (error != 0) {
    ReleaseAll();
    return SetError(error);
  }
  state.previousWindowProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(gOsSystemInfo.hiddenWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&DeviceChangeProc)));
  state.initialised = true;
  state.previousActivateHook = nullptr;
  if (osIsActive() != 0) ActivationHook(0, 1);
  state.previousActivateHook = osSetActivateHook(&ActivationHook);
  return SetError(0);
}

void fileTerm() {
  FileState& state = State();
  if (!state.initialised) return;
  state.noticeCounter = -1;
  CloseAllFiles();
  osDisableThreadSwitching();
  SetWindowLongPtrA(gOsSystemInfo.hiddenWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(state.previousWindowProc));
  state.previousWindowProc = nullptr;
  osSetActivateHook(state.previousActivateHook);
  state.previousActivateHook = nullptr;
  state.active = 0;
  UnlockAllMedia();
  ReleaseAll();
  osEnableThreadSwitching();
  state.requestHook = nullptr;
  state.initialised = false;
}
