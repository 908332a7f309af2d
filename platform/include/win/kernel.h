// KERNEL32: the calls the engine makes for errors, system facts, modules,
// threads, synchronisation, memory and debugging output.
//
// Where the Linux behaviour differs from the original, the declaration says
// so in one line.
#pragma once

#include "win/types.h"

// ---- Last error --------------------------------------------------------
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_WORKING_SET_QUOTA = 1453;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_INVALID_HOOK_HANDLE = 1404;
inline constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;
inline constexpr DWORD ERROR_HOOK_TYPE_NOT_ALLOWED = 1426;
inline constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

WIN_CALLS_BEGIN
DWORD GetLastError();
void SetLastError(DWORD error);
WIN_CALLS_END

// ---- System facts ------------------------------------------------------
inline constexpr DWORD PROCESSOR_INTEL_386 = 386;
inline constexpr DWORD PROCESSOR_INTEL_486 = 486;
inline constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;
inline constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
inline constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
inline constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};

WIN_CALLS_BEGIN
// Linux: reports the real page size and processor count; the processor type is 586.
void GetSystemInfo(SYSTEM_INFO* info);
// Linux: reports Windows NT 4.0 (0x0004 in the low word, top bit clear).
DWORD GetVersion();
// number x numerator / denominator in 64 bits, rounded to the nearest
// (halves away from 0); -1 for a denominator of 0 or a result outside 32
// bits, which callers must tell from a true -1.
int MulDiv(int number, int numerator, int denominator);
// Linux: true while a tracer (a debugger) is attached, from /proc/self/status.
BOOL IsDebuggerPresent();
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
WIN_CALLS_END

// ---- Modules -----------------------------------------------------------
using FARPROC = void (*)();

WIN_CALLS_BEGIN
// Linux: "X.DLL" loads the shared object "X.so" (other names exactly, e.g. ".CVC"
// component files) from the program's folder, then the library search path;
// built-in modules (the system's own libraries) answer first.
HMODULE LoadLibraryA(LPCSTR fileName);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Null gives the program itself. Linux: paths use '/' separators.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// Finds an already loaded (or built-in) module without loading it.
HMODULE GetModuleHandleA(LPCSTR moduleName);
WIN_CALLS_END

// ---- Threads -----------------------------------------------------------
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

inline constexpr DWORD CREATE_SUSPENDED = 0x4;
inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

WIN_CALLS_BEGIN
// Linux: the stack size is a minimum; CREATE_SUSPENDED is honoured.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
DWORD ResumeThread(HANDLE thread);
// A pseudo handle for the calling thread, valid only on that thread.
HANDLE GetCurrentThread();
// Linux: best effort; the value is recorded and read back even where the
// scheduler cannot apply it without privileges.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Linux: the thread that shows the windows puts what was drawn into them on
// the desktop before it sleeps or waits, as it does at every look at its
// messages: what a program drew and then waits over is seen meanwhile.
void Sleep(DWORD milliseconds);
WIN_CALLS_END
inline constexpr DWORD STILL_ACTIVE = 259;

// ---- Synchronisation ---------------------------------------------------
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

WIN_CALLS_BEGIN
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Waits for an event or a thread's end (showing what was drawn first, as
// Sleep).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);
WIN_CALLS_END

// Our own layout: one pointer to the recursive lock behind it.
struct CRITICAL_SECTION {
  void* impl;
};
WIN_CALLS_BEGIN
void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

LONG InterlockedIncrement(LONG volatile* target);
LONG InterlockedDecrement(LONG volatile* target);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value);
void* InterlockedExchangePointer(void* volatile* target, void* value);
WIN_CALLS_END

// ---- Memory ------------------------------------------------------------
inline constexpr DWORD MEM_COMMIT = 0x1000;
inline constexpr DWORD MEM_RESERVE = 0x2000;
inline constexpr DWORD MEM_DECOMMIT = 0x4000;
inline constexpr DWORD MEM_RELEASE = 0x8000;
inline constexpr DWORD PAGE_NOACCESS = 0x01;
inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD PAGE_GUARD = 0x100;

WIN_CALLS_BEGIN
// Linux: over mmap/mprotect; a reservation is mapped without access.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, DWORD* oldProtect);
// MEM_RELEASE needs the base and size 0, as on the original system.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);
// Linux: mlock/munlock of the pages the range touches. Locks do not nest:
// unlocking a range unlocks its pages for every range that shares them.
BOOL VirtualLock(LPVOID address, SIZE_T size);
BOOL VirtualUnlock(LPVOID address, SIZE_T size);
WIN_CALLS_END

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
using HLOCAL = void*;
WIN_CALLS_BEGIN
// Linux: blocks are aligned for any type.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalFree(HLOCAL block);
WIN_CALLS_END

