/*
 * Holds the two entry procedures the registry hands over and the playback functions looked up by
 * name in the loaded library. Each controller call goes either straight through a bound playback
 * pointer or through a selector on the core entry. ReceiveCoreEntry stores the core entry and
 * binds all fifteen playback pointers together. Until it runs, each playback wrapper tests its
 * pointer and falls back to a fixed answer. The selector wrappers instead depend on CoreCall or
 * RegistryCall, which test the stored entry.
 */
#include "library_link.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "cinreg/registry_calls.h"
#include "win/kernel.h"

namespace cinbar {
namespace {

// One pointer per playback function, all null until bound. The play range and the selection share
// the CinSetMovieRangeProc type, and recordError's signature is written out in place.
struct Playback {
  CinIsMovieDoneProc isMovieDone = nullptr;
  CinGetMovieRateProc getMovieRate = nullptr;
  CinGetMoviePaletteEntriesProc getMoviePaletteEntries = nullptr;
  CinScheduleMovieTaskProc scheduleMovieTask = nullptr;
  std::int16_t (*recordError)(std::int16_t) = nullptr;
  CinGetMovieVolumeProc getMovieVolume = nullptr;
  CinStepMovieTimesProc stepMovieSampleTimes = nullptr;
  CinRunMovieTaskProc runMovieTask = nullptr;
  CinGetMovieTracksRectProc getMovieTracksRect = nullptr;
  CinSetMovieRangeProc setMoviePlayRange = nullptr;
  CinSetMovieRateProc setMovieRate = nullptr;
  CinSetMovieRangeProc setMovieSelection = nullptr;
  CinGoToMovieTimeProc goToMovieTime = nullptr;
  CinSetMovieVolumeProc setMovieVolume = nullptr;
  CinSetMovieWindowProc setMovieWindow = nullptr;
};

// Atomics, so each load in CoreCall, RegistryCall or MsFromNow reads a whole entry or null.
std::atomic<CinEntryProc> gCore{nullptr};
std::atomic<CinEntryProc> gRegistry{nullptr};
Playback gPlayback;

// GetProcAddress returns null for a name the library does not export, so a missing export leaves
// only that one pointer null. A null library handle nulls every pointer.
template <typename Proc>
void Bind(HMODULE library, const char* name, Proc* out) {
  *out = library != nullptr ? reinterpret_cast<Proc>(GetProcAddress(library, name)) : nullptr;
}

}  // namespace

// Passing null clears the core entry and, because library is then null, resets every playback
// pointer to null.
void ReceiveCoreEntry(CinEntryProc entry) {
  gCore.store(entry);
  // The library that handed its entry over is loaded under its own name.
  const HMODULE library = entry != nullptr ? GetModuleHandleA("CINCORE") : nullptr;
  // Binds into a local Playback and assigns it in one statement, so gPlayback is replaced as a
  // whole rather than pointer by pointer.
  Playback bound;
  Bind(library, "IsMovieDone", &bound.isMovieDone);
  Bind(library, "GetMovieRate", &bound.getMovieRate);
  Bind(library, "GetMoviePaletteEntries", &bound.getMoviePaletteEntries);
  Bind(library, "ScheduleMovieTask", &bound.scheduleMovieTask);
  Bind(library, "RecordError", &bound.recordError);
  Bind(library, "GetMovieVolume", &bound.getMovieVolume);
  Bind(library, "StepMovieSampleTimes", &bound.stepMovieSampleTimes);
  Bind(library, "RunMovieTask", &bound.runMovieTask);
  Bind(library, "GetMovieTracksRect", &bound.getMovieTracksRect);
  Bind(library, "SetMoviePlayRange", &bound.setMoviePlayRange);
  Bind(library, "SetMovieRate", &bound.setMovieRate);
  Bind(library, "SetMovieSelection", &bound.setMovieSelection);
  Bind(library, "GoToMovieTime", &bound.goToMovieTime);
  Bind(library, "SetMovieVolume", &bound.setMovieVolume);
  Bind(library, "SetMovieWindow", &bound.setMovieWindow);
  gPlayback = bound;
}

// Only stores the entry; nothing is looked up for the registry.
void ReceiveRegistryEntry(CinEntryProc entry) { gRegistry.store(entry); }

// Calls the core entry with component 0. With no entry it answers 0, and each selector wrapper
// below passes that on as its own result.
std::int32_t CoreCall(std::int16_t selector, void* args) {
  const CinEntryProc entry = gCore.load();
  return entry != nullptr ? entry(0, selector, args) : 0;
}

// Passes kCinRegistry as the first argument, and answers kCinBadComponent rather than 0 when no
// entry is stored.
std::int32_t RegistryCall(std::int16_t selector, void* args) {
  const CinEntryProc entry = gRegistry.load();
  return entry != nullptr ? entry(kCinRegistry, selector, args) : kCinBadComponent;
}

// Answers 1 when unbound, while the other getters answer 0.
std::int32_t IsMovieDone(CinMovie movie) { return gPlayback.isMovieDone != nullptr ? gPlayback.isMovieDone(movie) : 1; }
CinFixed GetMovieRate(CinMovie movie) { return gPlayback.getMovieRate != nullptr ? gPlayback.getMovieRate(movie) : 0; }
std::int32_t GetMoviePaletteEntries(CinMovie movie, void* logPalette) {
  return gPlayback.getMoviePaletteEntries != nullptr ? gPlayback.getMoviePaletteEntries(movie, logPalette) : 0;
}
void ScheduleMovieTask(CinMovie movie, std::uint32_t dueMs) {
  if (gPlayback.scheduleMovieTask != nullptr) gPlayback.scheduleMovieTask(movie, dueMs);
}
// Narrows the error to 16 bits, so 0x12345 is passed as 0x2345; the library's return value is
// dropped.
void RecordError(std::int32_t error) {
  if (gPlayback.recordError != nullptr) gPlayback.recordError(static_cast<std::int16_t>(error));
}
std::int16_t GetMovieVolume(CinMovie movie) {
  return gPlayback.getMovieVolume != nullptr ? gPlayback.getMovieVolume(movie) : 0;
}
std::int32_t StepMovieSampleTimes(CinMovie movie, std::int32_t time, std::int32_t count) {
  // Answers the starting time unchanged when unbound, as if no step were taken.
  return gPlayback.stepMovieSampleTimes != nullptr ? gPlayback.stepMovieSampleTimes(movie, time, count) : time;
}
void RunMovieTask(CinMovie movie) {
  if (gPlayback.runMovieTask != nullptr) gPlayback.runMovieTask(movie);
}
void GetMovieTracksRect(CinMovie movie, CinRect* rect) {
  *rect = {};
  // rect must be non-null. It is zeroed first, so it stays empty when unbound or when the library
  // does not write it.
  if (gPlayback.getMovieTracksRect != nullptr) gPlayback.getMovieTracksRect(movie, rect);
}
void SetMoviePlayRange(CinMovie movie, std::int32_t start, std::int32_t duration) {
  if (gPlayback.setMoviePlayRange != nullptr) gPlayback.setMoviePlayRange(movie, start, duration);
}
void SetMovieRate(CinMovie movie, CinFixed rate) {
  if (gPlayback.setMovieRate != nullptr) gPlayback.setMovieRate(movie, rate);
}
void SetMovieSelection(CinMovie movie, std::int32_t start, std::int32_t duration) {
  if (gPlayback.setMovieSelection != nullptr) gPlayback.setMovieSelection(movie, start, duration);
}
void GoToMovieTime(CinMovie movie, std::int32_t time, std::int32_t timeScale) {
  // The first field takes the 32-bit time and the second its sign: -5 gives 0xFFFFFFFB and -1,
  // while 5 gives 5 and 0.
  const CinTimeRecord record{static_cast<std::uint32_t>(time), time < 0 ? -1 : 0, timeScale, 0};
  if (gPlayback.goToMovieTime != nullptr) gPlayback.goToMovieTime(movie, &record);
}
void SetMovieVolume(CinMovie movie, std::int16_t volume) {
  if (gPlayback.setMovieVolume != nullptr) gPlayback.setMovieVolume(movie, volume);
}
void SetMovieWindow(CinMovie movie, void* window) {
  if (gPlayback.setMovieWindow != nullptr) gPlayback.setMovieWindow(movie, window);
}

CinRect GetMovieRect(CinMovie movie) {
  // Stays all zero when the core is unbound, since the selector call then never writes it.
  CinRect rect{};
  CinMovieRectArgs args{movie, &rect};
  CoreCall(kCoreGetMovieRect, &args);
  return rect;
}
void SetMovieRect(CinMovie movie, const CinRect& rect) {
  // Copied because the argument block holds a non-const pointer.
  CinRect copy = rect;
  CinMovieRectArgs args{movie, &copy};
  CoreCall(kCoreSetMovieRect, &args);
}
std::int32_t GetMovieDuration(CinMovie movie) {
  CinMovieArgs args{movie};
  return CoreCall(kCoreGetMovieDuration, &args);
}
CinFixed GetMoviePreferredRate(CinMovie movie) {
  CinMovieArgs args{movie};
  return CoreCall(kCoreGetMoviePreferredRate, &args);
}
std::int32_t GetMovieTimeScale(CinMovie movie) {
  CinMovieArgs args{movie};
  return CoreCall(kCoreGetMovieTimeScale, &args);
}
std::int32_t GetMovieCurrentTime(CinMovie movie) {
  CinMovieArgs args{movie};
  return CoreCall(kCoreGetMovieCurrentTime, &args);
}
std::int32_t GetMovieSoundInfo(CinMovie movie) {
  CinSoundInfo info{};
  // The size field is set to the struct's own byte count before the call. The filled info is
  // discarded; only the selector's result is returned.
  info.size = sizeof info;
  CinMovieSoundInfoArgs args{movie, &info};
  return CoreCall(kCoreGetMovieSoundInfo, &args);
}
// Allocates an 86-byte block through the core, has the core fill it, locks it, reads its pointer
// and size, copies out at most 86 bytes, then disposes of the block. If the core is unbound,
// allocation yields 0 and the answer is kCoreErrNoVisualMedia.
std::int32_t GetMovieVideoDescription(CinMovie movie, std::uint8_t (&description)[86]) {
  CinNewBlockArgs make{sizeof description};
  const BlockHandle block = static_cast<BlockHandle>(CoreCall(kCoreNewBlockHandle, &make));
  if (block == 0) return kCoreErrNoVisualMedia;
  CinVideoDescriptionArgs args{movie, block};
  const std::int32_t result = CoreCall(kCoreGetMovieVideoDescription, &args);
  CinBlockArgs lock{block};
  CoreCall(kCoreLockBlockHandle, &lock);
  CinBlockPointerArgs pointer{block, nullptr};
  CoreCall(kCoreGetBlockHandlePointer, &pointer);
  CinBlockArgs size{block};
  const std::int32_t bytes = CoreCall(kCoreGetBlockHandleSize, &size);
  // Copies only when the fill answered 0 and the block has a pointer and a positive size. A
  // 40-byte block copies 40 bytes and leaves the rest of description as it was.
  if (result == 0 && pointer.pointer != nullptr && bytes > 0) {
    std::memcpy(description, pointer.pointer,
                std::min<std::size_t>(sizeof description, static_cast<std::size_t>(bytes)));
  }
  // Reuses the lock arguments, which carry only the block.
  CoreCall(kCoreDisposeBlockHandle, &lock);
  return result;
}
void PrepareMoviePlayback(CinMovie movie, std::int32_t time) {
  CinPrepareArgs args{movie, time, 0};
  CoreCall(kCorePrepareMoviePlayback, &args);
}
void InvalidateMovie(CinMovie movie) {
  CinMovieArgs args{movie};
  CoreCall(kCoreInvalidateMovie, &args);
}
void SetMoviePlayFlags(CinMovie movie, std::uint32_t value, std::uint32_t mask) {
  CinPlayFlagsArgs args{movie, value, mask};
  CoreCall(kCoreSetMoviePlayFlags, &args);
}
bool MovieHasTrackOfType(CinMovie movie, FourCharCode type) {
  // Asks for the first enabled track of the type (index 1); any nonzero answer counts as found,
  // and an unbound core gives false.
  CinFindTrackArgs args{movie, 1, type, CIN_TRACK_BY_TYPE | CIN_TRACK_ENABLED_ONLY};
  return CoreCall(kCoreFindMovieTrackOfType, &args) != 0;
}
void GetMovieSelection(CinMovie movie, std::int32_t* start, std::int32_t* duration) {
  *start = 0;
  *duration = 0;
  // Both outputs must be non-null. They were zeroed above, so an unbound core leaves 0 and 0.
  CinMovieRangeArgs args{movie, start, duration};
  CoreCall(kCoreGetMovieSelection, &args);
}
// Adds ms to now as two time records at scale 1000 and answers the low word of the sum. For
// example, now 0xFFFFFFF0 plus 32 gives 0x10.
std::uint32_t MsFromNow(std::uint32_t now, std::int32_t ms) {
  CinTimeRecord due{now, 0, 1000, 0};
  const CinTimeRecord add{static_cast<std::uint32_t>(ms), ms < 0 ? -1 : 0, 1000, 0};
  CinTimeRecordArgs args{&due, &add};
  // Without this check an unbound core would leave due untouched, and the answer would be now with
  // ms ignored. The fallback sum wraps the same way in unsigned 32-bit arithmetic.
  if (gCore.load() == nullptr) return now + static_cast<std::uint32_t>(ms);
  CoreCall(kCoreAddTimeRecord, &args);
  return due.valueLo;
}

void SetInstanceStorage(ComponentInstance instance, std::uintptr_t storage) {
  CinStorageArgs args{instance, storage};
  // The registry's answer is ignored.
  RegistryCall(kCMgrSetInstanceStorage, &args);
}
std::uintptr_t GetInstanceStorage(ComponentInstance instance) {
  CinStorageArgs args{instance, 0};
  RegistryCall(kCMgrGetInstanceStorage, &args);
  // The storage field as the registry left it; it stays 0 when no registry entry is stored.
  return args.storage;
}

}  // namespace cinbar
