/*
 * Keeps, per thread, a record of the ranked locks it holds, and stops the program when a lock is
 * taken out of rank order or taken again without being recursive. Callers reach it through the C
 * functions at the end: platformLockOrderTaking checks before a lock is taken,
 * platformLockOrderTaken records it once held, and platformLockOrderReleased drops it. The record
 * is thread-local, so no lock guards it. When VELMOR_LOCK_ORDER_CHECKS is not defined, kChecked is
 * false and every check and record returns at once, leaving only the rank names.
 */
#include "platform/lock_order.h"

#include "common/lock_order_record.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

#if defined(VELMOR_LOCK_ORDER_CHECKS)
// A compile-time constant: in unchecked builds each check below returns before it reads the
// thread's record.
constexpr bool kChecked = true;
#else
constexpr bool kChecked = false;
#endif

// Turns a rank into the name Fail prints; a value cast from an int that matches no case falls out
// of the switch to "unknown lock".
const char* RankName(LockRank rank) {
  switch (rank) {
// Each use expands to one case that returns the name, so a rank and its name sit on one line.
#define VELMOR_RANK_NAME(rank, name) \
  case LockRank::rank:               \
    return name;
    VELMOR_RANK_NAME(kThreadSwitch, "cooperative thread switch")
    VELMOR_RANK_NAME(kClientMutexes, "client mutex")
    VELMOR_RANK_NAME(kGameMovies, "game movies")
    VELMOR_RANK_NAME(kEngineMovieLayer, "engine movie layer")
    VELMOR_RANK_NAME(kGameSounds, "game sounds")
    VELMOR_RANK_NAME(kEngineConfigFile, "configuration file")
    VELMOR_RANK_NAME(kEngineWaveObject, "wave sound")
    VELMOR_RANK_NAME(kEngineWaveRefill, "wave refill")
    VELMOR_RANK_NAME(kEngineOpenFiles, "open files")
    VELMOR_RANK_NAME(kEngineFile, "open file")
    VELMOR_RANK_NAME(kEngineDrive, "drive operations")
    VELMOR_RANK_NAME(kMovieApi, "movie library API")
    VELMOR_RANK_NAME(kComponentRegistry, "component registry")
    VELMOR_RANK_NAME(kMovieScheduler, "movie scheduler")
    VELMOR_RANK_NAME(kMovieImaging, "movie imaging")
    VELMOR_RANK_NAME(kMpegStreamReads, "MPEG stream reads")
    VELMOR_RANK_NAME(kMusicRing, "music event ring")
    VELMOR_RANK_NAME(kLiveMovies, "live movies")
    VELMOR_RANK_NAME(kLiveTracks, "live tracks")
    VELMOR_RANK_NAME(kEngineTimers, "engine timers")
    VELMOR_RANK_NAME(kEngineWorker, "engine worker thread")
    VELMOR_RANK_NAME(kEngineDeferredCalls, "deferred-call lock")
    VELMOR_RANK_NAME(kEngineDeferRegistry, "deferred-call locks")
    VELMOR_RANK_NAME(kEngineAudioDriver, "engine audio driver")
    VELMOR_RANK_NAME(kEngineFeederTurn, "engine audio feeder turn")
    VELMOR_RANK_NAME(kEngineFeeders, "engine audio feeders")
    VELMOR_RANK_NAME(kEngineAudioNotices, "engine sound notifications")
    VELMOR_RANK_NAME(kEngineWaveCompletion, "engine wave completion")
    VELMOR_RANK_NAME(kEngineChannelCopies, "engine channel copies")
    VELMOR_RANK_NAME(kEngineDecoders, "engine sound decoders")
    VELMOR_RANK_NAME(kEngineAdpcmTable, "ADPCM step table")
    VELMOR_RANK_NAME(kEngineHandles, "engine handle table")
    VELMOR_RANK_NAME(kDesktopStart, "desktop start")
    VELMOR_RANK_NAME(kModules, "module table")
    VELMOR_RANK_NAME(kMmTimers, "multimedia timers")
    VELMOR_RANK_NAME(kWaveOutDevices, "wave output devices")
    VELMOR_RANK_NAME(kMidiOutDevices, "MIDI output device")
    VELMOR_RANK_NAME(kWaveOutNotices, "wave callback notices")
    VELMOR_RANK_NAME(kDirectSound, "DirectSound object")
    VELMOR_RANK_NAME(kPrimaryBuffer, "DirectSound primary buffer")
    VELMOR_RANK_NAME(kNullAudioControl, "null audio output control")
    VELMOR_RANK_NAME(kNullAudioRender, "null audio output rendering")
    VELMOR_RANK_NAME(kAudioOutput, "audio output voices")
    VELMOR_RANK_NAME(kNullAudioPace, "null audio output pacing")
    VELMOR_RANK_NAME(kSdlAudioOpen, "desktop audio output")
    VELMOR_RANK_NAME(kClockWaiters, "clock waiters")
    VELMOR_RANK_NAME(kWindowManager, "window manager")
    VELMOR_RANK_NAME(kCursors, "cursors")
    VELMOR_RANK_NAME(kDesktopPointer, "desktop pointer")
    VELMOR_RANK_NAME(kPresenter, "presenter")
    VELMOR_RANK_NAME(kDirectDraw, "DirectDraw")
    VELMOR_RANK_NAME(kGdi, "GDI")
    VELMOR_RANK_NAME(kFreeType, "FreeType")
    VELMOR_RANK_NAME(kRegions, "region handles")
    VELMOR_RANK_NAME(kVerticalBlank, "vertical blank")
    VELMOR_RANK_NAME(kNullDesktop, "null desktop")
    VELMOR_RANK_NAME(kFrameRecord, "recorded frames")
    VELMOR_RANK_NAME(kInputState, "desktop input state")
    VELMOR_RANK_NAME(kKeyCharacters, "key characters")
    VELMOR_RANK_NAME(kAtoms, "atoms")
    VELMOR_RANK_NAME(kMenus, "menus")
    VELMOR_RANK_NAME(kDialogs, "dialogs")
    VELMOR_RANK_NAME(kClipboard, "clipboard")
    VELMOR_RANK_NAME(kWaveDevices, "wave device list")
    VELMOR_RANK_NAME(kVolumeTable, "volume table")
    VELMOR_RANK_NAME(kFileOverlay, "file overlay")
    VELMOR_RANK_NAME(kOverlayRemovals, "removed program files")
    VELMOR_RANK_NAME(kProfiles, "profile writes")
    VELMOR_RANK_NAME(kWindowsFolder, "Windows directory")
    VELMOR_RANK_NAME(kWinPaths, "current directories")
    VELMOR_RANK_NAME(kFileSharing, "file sharing")
    VELMOR_RANK_NAME(kHandles, "kernel handles")
    VELMOR_RANK_NAME(kLiveThreads, "the ids of running threads")
    VELMOR_RANK_NAME(kKernelObject, "kernel object")
    VELMOR_RANK_NAME(kGlobalMemory, "global memory")
    VELMOR_RANK_NAME(kVirtualMemory, "virtual memory")
    VELMOR_RANK_NAME(kPeerWindows, "other processes' windows")
    VELMOR_RANK_NAME(kRegistryInstances, "component instances")
    VELMOR_RANK_NAME(kTestRecords, "test record")
#undef VELMOR_RANK_NAME
  }
  return "unknown lock";
}

