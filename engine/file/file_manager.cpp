// Start and stop of the file manager.
#include <algorithm>
#include <string>
#include <string_view>

#include "file/device_notices.h"
#include "file/file_handle_state.h"

namespace vorlak::file {

namespace {

// A text from a call that answers the length it needs when the buffer is
// too small; empty when the call fails.
template <typename Call>
std::string AnswerOfAnyLength(Call call) {
  std::string text(MAX_PATH + 1, '\0');
  for (;;) {
    const DWORD length = call(static_cast<DWORD>(text.size()), text.data());
    if (length == 0) return {};
    if (length < text.size()) return text.substr(0, length);
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
  }
}

// The program file's path, however long.
std::string ProgramPath() {
  std::string text(MAX_PATH + 1, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return {};
    if (length < text.size() - 1) return text.substr(0, length);
    text.assign(text.size() * 2, '\0');
  }
}

// A name Windows takes as another one: it drops a trailing dot or space.
bool EndsOddly(std::string_view name) { return !name.empty() && (name.back() == '.' || name.back() == ' '); }

// A folder of the machine as the game can name it: the folder itself, or,
// when its path is not valid here (a name with characters the naming rules
// refuse, a trailing dot or space, a path too long), its nearest ancestor
// that is. Paths start with a drive's root, three characters long.
FileSpec UsableFolder(std::string path) {
  constexpr std::size_t kRootLength = 3;
  for (std::size_t start = kRootLength; start < path.size();) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    if (EndsOddly(std::string_view(path).substr(start, end - start))) {
      path.resize(std::max(start - 1, kRootLength));
      break;
    }
    start = end + 1;
  }
  for (;;) {
    FileSpec spec(path.c_str());
    const std::size_t slash = path.find_last_of('\\');
    if (!spec.IsEmpty() || path.size() <= kRootLength || slash == std::string::npos) return spec;
    path.resize(std::max(slash, kRootLength));
  }
}

FileErr BuildDirectorySpecs() {
  FileState& state = State();
  const std::string current = AnswerOfAnyLength([](DWORD size, char* text) { return GetCurrentDirectoryA(size, text); });
  if (current.empty()) return kFileErrPathNotFound;
  state.current = UsableFolder(current);
  if (state.current.IsEmpty()) return fileGetError();

  std::string program = ProgramPath();
  const std::size_t slash = program.find_last_of('\\');
  if (slash == std::string::npos) return kFileErrBadPath;
  program.resize(std::max<std::size_t>(slash, 3));
  state.application = UsableFolder(program);
  if (state.application.IsEmpty()) return fileGetError();

  std::string temporary = AnswerOfAnyLength([](DWORD size, char* text) { return GetTempPathA(size, text); });
  if (temporary.empty()) return kFileErrPathNotFound;
  if (temporary.size() > 3 && temporary.back() == '\\') temporary.pop_back();
  state.temporary = UsableFolder(temporary);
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
    FileRecord* file = State().openFiles.front().get();
    file->borrowed = 0;
    fileClose(file->Handle(), 1);
    // Not even a forced close got through (no mutex could be had).
    if (!State().openFiles.empty() && State().openFiles.front().get() == file) ReleaseFile(file);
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

  state.mutex = vorlak::threads::CreateRankedMutex(platform::LockRank::kEngineOpenFiles);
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