// ---- Global memory -----------------------------------------------------
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr DWORD ERROR_NOT_LOCKED = 158;
using HGLOBAL = void*;

WIN_CALLS_BEGIN
// Linux: a fixed block's handle is its address; a moveable block's handle is
// a number that stays while the block moves and never equals an address.
// Blocks are aligned for any type. Together they may not pass the 2 GB that
// a 32-bit program had for them; a request beyond that fails.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// With GMEM_MOVEABLE the block may move (a locked moveable one too, as on the
// original); without it the block only shrinks in place.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// Null on success, the block when it is not one.
HGLOBAL GlobalFree(HGLOBAL block);
LPVOID GlobalLock(HGLOBAL block);
// Non-zero while the block stays locked; FALSE with ERROR_NOT_LOCKED when it was not.
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// The handle of the block that starts at this address; null for any other address.
HGLOBAL GlobalHandle(LPCVOID address);
WIN_CALLS_END

// ---- A module's resources ------------------------------------------------
struct HRSRC__;
using HRSRC = HRSRC__*;
inline LPCSTR const RT_BITMAP = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(2));
inline LPCSTR const RT_RCDATA = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(10));
WIN_CALLS_BEGIN
// A resource of the module's compiled table, by id and type (both
// MAKEINTRESOURCEA values); NULL with ERROR_RESOURCE_NAME_NOT_FOUND.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The resource's bytes, read-only, for the module's life; NULL for a value
// FindResourceA did not give for this module. Nothing needs freeing.
HGLOBAL LoadResource(HMODULE module, HRSRC found);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC found);
WIN_CALLS_END

// Linux: 32-bit fields, clamped, as a 32-bit program saw them; the virtual
// memory is the 2 GB global blocks may take, less what they hold.
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORD dwTotalPhys;
  DWORD dwAvailPhys;
  DWORD dwTotalPageFile;
  DWORD dwAvailPageFile;
  DWORD dwTotalVirtual;
  DWORD dwAvailVirtual;
};
WIN_CALLS_BEGIN
void GlobalMemoryStatus(MEMORYSTATUS* status);

// ---- Debugging ---------------------------------------------------------
// Linux: writes the text to standard error.
void OutputDebugStringA(LPCSTR text);
void DebugBreak();
// Linux: ends the process with _exit, after flushing standard streams.
[[noreturn]] void ExitProcess(UINT exitCode);
WIN_CALLS_END

// ---- Files, volumes and drives ----------------------------------------
// Paths "X:\dir\file" (either separator) resolve through the volume table
// (volumes.ini beside the program; see kernel/volumes/volume_table.h), one name at a
// time without regard to case. Files the program creates or changes in its own
// folder land in the per-user overlay ($XDG_DATA_HOME/velmor); reads look
// there first.
inline constexpr DWORD MAX_PATH = 260;

inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_ACCESS = 12;
inline constexpr DWORD ERROR_INVALID_DRIVE = 15;
inline constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_WRITE_PROTECT = 19;
inline constexpr DWORD ERROR_NOT_READY = 21;
inline constexpr DWORD ERROR_BAD_LENGTH = 24;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_LOCK_VIOLATION = 33;
inline constexpr DWORD ERROR_HANDLE_EOF = 38;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_BAD_NETPATH = 53;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_DRIVE_LOCKED = 108;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_DIRECTORY = 267;

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;
inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000u;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;

WIN_CALLS_BEGIN
// Linux: a device name ("\\.\NAME") opens only VWIN32 (media lock, eject and
// drive reset through DeviceIoControl); other devices, such as the engine's
// own Windows 95 driver, do not exist and fail with ERROR_FILE_NOT_FOUND.
// Share modes are enforced between handles of this process only;
// FILE_FLAG_DELETE_ON_CLOSE deletes the file when this handle closes.
// Changes on a CD-ROM volume fail with ERROR_WRITE_PROTECT.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creationDisposition, DWORD flags, HANDLE templateFile);
// Linux: overlapped is not supported and must be null.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPVOID overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
BOOL SetEndOfFile(HANDLE file);
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
BOOL FlushFileBuffers(HANDLE file);