// One entry of the record: the mutex's address identifies the lock, and the rank is what later
// takes are compared with.
struct Held {
  const void* mutex;
  LockRank rank;
};

// The locks the thread holds, in the order taken. Plain arrays: they stay
// usable while other thread-local objects are destroyed (and take locks)
// at the thread's end.
constexpr int kMostHeld = 32;
// A recursive lock adds one entry for each take, so a lock taken twice fills two slots.
thread_local Held tHeld[kMostHeld];
// Only the first tHeldCount entries count; entries past it are stale and never read.
thread_local int tHeldCount = 0;

// Writes both ranks' names to standard error and flushes it so the line is out before abort; the
// death tests match this exact wording.
[[noreturn]] void Fail(const char* what, LockRank taking, LockRank held) {
  std::fprintf(stderr, "lock order violated: %s \"%s\" while holding \"%s\" (see platform/include/platform/lock_order.h)\n", what,
               RankName(taking), RankName(held));
  std::fflush(stderr);
  std::abort();
}

// A lock of rank `held` held while one of rank `rank` is taken.
void CheckPair(LockRank rank, LockRank held) {
  // Ranks compare in enumerator order, so every held lock must be strictly earlier than the one
  // taken. Equal ranks fail with their own message, as with two kernel object locks. Holding the
  // window manager while taking GDI also fails, because GDI comes earlier in the table.
  if (held >= rank) Fail(held == rank ? "taking a second lock of rank" : "taking", rank, held);
}

