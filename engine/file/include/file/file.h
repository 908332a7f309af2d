// The file manager: files and directories named by FileSpec, on volumes known
// by their medium (label and serial number) rather than by drive letter.
//
// Before every operation that touches a drive, the manager makes sure the
// right medium is in it; when it is not, the volume request hook is asked to
// have it inserted and the operation is tried again. Blocking Win32 calls run
// on a Windows worker thread while the calling cooperative thread waits, so
// the other cooperative threads keep running.
//
// Calls return 0 or an error code and keep it as the manager's last error
// (fileGetError); calls that return a value return null, 0 or -1 on failure.
// Code 5 (kErrCallbackRaised) means a client callback raised an exception,
// which the manager caught. Handles (FileHandle, FileVolume) are checked on
// every call: a null, foreign or closed handle gives kFileErrBadHandle for
// files and kFileErrBadDrive for volumes (kFileErrBadPath when a FileSpec is
// made on one). A FileSpec whose volume has been unmounted since gives
// kFileErrBadDrive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os/os_core.h"
#include "win/kernel.h"

using FileErr = std::uint16_t;

inline constexpr FileErr kFileErrNoMemory = 2;
inline constexpr FileErr kFileErrAccessDenied = 10300;   // also: unmounting a standard directory's volume, renaming a read-only file
inline constexpr FileErr kFileErrInUse = 10301;          // open file, directory of open files or a standard directory, lock timeout
inline constexpr FileErr kFileErrExists = 10302;
inline constexpr FileErr kFileErrEndOfFile = 10303;      // fewer bytes transferred, or a position out of reach
inline constexpr FileErr kFileErrModeNotAllowed = 10304;
inline constexpr FileErr kFileErrWrongKind = 10305;      // a file where a directory is needed or the reverse; invalid access
inline constexpr FileErr kFileErrBadName = 10306;
inline constexpr FileErr kFileErrBadPath = 10307;        // also: an empty FileSpec
inline constexpr FileErr kFileErrSpecsDiffer = 10308;
inline constexpr FileErr kFileErrNotFound = 10309;
inline constexpr FileErr kFileErrSystem = 10310;
inline constexpr FileErr kFileErrPathNotFound = 10311;
inline constexpr FileErr kFileErrSharing = 10312;
inline constexpr FileErr kFileErrDiskFull = 10313;
inline constexpr FileErr kFileErrDriveLocked = 10314;
inline constexpr FileErr kFileErrAlreadyMounted = 10315;
inline constexpr FileErr kFileErrMediumMissing = 10316;  // not ready, wrong or changed disc; a missing volume not supplied
inline constexpr FileErr kFileErrWriteProtected = 10317;
inline constexpr FileErr kFileErrPinned = 10350;
inline constexpr FileErr kFileErrBadHandle = 10351;      // not an open file, or lent out
inline constexpr FileErr kFileErrBadDrive = 10352;       // bad drive or volume

// Longest text a FileSpec is made from, and the buffer its native paths need.
inline constexpr std::size_t kFileMaxPathText = 255;
inline constexpr std::size_t kFilePathBufferSize = MAX_PATH;

struct FileVolume;
struct FileHandle;
struct FileSpecBlock;

// ---- Volumes and drives ------------------------------------------------
// What Windows reports about the medium behind a root path.
struct MediumInfo {
  char label[34];
  std::uint32_t serial;
  std::uint16_t maxNameLength;  // the longest component plus its terminating zero
  std::uint16_t maxPathLength;  // 78 on 8.3 volumes, else the longest component plus 2
  std::uint16_t casePreserving;
  std::uint16_t caseSensitive;
  char fileSystem[64];
};

// Drive kinds (low byte of the drive flags) and capabilities (high byte).
inline constexpr std::uint16_t kDriveKindRemovable = 0;
inline constexpr std::uint16_t kDriveKindCdRom = 1;
inline constexpr std::uint16_t kDriveKindFixed = 2;
inline constexpr std::uint16_t kDriveKindFloppy = 3;
inline constexpr std::uint16_t kDriveKindNetwork = 4;
inline constexpr std::uint16_t kDriveKindRamDisk = 5;
inline constexpr std::uint16_t kDriveKindMask = 0x00FF;
inline constexpr std::uint16_t kDriveLockable = 0x0100;
inline constexpr std::uint16_t kDriveCdRom = 0x0200;
inline constexpr std::uint16_t kDriveNetwork = 0x0400;
inline constexpr std::uint16_t kDriveRemovableMedium = 0x0800;

