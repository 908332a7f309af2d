// The resource manager: resource archives (".vlk" files) opened into a chain
// searched newest first, resources found by four-character type and id or
// name, their data loaded into purgeable memory handles that the manager
// refills on demand, read in parts straight from the file, rewritten, added
// and detached; the tables are written back and the archive compacted when
// it closes.
//
// A ResRef names one resource of one open archive: the low word is the
// archive's handle, the high word the resource's 1-based file index; 0 is
// no resource. Archive handles are not handed out again at once when an
// archive closes, so a ResRef or archive handle kept past its archive's
// close fails its check instead of naming a resource of another archive.
//
// What reaches the file keeps the archive readable at every step: new or
// grown data goes past everything the header refers to, the tables are
// written after it, and the header is written last. A failure part-way
// leaves the archive as it was at its last consistent state.
//
// Calls return 0 or an error code and keep it as the manager's last error
// (resGetError); calls that return a value return 0 (or 0xFFFF for
// resDetachData) on failure. File and memory errors pass through.
#pragma once

#include <cstdint>

#include "file/file.h"
#include "mem/mem.h"

using ResErr = std::uint16_t;
using ResRef = std::uint32_t;
using ResArchive = std::uint16_t;
// Four characters, the first in the high byte ("tBMP" is 0x74424D50): the
// order the archive's type table is sorted in.
using ResType = std::uint32_t;

constexpr ResType ResTypeFromText(const char (&text)[5]) {
  return static_cast<ResType>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<ResType>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<ResType>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<ResType>(static_cast<unsigned char>(text[3]));
}

inline constexpr ResErr kResErrNoMemory = 2;
inline constexpr ResErr kResErrCallbackRaised = 5;
inline constexpr ResErr kResErrPastEnd = 10400;       // a read or request reaches beyond the resource's end
inline constexpr ResErr kResErrExists = 10401;        // the id or name is taken within the type
inline constexpr ResErr kResErrFixed = 10402;         // the resource is fixed in place
inline constexpr ResErr kResErrNotFound = 10403;      // also: no current archive for resAdd
inline constexpr ResErr kResErrNotArchive = 10404;
inline constexpr ResErr kResErrProtected = 10406;
inline constexpr ResErr kResErrReadOnly = 10407;      // also: reopening a read-only archive for writing
inline constexpr ResErr kResErrFull = 10408;          // 6,546 resources, or a directory past 65,535 bytes
inline constexpr ResErr kResErrNoId = 10450;          // in no id table; or a resource past 0x7FFFFFF bytes
inline constexpr ResErr kResErrHasPurgeClass = 10451; // resDetachData's new handle has a purge class
inline constexpr ResErr kResErrBadArchive = 10452;
inline constexpr ResErr kResErrBadRef = 10453;        // bad archive handle, file index or free entry
inline constexpr ResErr kResErrInUse = 10454;

// Resource flags (resGetFlags, resSetFlags), as in the archive's file table.
inline constexpr std::uint8_t kResFixed = 0x08;       // never moved: compaction leaves it in place
inline constexpr std::uint8_t kResPreload = 0x20;     // loaded when the archive opens
inline constexpr std::uint8_t kResProtected = 0x40;   // refuses resWrite and resDetachData
inline constexpr std::uint8_t kResPurgeable = 0x80;   // loaded data may be purged
inline constexpr std::uint8_t kResSettableFlags = kResFixed | kResPreload | kResProtected | kResPurgeable;

inline constexpr std::size_t kResNameBufferSize = 32;  // names hold at most 31 characters

// Reads Resource.fShareReadOnly, takes a purge class, hooks purging, and
// opens SYSTEM.W32 (else SYSTEM.VLK) in the system directory when present.
ResErr resInit();
// Closes every open archive with force and unhooks purging.
void resTerm();
ResErr resGetError();

// Opening an archive already open shares it (the open count goes up); asking
// for writing an archive opened read-only gives kResErrReadOnly. A read-write
// open of a file the volume will not let us write opens it read-only.
ResArchive resOpenArchive(const FileSpec& spec, int readOnly);
// Writes a new empty archive; kFileErrExists when the file exists.
ResErr resCreateArchive(const FileSpec& spec);
// The last close writes the changed tables back, cancels the requests
// queued on the archive, frees the resources' data and, with compact,
// removes unused space. Without force, a failure leaves
// the archive open; with force it closes anyway and reports the first
// failure.
ResErr resCloseArchive(ResArchive archive, int compact, int force);
// 0 makes the newest archive current. Returns the previous current archive.
ResArchive resSetCurrentArchive(ResArchive archive);
ResArchive resGetSystemArchive();