// Before taking mutex: every lock held must come earlier in the table, or
// be this very lock when it is recursive.
// A try_lock cannot deadlock, so only the taking-again check applies to it.
void CheckBefore(const void* mutex, LockRank rank, bool recursive, bool trying) {
  if (!kChecked) return;
  for (int i = 0; i < tHeldCount; ++i) {
    // First pass: is this very mutex already held? A recursive lock found here returns before any
    // rank check, since it passed those checks when first taken; this is what lets GDI be retaken
    // while the later window manager lock is held.
    if (tHeld[i].mutex != mutex) continue;
    if (recursive) return;
    // Both names printed are this lock's rank, because the held entry is this lock.
    Fail("taking again the non-recursive lock", rank, tHeld[i].rank);
  }
  // A try cannot block, so a try_lock skips the rank pairs and only the retaking check applies.
  if (trying) return;
  // Each held lock must rank strictly before the one being taken; the first that does not stops
  // the program.
  for (int i = 0; i < tHeldCount; ++i) {
    CheckPair(rank, tHeld[i].rank);
  }
}

void NoteTaken(const void* mutex, LockRank rank) {
  if (!kChecked) return;
  // With all 32 slots in use, stops rather than drop an entry, naming the newest held lock.
  if (tHeldCount == kMostHeld) Fail("taking too many locks at once, the last", rank, tHeld[kMostHeld - 1].rank);
  tHeld[tHeldCount++] = Held{mutex, rank};
}

void NoteReleased(const void* mutex) {
  if (!kChecked) return;
  // Locks need not be released in the order taken.
  for (int i = tHeldCount - 1; i >= 0; --i) {
    if (tHeld[i].mutex != mutex) continue;
    // Shifts the later entries down one place, keeping the rest in taking order.
    for (int j = i + 1; j < tHeldCount; ++j) tHeld[j - 1] = tHeld[j];
    --tHeldCount;
    return;
  }
}

}  // namespace

// Clears only the count; the stale entries are overwritten by the next takes.
void ForgetHeldLocks() { tHeldCount = 0; }

}  // namespace platform

extern "C" {

// Only checks: nothing is recorded until platformLockOrderTaken, so a try that fails has nothing
// to undo. Any nonzero int means true.
void platformLockOrderTaking(const void* lock, int rank, int recursive, int trying) {
  platform::CheckBefore(lock, static_cast<platform::LockRank>(rank), recursive != 0, trying != 0);
}

// Called once the lock is held; in unchecked builds NoteTaken returns at once.
void platformLockOrderTaken(const void* lock, int rank) {
  platform::NoteTaken(lock, static_cast<platform::LockRank>(rank));
}

// Releases may come in any order; NoteReleased finds the entry wherever it lies.
void platformLockOrderReleased(const void* lock) { platform::NoteReleased(lock); }

// Compares two ranks with no mutex or record involved. It tests kChecked itself because CheckPair
// does not.
void platformLockOrderTakingWhileHolding(int rank, int heldRank) {
  if (platform::kChecked) platform::CheckPair(static_cast<platform::LockRank>(rank), static_cast<platform::LockRank>(heldRank));
}

// 1 when VELMOR_LOCK_ORDER_CHECKS was defined for this file, else 0.
int platformLockOrderChecked() { return platform::kChecked ? 1 : 0; }

const char* platformLockRankName(int rank) { return platform::RankName(static_cast<platform::LockRank>(rank)); }

}  // extern "C"
