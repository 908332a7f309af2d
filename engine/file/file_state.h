// The file manager's records and state, shared by its source files.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/handle_registry.h"
#include "file/file.h"
#include "os/threads/os_lock_holds.h"
#include "os/os.h"

namespace vorlak::file {

struct VolumeRecord;
struct FileRecord;
// Volume and file handles are keys here ("FV", "FH"), never addresses.
using VolumeRegistry = HandleRegistry<FileVolume, VolumeRecord, 0x4656>;
using FileRegistry = HandleRegistry<FileHandle, FileRecord, 0x4648>;

// A medium verified this recently is taken to be still in its drive.
inline constexpr std::uint32_t kVerifyIntervalMs = 2000;

struct DriveEntry {
  std::int32_t number = 0;  // 1 = A; 0 for a letter with no drive
  std::uint16_t systemNumber = 0;
  std::uint16_t letter = 0;
  std::uint16_t flags = 0;
  std::uint16_t locked = 0;
  VolumeRecord* volume = nullptr;  // whose medium is in the drive
  OsMutex* lock = nullptr;       // one blocking operation on the drive at a time

  bool Present() const { return number != 0; }
  std::uint16_t Kind() const { return flags & kDriveKindMask; }
  bool Removable() const { return (flags & kDriveRemovableMedium) != 0; }
};

struct VolumeRecord {
  MediumInfo medium{};
  std::uint16_t pinned = 0;
  std::uint32_t lastVerified = 0;
  DriveEntry* drive = nullptr;  // null for a network share
  std::string server;           // network shares only
  std::string share;            // network shares only
  VolumeRegistry::Registration registration;
  FileVolume* Handle() const { return registration.handle(); }
};

struct FileRecord {
  VolumeRecord* volume = nullptr;
  OsMutex* lock = nullptr;  // recursive; the same one fileLock takes
  std::uint16_t mode = 0;
  std::uint16_t borrowed = 0;
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string path;  // native full path
  FileRegistry::Registration registration;
  FileHandle* Handle() const { return registration.handle(); }
};

struct WorkerCache {
  std::unique_ptr<WorkerThread> cached;
};

struct FileState {
  // Before the records, which leave them when destroyed.
  VolumeRegistry volumeHandles;
  FileRegistry fileHandles;
  FileErr lastError = 0;
  bool initialised = false;
  OsMutex* mutex = nullptr;  // guards the open-file list during open and close
  std::vector<DriveEntry> drives;
  std::list<std::unique_ptr<VolumeRecord>> volumes;  // newest first
  std::list<std::unique_ptr<FileRecord>> openFiles;  // newest first
  FileSpec current;
  FileSpec application;
  FileSpec system;
  FileSpec temporary;
  HANDLE vwin32 = nullptr;
  WorkerCache workers;
  OsActivateHook previousActivateHook = nullptr;
  WNDPROC previousWindowProc = nullptr;
  FileVolumeRequestHook requestHook = nullptr;
  std::uint16_t active = 0;
  bool mediaLocking = true;
  int noticeCounter = 0;  // negative: no volume requests are raised
};

FileState& State();

inline FileErr SetError(FileErr error) {
  State().lastError = error;
  return error;
}

// ---- Errors ----------------------------------------------------------------
FileErr MapWin32Error(DWORD error);

// ---- Text helpers ----------------------------------------------------------
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// Copies text with its zero into a buffer; false when it does not fit.
bool CopyOut(std::string_view text, char* buffer, std::size_t size);

// ---- Holding an OS mutex for a scope (a null mutex holds nothing) ------------
using threads::MutexHold;

// ---- Drives ------------------------------------------------------------------
// The row of a drive number; null for numbers outside the table or absent drives.
DriveEntry* DriveOfNumber(std::int32_t number);
// The present drive of a letter (either case); null otherwise.
DriveEntry* DriveOfLetter(char letter);
// The drive a native path names ("X:..."); null for other paths.
DriveEntry* DriveOfPath(std::string_view nativePath);
FileErr BuildDriveTable();
void FreeDriveTable();

// ---- Volumes -----------------------------------------------------------------
VolumeRecord* CheckVolume(const FileVolume* handle);  // null unless a live volume's handle
// The handle of a volume, null for none.
inline FileVolume* HandleOf(const VolumeRecord* volume) { return volume != nullptr ? volume->Handle() : nullptr; }
// The volume a spec lies on while it is mounted; null for the empty spec.
VolumeRecord* VolumeOf(const FileSpec& spec);
// FileSpec::GetVolumeAndPath, giving the volume's record: kFileErrBadDrive
// when the medium check's request hook unmounted it.
FileErr VolumeAndPathOf(const FileSpec& spec, VolumeRecord** volume, char* buffer);
// "X:\" for a local volume, "\\server\share\" for a network share.
std::string VolumeRoot(const VolumeRecord& volume);
bool IsNetworkPath(std::string_view path);
// Reads the medium information of a root path; the error is set on failure.
FileErr ReadMediumInfo(const std::string& rootPath, const DriveEntry* drive, MediumInfo* info);
// A network share: server and share names.
struct ShareName {
  std::string server;
  std::string share;
};
// The server and share of "\\\\server\\share\\...", and where the rest begins
// (at the backslash after the share); false when either backslash is missing.
bool ParseShare(std::string_view path, ShareName* share, std::size_t* restStart);
VolumeRecord* FindMatchingVolume(const MediumInfo& info, const DriveEntry* drive, const ShareName* share);
VolumeRecord* RegisterVolume(const MediumInfo& info, DriveEntry* drive, const ShareName* share);
void FreeVolume(VolumeRecord* volume);
void FreeAllVolumes();
// The current, application, system and temporary directories.
std::array<FileSpec*, 4> StandardDirectories();
bool IsStandardDirectoryVolume(const VolumeRecord* volume);

// ---- Media -------------------------------------------------------------------
// Makes sure the volume's medium is in its drive; a no-op for network shares.
FileErr CheckMedium(VolumeRecord* volume);
void LockMedium(DriveEntry& drive, bool lock);
FileErr EjectMedium(DriveEntry& drive);
void ActivationHook(std::uint16_t oldState, std::uint16_t newState);
void UnlockAllMedia();

// ---- Operations ----------------------------------------------------------------
// A blocking Win32 call: returns the Win32 error, 0 on success.
class Operation {
 public:
  virtual ~Operation() = default;
  virtual DWORD Run() = 0;
};

// Runs the call on a worker thread while holding the path's drive mutex;
// failures are mapped and, for the request kinds, offered to the volume
// request hook, which may have the call tried again.
FileErr RunOperation(std::string_view nativePath, Operation& operation);

template <class Call>
class CallOperation final : public Operation {
 public:
  explicit CallOperation(Call call) : call_(std::move(call)) {}
  DWORD Run() override { return call_(); }