struct DriveInfo {
  std::uint16_t flags;
  std::uint8_t letter;
  std::uint8_t zero;
  FileVolume* volume;  // the mounted volume, or null
};

struct VolumeInfo {
  char label[34];
  std::uint16_t maxNameLength;
  std::uint16_t maxPathLength;
  std::uint16_t one;
  std::uint16_t casePreserving;
  std::uint16_t caseSensitive;
  std::uint16_t cdRom;
  std::uint16_t reserved;
  std::uint32_t driveNumber;  // local volumes (1 = A)
  const char* serverName;     // network shares
};

// Kinds of volume request.
inline constexpr std::int32_t kVolumeRequestSystemError = 1;
inline constexpr std::int32_t kVolumeRequestDriveLocked = 2;
inline constexpr std::int32_t kVolumeRequestMissingVolume = 3;
inline constexpr std::int32_t kVolumeRequestWriteProtected = 4;

struct VolumeRequest {
  std::int32_t kind;
  std::uint16_t retryAllowed;  // always 1
  std::int32_t driveNumber;    // 0 when unknown
  FileVolume* volume;          // the wanted volume, may be null
  const char* text;            // kind 1 only: "General system error #<Win32 error>."
};

// Answers non-zero to have the failed operation tried again.
using FileVolumeRequestHook = int (*)(const VolumeRequest* request);
// Called with a pointer to a present drive's number; non-zero stops the walk.
using FileDriveEnumProc = int (*)(const std::int32_t* driveNumber, void* userData);
// Called with an entry's name; non-zero stops the walk.
using FileEnumProc = int (*)(const char* name, void* userData);

FileErr fileInit();
void fileTerm();
FileErr fileGetError();

FileVolume* fileMountVolume(std::int32_t driveNumber);
FileErr fileUnmountVolume(FileVolume* volume);
FileVolume* fileFindVolume(const char* label);
FileErr fileEnumDrives(FileDriveEnumProc callback, void* userData);
FileErr fileGetDriveInfo(std::int32_t driveNumber, DriveInfo* info);
FileErr fileGetVolumeInfo(FileVolume* volume, VolumeInfo* info);
FileErr fileEjectMedia(std::int32_t driveNumber);
// Returns the previous setting; switching off unlocks every drive.
int fileSetMediaLocking(int on);
FileVolumeRequestHook fileSetVolumeRequestHook(FileVolumeRequestHook hook);

// ---- File specifications -----------------------------------------------
// A reference-counted, normalised path on a mounted volume: the path begins
// with a backslash, has no "." or ".." components, no doubled and no
// trailing backslash. A spec whose construction fails is empty, with the
// manager's last error set.
class FileSpec {
 public:
  FileSpec() = default;
  // A native or relative path ("/" read as "\"), 1 to 255 characters.
  explicit FileSpec(const char* path);
  // The name inside the directory.
  FileSpec(const FileSpec& directory, const char* name);
  // A path on a given volume.
  FileSpec(FileVolume* volume, const char* path);
  FileSpec(const FileSpec& other);
  FileSpec& operator=(const FileSpec& other);
  ~FileSpec();

  bool IsEmpty() const { return block_ == nullptr; }
  // 0 when equal; kFileErrSpecsDiffer; kFileErrBadPath when either is empty.
  FileErr Equals(const FileSpec& other) const;
  // The native path: the volume's root ("C:\") followed by the path.
  FileErr GetFullPath(char* buffer, std::size_t size = kFilePathBufferSize) const;
  // The path up to its last backslash, written with "/": "/" for the root.
  FileErr GetDirectory(char* buffer, std::size_t size = kFilePathBufferSize) const;
  FileErr GetVolume(FileVolume** volume) const;
  // The volume and the full native path, then makes sure the volume's medium
  // is in its drive.
  FileErr GetVolumeAndPath(FileVolume** volume, char* buffer, std::size_t size = kFilePathBufferSize) const;

  // The volume-relative path ("\a\b"), "" for the empty spec, and the
  // volume, null for the empty spec; neither touches the last error.
  const char* Path() const;
  FileVolume* Volume() const;

 private:
  void Release();
  void Build(FileVolume* volume, const char* text);

  FileSpecBlock* block_ = nullptr;
};