// With archive 0: the current archive, then the older ones along the chain.
ResRef resFindById(ResType type, std::uint16_t id, ResArchive archive);
// Names compare without regard to case.
ResRef resFindByName(ResType type, const char* name, ResArchive archive);
// name: kResNameBufferSize bytes or null; "" when the resource has none.
ResErr resGetInfo(ResRef ref, ResType* type, std::uint16_t* id, char* name);
// The entry flags (kRes... bits); 0xFF on failure.
std::uint8_t resGetFlags(ResRef ref);
// Sets the kResSettableFlags bits; refused on a read-only archive.
ResErr resSetFlags(ResRef ref, std::uint8_t flags);

// The resource's data handle, loaded on first use and refilled (same handle
// number) after a purge; count adds a use (at most 255). Requests queued
// for the resource complete with it.
MemHandle resLoad(ResRef ref, int count);
// count drops a use. The data is freed once nothing uses it.
ResErr resRelease(ResRef ref, int count);
// Copies from the loaded data when loaded, else from the file. A request
// past the end is cut to what remains and gives kResErrPastEnd.
ResErr resRead(ResRef ref, void* buffer, std::uint32_t* length, std::uint32_t offset);
// Where the data lies in the archive file, for clients that stream it.
ResErr resGetFileLocation(ResRef ref, FileHandle** file, std::uint32_t* offset, std::uint32_t* size);

// Writes into the resource at offset (-1: its end), growing it as needed.
// Loaded data no longer matches the file afterwards: it is read again on
// the next resLoad, and resRead reads the file meanwhile. Requests queued
// for the resource start again on the new data.
ResErr resWrite(ResRef ref, const void* buffer, std::uint32_t length, std::int32_t offset);
// A new empty resource in the current archive; name may be null.
ResRef resAdd(ResType type, std::uint16_t id, const char* name);
// Takes the resource out of its archive: its id and name leave the tables
// and its entry is reused by the next resource added; its data becomes
// unused space that compaction removes. Refused while it is in use, fixed
// or protected. Requests queued for it are cancelled.
ResErr resRemove(ResRef ref);
// Takes the data handle away from the resource (returned, now the caller's;
// 0 when it had none) and, when newHandle is not 0, makes newHandle its
// loaded data. Requests queued for the resource are cancelled. 0xFFFF on
// failure.
MemHandle resDetachData(ResRef ref, MemHandle newHandle);

// ---- Asynchronous loads ----------------------------------------------
// A load is queued and served later, nearest the file's current position
// first so that a disc's head moves as little as it can: by the reader
// thread (a cooperative thread that exists while requests are queued and
// reads a few sectors per turn), or at once by resServiceRequests(-1).
//
// The client callback is told the outcome exactly once: kResLoadDone (the
// data is the resource's handle, resLoad gives it without reading),
// kResLoadFailed (resGetError says why) or kResLoadCancelled. It is called
// when the manager is between steps, never while it holds an archive's
// file, so it may call the manager again (even close the archive).
struct ResRequest;

inline constexpr int kResLoadCancelled = 2;
inline constexpr int kResLoadDone = 3;
inline constexpr int kResLoadFailed = 4;
// Requests one resource may have queued at once; one more is refused with
// kResErrInUse.
inline constexpr std::uint16_t kResMaxPendingPerResource = 0xFFFF;

using ResLoadProc = void (*)(int kind, ResRef ref, std::uintptr_t* clientData);

// Null when no request was needed (the callback has been told, with
// kResLoadDone for a loaded or empty resource) or when none could be
// queued (told kResLoadFailed). A bad ref gives null and kResErrBadRef
// without a call. The returned request may be cancelled until the callback
// is called; after that the handle is stale.
ResRequest* resLoadAsync(ResRef ref, ResLoadProc callback, std::uintptr_t clientData);
// budgetMs -1 serves every request to completion on the calling thread;
// otherwise archives the reader thread serves are left to it, which is
// given a turn at once. Returns the requests still queued.
std::uint32_t resServiceRequests(std::int32_t budgetMs);
// Cancels every request queued for the resource.
ResErr resCancelRequests(ResRef ref);
// kResErrBadRef for anything but a queued request.
ResErr resCancelRequest(ResRequest* request);

struct ResTypeEntry {
  ResType type;
  std::uint16_t idCount;
  std::uint16_t nameCount;
};
struct ResIdEntry {
  std::uint16_t id;
  std::uint16_t fileIndex;
};
// Non-zero stops the walk. An exception from a callback ends the walk with
// kResErrCallbackRaised.
using ResEnumTypesProc = int (*)(ResArchive archive, const ResTypeEntry* entry, void* userData);
using ResEnumIdsProc = int (*)(ResArchive archive, const ResIdEntry* entry, void* userData);
ResErr resEnumTypes(ResArchive archive, ResEnumTypesProc callback, void* userData);
ResErr resEnumIds(ResArchive archive, ResType type, ResEnumIdsProc callback, void* userData);

// The ResRef of an archive's file index, for walking its resources.
constexpr ResRef ResRefOf(ResArchive archive, std::uint16_t fileIndex) {
  return static_cast<ResRef>(archive) | static_cast<ResRef>(fileIndex) << 16;
}