 private:
  Call call_;
};

// RunOperation over a lambda returning the Win32 error.
template <class Call>
FileErr Run(std::string_view nativePath, Call call) {
  CallOperation<Call> operation(std::move(call));
  return RunOperation(nativePath, operation);
}

// The Win32 error of a call that returned ok; a failure that left no error
// still counts as one.
inline DWORD Win32Result(BOOL ok) {
  if (ok) return 0;
  const DWORD error = GetLastError();
  return error != 0 ? error : ERROR_GEN_FAILURE;
}

// Offers a failed call to the volume request hook; true to try again.
bool OfferFailure(std::string_view nativePath, DWORD win32Error);
// Raises a request; true on a retry answer.
bool RaiseVolumeRequest(std::int32_t kind, DriveEntry* drive, VolumeRecord* volume, const char* text);
void StopCachedWorker();

// ---- Paths -------------------------------------------------------------------
// A path relative to a network share's current directory made absolute:
// directory ("\\" for the root), a backslash, relative. False, leaving
// joined alone, when the result would exceed kFileMaxPathText characters.
bool JoinToShareDirectory(std::string_view directory, std::string_view relative, std::string* joined);
FileErr ResolvePath(VolumeRecord*& volume, std::string text, std::string& path);
bool IsValidName(std::string_view name, const MediumInfo& medium);
// Attributes of a native path (a drive root is a directory without asking).
FileErr GetAttributes(const std::string& nativePath, DWORD* attributes);
bool InUse(const VolumeRecord* volume, const std::string& nativePath, DWORD attributes);
bool SamePath(const VolumeRecord* volume, std::string_view a, std::string_view b);

}  // namespace vorlak::file