FileErr fileCheckPath(const FileSpec& spec);
FileErr fileGetAppDirectory(FileSpec* spec);
FileErr fileGetSystemDirectory(FileSpec* spec);
FileErr fileGetCurrentDirectory(FileSpec* spec);
FileErr fileSetCurrentDirectory(const FileSpec& spec);
// 1 when every byte of the name is allowed on the volume (null: the current
// directory's volume) and it does not end with a dot or a space, which
// Windows would drop; length 0 means up to the terminating zero.
int fileIsValidName(const char* name, std::uint16_t length, FileVolume* volume);

// ---- Files ---------------------------------------------------------------
inline constexpr std::uint16_t kFileModeRead = 0x0001;
inline constexpr std::uint16_t kFileModeWrite = 0x0002;
inline constexpr std::uint16_t kFileModeShareRead = 0x0010;
inline constexpr std::uint16_t kFileModeShareWrite = 0x0020;
inline constexpr std::uint16_t kFileModeOpenAlways = 0x0100;  // create when missing
inline constexpr std::uint16_t kFileModeCreateNew = 0x0200;   // fail when it exists
inline constexpr std::uint16_t kFileModeAppend = 0x1000;
inline constexpr std::uint16_t kFileModeNotAllowed = 0x2000;
inline constexpr std::uint16_t kFileModeTruncate = 0x4000;

inline constexpr std::uint16_t kFileCreateFile = 1;
inline constexpr std::uint16_t kFileCreateDirectory = 2;
inline constexpr std::uint16_t kFileCreateHidden = 4;
inline constexpr std::uint16_t kFileCreateReadOnly = 8;

inline constexpr std::uint16_t kFileOriginStart = 0;
inline constexpr std::uint16_t kFileOriginCurrent = 1;
inline constexpr std::uint16_t kFileOriginEnd = 2;

FileHandle* fileOpen(const FileSpec& spec, std::uint16_t mode);
// Without force, a close that fails leaves the file open and usable, to be
// closed again or forced; a forced close lets it go whatever happens.
FileErr fileClose(FileHandle* file, int force);
// length: in the request, out the bytes moved (0 on a refused call).
FileErr fileRead(FileHandle* file, void* buffer, std::uint32_t* length);
FileErr fileWrite(FileHandle* file, const void* buffer, std::uint32_t* length);
// Positions and sizes are unsigned 32-bit numbers carried in an int32 (a
// file of 3 GB answers 0xC0000000); -1 is failure, so one from 0xFFFFFFFF on
// cannot be told and gives -1 with kFileErrEndOfFile.
// The new position, or -1 with kFileErrEndOfFile: a target beyond the end
// leaves the position at the end; one before the start or beyond 32 bits
// leaves it where it was.
std::int32_t fileSetPosition(FileHandle* file, std::int32_t offset, std::uint16_t origin);
std::int32_t fileGetSize(FileHandle* file);
FileErr fileSetLength(FileHandle* file, std::uint32_t length);
// timeoutMs -1 waits without limit.
FileErr fileLock(FileHandle* file, std::int32_t timeoutMs);
FileErr fileUnlock(FileHandle* file);
FileErr fileGetSpec(FileHandle* file, FileSpec* spec);
// While lent out, every call but fileReturnOSHandle refuses the file.
HANDLE fileBorrowOSHandle(FileHandle* file);
FileErr fileReturnOSHandle(FileHandle* file);

FileErr fileCreate(const FileSpec& spec, std::uint16_t flags);
FileErr fileDelete(const FileSpec& spec);
FileErr fileRename(const FileSpec& spec, const char* newName);
// Puts replacement in target's place in one step (the old target goes),
// so a reader sees either the old file or the new one, never a mix.
FileErr fileReplace(const FileSpec& replacement, const FileSpec& target);
// Bytes in a file, or in everything below a directory, added up in 64 bits;
// more than 2 GB answers INT32_MAX. -1 on error. No current directory moves.
std::int32_t fileGetPathSize(const FileSpec& spec);
// Walk the current directory.
FileErr fileEnumFiles(FileEnumProc callback, void* userData);
FileErr fileEnumDirectories(FileEnumProc callback, void* userData);

// An open file, closed when the scope ends unless Close succeeded; a close
// that failed leaves the file open and the scope's end forces it shut.
class ScopedFile {
 public:
  explicit ScopedFile(FileHandle* file) : file_(file) {}
  ~ScopedFile() {
    if (file_ != nullptr) fileClose(file_, 1);
  }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  FileHandle* get() const { return file_; }
  FileErr Close() {
    const FileErr error = fileClose(file_, 0);
    if (error == 0) file_ = nullptr;
    return error;
  }

 private:
  FileHandle* file_;
};
