// The memory manager: relocatable blocks behind 16-bit handles, fixed
// pointer blocks beside them, and purging of blocks their owners marked
// purgeable when memory runs short.
//
// A MemHandle is the 1-based number of an entry in one handle table (0 = no
// handle). The entry holds a Windows moveable global block, a lock count, a
// use counter that every lock raises and each purge pass ages, a purge class
// and a purgeable flag. A purged block is emptied, not freed: the handle
// stays valid with no block, and its owner reloads it.
//
// Every block's data is aligned for any type and preceded by a header that
// names its handle (0 for pointer blocks) and carries the tag "MB", so a
// pointer given back to the manager is checked before it is used.
//
// Calls return 0 or an error code and keep it as the last error
// (memGetError); calls that return a value return 0, null, -1 or 0xFFFF on
// failure. Code 5 (kErrCallbackRaised) means a hook raised an exception,
// which the manager caught. The manager takes no locks: it is used from the
// main thread and its cooperative threads only.
#pragma once

#include <cstdint>

#include "win/kernel.h"

using MemErr = std::uint16_t;
using MemHandle = std::uint16_t;

inline constexpr MemErr kMemErrEmpty = 10101;          // the handle has no block
inline constexpr MemErr kMemErrTableFull = 10102;      // 65,535 handles in use
inline constexpr MemErr kMemErrNoMemory = 10103;       // also: memInit limit above 0x100000
inline constexpr MemErr kMemErrBadHandle = 10151;      // not a valid MemHandle
inline constexpr MemErr kMemErrLocked = 10152;         // locked, being resized, or lent out
inline constexpr MemErr kMemErrHasClass = 10153;       // has a purge class: its manager frees it
inline constexpr MemErr kMemErrLockCount = 10154;      // lock count at 127, not locked, or 128 asked
inline constexpr MemErr kMemErrNoPurgeClass = 10155;   // all three purge classes are given out
inline constexpr MemErr kMemErrNotLentOut = 10158;     // a lent-out block cannot be taken back
inline constexpr MemErr kMemErrBadPointer = 10159;     // not the data of a memory-manager block

inline constexpr std::uint16_t kMemMaxLockCount = 127;
inline constexpr std::uint32_t kMemMaxBlockSize = 0x7FFFFFFF;
inline constexpr std::uint32_t kMemMaxInitLimit = 0x100000;

// ---- Start and stop ----------------------------------------------------
// The limit must be at most 0x100000 and is otherwise unused. Makes the
// handle table with room for handleCount handles, at least 256.
MemErr memInit(std::uint32_t limit, std::uint32_t handleCount);
// Frees the table; blocks still allocated are left alone.
MemErr memTerm();
MemErr memGetError();

// ---- Handles -----------------------------------------------------------
// Size 0 gives a valid handle with no block. 0 on failure.
MemHandle memAllocHandle(std::uint32_t size);
MemErr memFreeHandle(MemHandle handle);
// One more lock level (at most 127); the block stays put while locked.
void* memLock(MemHandle handle);
void* memLockHandle(MemHandle handle);
MemErr memUnlock(MemHandle handle);
// Sets the lock count (below 128); returns the old one, 0xFFFF on failure.
std::uint16_t memSetLockCount(MemHandle handle, std::uint16_t count);
std::uint16_t memGetLockCount(MemHandle handle);
// The data without locking it: valid until the block next moves.
void* memGetPointer(MemHandle handle);
// Refused while locked; may move the block. Size 0 empties the handle; an
// empty handle gets a block. The data up to the smaller size is kept.
MemErr memResizeHandle(MemHandle handle, std::uint32_t size);
// The data size, 0 for an empty handle, -1 on failure.
std::int32_t memGetHandleSize(MemHandle handle);
// Returns the old flag, 0xFFFF on failure.
std::uint16_t memSetPurgeable(MemHandle handle, std::uint16_t flag);
MemErr memSetPurgeClass(MemHandle handle, std::uint16_t purgeClass);
std::uint16_t memGetPurgeClass(MemHandle handle);
// Exchanges the blocks of two unlocked handles; everything else stays with
// the handle numbers.
MemErr memSwapHandles(MemHandle a, MemHandle b);
// 1 when the number is an allocated handle, not lent out, whose block (if
// any) belongs to it; else 0.
int memIsValidHandle(MemHandle handle);

// Lends the handle's block out as a global block of plain data (the data
// moved to its start) for calls that take one. The handle refuses other
// calls until memReleaseOSHandle takes the block back.
HGLOBAL memGetOSHandle(MemHandle handle);
MemErr memReleaseOSHandle(MemHandle handle);

// ---- Pointer blocks ----------------------------------------------------
// Blocks that never move. Size 0 gives null with no error.
void* memAllocPtr(std::uint32_t size);
// Also takes the data pointer of an unlocked handle's block, which leaves
// the handle empty.
MemErr memFreePtr(void* pointer);
// Null allocates; size 0 frees and gives null; the block may move.
void* memReallocPtr(void* pointer, std::uint32_t size);
std::uint32_t memGetPtrSize(void* pointer);
// Page-locks or unlocks a block's header and data, for blocks that timer
// and audio code touch at interrupt time.
MemErr memLockBlockPages(void* pointer);
MemErr memUnlockBlockPages(void* pointer);

// ---- Purging and hooks -------------------------------------------------
// Asked before a handle's block is purged; 0 refuses. The argument is the
// one given to memPurge (0 for purges the manager starts itself).
using MemPurgeHook = int (*)(MemHandle handle, std::uintptr_t argument);
// Asked with (bytes, error code) when an allocation fails after purging;
// non-zero means "try again".
using MemFailureHook = int (*)(std::uint32_t bytes, MemErr code);

// With 0: the data bytes that purging could free now. Otherwise purges the
// least used purgeable, unlocked blocks until that many bytes are freed and
// returns the bytes freed.
std::uint32_t memPurge(std::uint32_t bytes, std::uintptr_t argument);
// 0 stops all purging; returns the old flag.
std::uint16_t memSetPurging(std::uint16_t flag);
MemPurgeHook memSetPurgeHook(MemPurgeHook hook);
MemFailureHook memSetFailureHook(MemFailureHook hook);
// Hands out classes 1, 2 and 3; then 0 with kMemErrNoPurgeClass.
std::uint16_t memAllocPurgeClass();

// ---- Other -------------------------------------------------------------
struct MemStatus {
  std::uint32_t availVirtual;
  std::uint32_t totalVirtual;
  std::uint32_t availPhysical;
  std::uint32_t totalPhysical;
  std::uint32_t availPageFile;
  std::uint32_t totalPageFile;
};
void memGetStatus(MemStatus* status);
std::uint32_t memGetFreeSpace();
// The areas may overlap.
void memCopy(void* destination, const void* source, std::uint32_t count);
void memFill(void* pointer, std::uint8_t value, std::uint32_t count);