// Fails with ERROR_ALREADY_EXISTS when the new name exists (a change of case
// only is a rename). Linux: files move across file systems by copying.
BOOL MoveFileA(LPCSTR existingFileName, LPCSTR newFileName);
WIN_CALLS_END
// With MOVEFILE_REPLACE_EXISTING an existing file of the new name is replaced
// in one step (a folder or a read-only file is not: ERROR_ACCESS_DENIED);
// without it, as MoveFileA.
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
WIN_CALLS_BEGIN
BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
BOOL DeleteFileA(LPCSTR fileName);
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES attributes);
BOOL RemoveDirectoryA(LPCSTR pathName);
// Linux: files report READONLY (no owner write permission; every file on a
// CD-ROM volume), DIRECTORY or NORMAL; setting keeps only READONLY.
DWORD GetFileAttributesA(LPCSTR fileName);
BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes);
WIN_CALLS_END

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};

WIN_CALLS_BEGIN
// Names compare without regard to case; "*" and "?" match as on the original
// ("?" also matches nothing before a dot or at the end, "x.*" matches "x").
// Linux: entries come sorted by name; no short names (cAlternateFileName is
// empty); the creation time is the time of the last status change.
HANDLE FindFirstFileA(LPCSTR fileName, WIN32_FIND_DATAA* findData);
BOOL FindNextFileA(HANDLE findFile, WIN32_FIND_DATAA* findData);
BOOL FindClose(HANDLE findFile);

// Linux: the current directory belongs to the layer (one per drive, as on the
// original); the process's own working directory is left alone.
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR pathName);
// Linux: a per-user folder under $TMPDIR (or /tmp), named through the volume
// that holds it ("C:\tmp\velmor-1000\").
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
// The path made absolute against the current directory, "." and ".." folded,
// separators made "\"; the file need not exist. filePart (when not null)
// points at the last name in buffer, or is null for a path ending in "\".
DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);
// Linux: a per-user folder ($XDG_CONFIG_HOME/velmor/WINDOWS, made on first
// use), named through the volume that holds it; the System directory is its
// folder SYSTEM32. Both without a trailing "\".
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
WIN_CALLS_END

// ---- Environment -------------------------------------------------------
inline constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
WIN_CALLS_BEGIN
// Linux: the process environment as it is (PATH separates folders with ':').
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
WIN_CALLS_END

// ---- Profiles (INI files) ----------------------------------------------
// A file name without a folder is in the Windows directory. Sections and
// keys match without regard to case; values lose surrounding blanks and one
// pair of matching quotes. Lines starting with ";" are comments.
WIN_CALLS_BEGIN
// A null section lists the section names, a null key the section's keys,
// each ended by a zero with one more zero after the last (a list cut short
// ends with two zeros and answers size - 2). A missing key gives the default
// (null: ""), less trailing blanks; a value cut short answers size - 1.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
// The same on the system's own settings file, "WIN.INI" in the Windows
// directory.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
// Decimal, or hexadecimal after "0x", with an optional sign; reading stops at
// the first other character (no digit: 0). A missing key gives the default.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// A null value deletes the key, a null key the whole section. The file is
// replaced in one step, so a failure part-way leaves the old one whole; lines
// not changed are kept byte for byte, new lines end in CR LF.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
WIN_CALLS_END

inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

inline constexpr DWORD FS_CASE_SENSITIVE = 0x1;
inline constexpr DWORD FS_CASE_IS_PRESERVED = 0x2;

WIN_CALLS_BEGIN
// Linux: the drives of the volume table.
DWORD GetLogicalDrives();
UINT GetDriveTypeA(LPCSTR rootPathName);
// Linux: label and serial come from the volume table; the file system is
// "NTFS" (fixed), "CDFS" (CD-ROM) or "FAT" (RAM disk), never case-sensitive.
// An empty CD-ROM drive fails with ERROR_NOT_READY.
BOOL GetVolumeInformationA(LPCSTR rootPathName, LPSTR volumeNameBuffer, DWORD volumeNameSize,
                           LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength,
                           LPDWORD fileSystemFlags, LPSTR fileSystemNameBuffer, DWORD fileSystemNameSize);
WIN_CALLS_END

inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
inline constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
WIN_CALLS_BEGIN
// Linux: recorded only; no system dialog ever appears for a failed drive.
UINT SetErrorMode(UINT mode);

// Linux: only handles from "\\.\VWIN32" take requests (see win/vwin32.h).
BOOL DeviceIoControl(HANDLE device, DWORD controlCode, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, LPVOID overlapped);
WIN_CALLS_END
