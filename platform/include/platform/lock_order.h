// The program's locks and the one order they are taken in.
//
// Every mutex of the layer, the engine, the movie library, its registry and
// its components is a RankedMutex (or RankedRecursiveMutex) with a rank
// from this table. A thread may only take a lock whose rank is below every
// rank it holds in the table: a lock further down, never one above or
// beside. Debug and sanitizer builds check it on every lock, across every
// shared object of the process (the layer keeps what each thread holds): a
// thread that takes a lock out of order, or one it already holds (unless
// the lock is recursive), stops the program naming both locks. The order
// holds across calls: GDI, holding its lock, may ask the window manager
// where a window lies; the window manager never draws while holding its own.
//
// The engine's cooperative mutexes (osCreateMutex) are in the table too,
// first of all: several cooperative threads share one thread and keep their
// mutexes across switches, so each cooperative thread keeps the record of
// the mutexes it holds (engine/os/threads/mutex_object.h) and waiting for
// one is checked against that record and against the locks the thread
// holds (a wait may switch to another cooperative thread on this thread,
// which could then take any of them).
//
// Not here: the program's critical sections (EnterCriticalSection), whose
// order is the program's own, and SDL's internal locks.
//
// The checks are C calls the layer exports, like its Windows calls; the
// classes below are inline around them, so every shared object shares one
// record of the locks each thread holds.
#pragma once

#include <condition_variable>
#include <mutex>
#include <shared_mutex>

namespace platform {

enum class LockRank : int {
  // ---- Taken first: cooperative mutexes ----------------------------------
  // The locks a client takes in an order of its own, its own mutexes and
  // the open files it holds with fileLock, are checked against every other
  // lock but not against one another: the thread manager refuses any wait
  // that would close a cycle of cooperative threads (error 352), clients
  // rely on that answer, and so two of them taken in either order cannot
  // deadlock.
  // Not a lock: a switch from one cooperative thread to another checks as
  // one taken first, since the next cooperative thread on this thread could
  // take any lock held across it.
  kThreadSwitch,       // engine/os/threads/scheduler.cpp: switching cooperative threads
  kClientMutexes,      // osCreateMutex: a mutex a client makes for its own use
  kGameMovies,         // game/engine/movies/movie_manager.h: the game's movies ("MovieMutex")
  // The movie layer before the game's sounds: the sounds never call the
  // movie layer.
  kEngineMovieLayer,   // engine/movie/movie_state.h: the movie layer ("MovieLock")
  kGameSounds,         // game/engine/sound/sound_manager.h: the game's sounds ("SoundMutex")
  kEngineConfigFile,   // engine/config/config_state.h: one configuration file's text
  kEngineWaveObject,   // engine/audio/wave/wave_object.h: one wave sound
  kEngineWaveRefill,   // engine/audio/wave/wave_object.h: one wave's refill of its buffer
  kEngineOpenFiles,    // engine/file/file_state.h: the list of open files
  kEngineFile,         // engine/file/file_state.h: one open file (also a client's, with fileLock)
  kEngineDrive,        // engine/file/file_state.h: one drive's blocking operations
  // ---- Then the locks of threads -----------------------------------------
  // The movie library, its registry and its components call one another
  // (the library opens components through the registry, a component calls
  // the library back, the library's timers run its scheduler), and all of
  // them call the layer: their locks come before every lock of the layer.
  kMovieApi,            // movielib/core/api_lock.h: the movie library's API (recursive)
  kComponentRegistry,   // registry/registry.h: the registry's tables (recursive)
  kMusicRing,           // movielib/core/music/music_output.h: music events waiting to be sent (recursive)
  kMovieScheduler,      // movielib/core/time/scheduler_table.h: the time bases' tasks (recursive)
  kMovieImaging,        // movielib/imaging/imaging_services.cpp: the imaging code's entry (recursive)
  kMpegStreamReads,     // movielib/core/mpeg/mpeg_stream_read.cpp: one decoder read at a time
  kLiveMovies,          // movielib/core/movie/live_movies.h: the live movie numbers
  kLiveTracks,          // movielib/core/movie/track_refs.h: the live track numbers
  // The engine: a sound driver's section is held while the mixer feeds the
  // layer's devices through it; the others guard records of their own.
  kEngineTimers,         // engine/timer/timer_state.h: timer callbacks running
  kEngineWorker,         // engine/os/threads/worker_thread.cpp: the worker's queued calls
  kEngineAudioDriver,    // engine/audio/drivers/driver_lock.h: an output driver's section (recursive)
  kEngineFeederTurn,     // engine/audio/drivers/feeder_thread.h: the feeder's turn
  kEngineFeeders,        // engine/audio/drivers/feeder_registry.cpp: the fed drivers
  kEngineAudioNotices,   // engine/audio/audio_object.h: a sound's notifications
  kEngineWaveCompletion, // engine/audio/wave/wave_object.h: a wave's completion
  kEngineChannelCopies,  // engine/audio/mixer/pass_through_channel.h: a channel's copies
  kEngineDecoders,       // engine/audio/decode/decoder_registry.cpp: the decoders known
  kEngineAdpcmTable,     // engine/audio/decode/adpcm_table.cpp: the ADPCM step table, made once
  // A deferred call is posted from under a driver's section (the mixer's
  // feed) and runs with these released.
  kEngineDeferredCalls,  // engine/os/threads/defer_lock.cpp: one deferred-call lock's queue
  kEngineDeferRegistry,  // engine/os/threads/defer_lock.cpp: the linked and posted deferred-call locks
  kEngineHandles,        // engine/common/include/common/handle_registry.h: an engine handle table
  // ---- The layer (its files named from platform/) -------------------------
  kDesktopStart,  // desktop/desktop.cpp: which driver runs; held while it starts
  // Sound: a wave device's calls mix and notify through its output.
  kWaveOutDevices,    // winmm/wave_out_calls.cpp: open wave devices
  kMidiOutDevices,    // winmm/midi_devices.cpp: the synthesizer and its opener
  kDirectSound,       // dsound/direct_sound.h: one DirectSound object
  kPrimaryBuffer,     // dsound/primary_buffer.h: its primary buffer
  kNullAudioControl,  // audio/null_audio_output.cpp: the null output's pacing thread
  kNullAudioRender,   // audio/null_audio_output.cpp: the null output's mixing
  kAudioOutput,       // audio/audio_output.h: an output's voices (held while mixing)
  kWaveOutNotices,    // winmm/wave_out_notices.cpp: wave callback messages in flight
  // Moving the clock wakes every waiter by taking the lock it waits with.
  kClockWaiters,   // kernel/time/clock.cpp: threads waiting on the clock
  kNullAudioPace,  // audio/null_audio_output.cpp: the pacing thread's wake-ups
  kMmTimers,       // kernel/time/mm_timer.cpp: multimedia timers (callbacks run unlocked)
  // Drawing and showing: the presenter and DirectDraw draw through GDI, and
  // GDI asks the window manager where windows lie.
  kCursors,         // user/cursors/cursors.h: cursor objects and the pointer wanted
  kDesktopPointer,  // desktop/cursor.cpp: the pointer as the desktop shows it
  kPresenter,       // desktop/present.cpp: what each desktop window shows
  kDirectDraw,      // ddraw/driver.cpp: DirectDraw objects and surfaces (recursive)
  kGdi,             // gdi/gdi_objects.cpp: GDI objects, surfaces, the display (recursive)
  kFreeType,        // gdi/text/freetype_library.cpp: the FreeType library (recursive)
  kRegions,         // gdi/region_handles.cpp: region handles
  kWindowManager,   // user/windows/user_state.h: windows, classes, queues, hooks
  kAtoms,           // user/windows/atoms.cpp: registered names
  kMenus,           // user/menus/menu_table.cpp: menus and accelerator tables
  kDialogs,         // user/dialogs/dialog_records.cpp: what each dialog window is doing
  kClipboard,       // user/clipboard/clipboard.cpp: the clipboard (what it holds is freed unlocked)
  // Leaves: nothing is taken while one of these is held, but for the files'
  // own chain (profile writes, the Windows directory, current directories,
  // overlay, volumes, then modules).
  kVerticalBlank,  // ddraw/vertical_blank.cpp: the vertical blank's schedule
  kNullDesktop,    // desktop/null_driver.cpp: the null desktop's windows and script
  kFrameRecord,    // desktop/frame_record.cpp: frames kept for tests
  kInputState,     // desktop/input_state.cpp: keys and pointer as the desktop reported them
  kKeyCharacters,  // user/input/key_characters.cpp: characters learnt from the desktop
  kWaveDevices,    // winmm/wave_devices.cpp: the wave device list
  kSdlAudioOpen,   // sdl/sdl_audio_output.cpp: opening the desktop's output
  kProfiles,       // kernel/profiles/profile.cpp: one profile write at a time (reads and writes files)
  kWindowsFolder,  // kernel/system/windows_folder.cpp: where the Windows directory is
  kWinPaths,       // kernel/files/win_paths.cpp: current directories
  kFileOverlay,    // kernel/files/file_overlay.cpp: the per-user overlay
  kOverlayRemovals,  // kernel/files/overlay_removals.cpp: the program's own files the overlay hides
  kVolumeTable,    // kernel/volumes/volume_table.cpp: drives and discs
  kModules,        // kernel/modules/modules.cpp: the module table (loading runs unlocked)
  kFileSharing,    // kernel/files/file_sharing.cpp: open files' sharing
  kHandles,        // kernel/threads/handles.cpp: kernel handles
  kLiveThreads,    // kernel/threads/threads.cpp: the ids of the threads that run
  kKernelObject,   // kernel/threads/kernel_object.h: one event or thread object
  kGlobalMemory,   // kernel/memory/global_memory.cpp: global memory blocks
  kVirtualMemory,  // kernel/memory/virtual_memory.cpp: reserved address space
  kPeerWindows,    // user/windows/process_windows.cpp: windows offered to and found in other processes
  // ---- Leaves of every part ------------------------------------------------
  // Looked up with any other lock held, and nothing is taken under them.
  kRegistryInstances,  // registry/instance_table.h: the open instances (read shared by every call on one)
  // ---- Tests -------------------------------------------------------------
  // A test's record of what the program's callbacks told it, or the queue
  // of a thread of its own: taken under any lock, nothing taken under it.
  kTestRecords,
  // ---- Taken last --------------------------------------------------------
};

const char* LockRankName(LockRank rank);

}  // namespace platform

extern "C" {
#pragma GCC visibility push(default)
// Before a thread takes `lock` (of rank `rank`): stops the program when the
// thread holds it already (and it is not recursive) or, unless only trying,
// holds a lock of this rank or one further down the table.
void platformLockOrderTaking(const void* lock, int rank, int recursive, int trying);
// After it took it, and before it lets it go.
void platformLockOrderTaken(const void* lock, int rank);
void platformLockOrderReleased(const void* lock);
// Non-zero where this build checks the order.
int platformLockOrderChecked();
// The rank's name as the checks print it.
const char* platformLockRankName(int rank);
// For locks recorded apart from the thread's own record (the engine's
// cooperative mutexes): stops the program, as a wrong order does, when the
// taker of a lock of rank `rank` holds one of rank `heldRank`.
void platformLockOrderTakingWhileHolding(int rank, int heldRank);
#pragma GCC visibility pop
}

namespace platform {

inline const char* LockRankName(LockRank rank) { return platformLockRankName(static_cast<int>(rank)); }
inline bool LockOrderChecked() { return platformLockOrderChecked() != 0; }

// One lock with its rank: Mutex is std::mutex, std::recursive_mutex or
// std::shared_mutex. A shared hold is checked as any other: readers of one
// table take its lock in the same place of the order as its writers.
template <typename Mutex, bool Recursive>
class BasicRankedMutex {
 public:
  explicit constexpr BasicRankedMutex(LockRank rank) : rank_(rank) {}
  BasicRankedMutex(const BasicRankedMutex&) = delete;
  BasicRankedMutex& operator=(const BasicRankedMutex&) = delete;

  void lock() {
    platformLockOrderTaking(this, static_cast<int>(rank_), Recursive, 0);
    mutex_.lock();
    platformLockOrderTaken(this, static_cast<int>(rank_));
  }
  // A try cannot deadlock: only taking a plain lock again is refused.
  bool try_lock() {
    platformLockOrderTaking(this, static_cast<int>(rank_), Recursive, 1);
    if (!mutex_.try_lock()) return false;
    platformLockOrderTaken(this, static_cast<int>(rank_));
    return true;
  }
  void unlock() {
    platformLockOrderReleased(this);
    mutex_.unlock();
  }
  // Shared mutexes only.
  void lock_shared() {
    platformLockOrderTaking(this, static_cast<int>(rank_), Recursive, 0);
    mutex_.lock_shared();
    platformLockOrderTaken(this, static_cast<int>(rank_));
  }
  void unlock_shared() {
    platformLockOrderReleased(this);
    mutex_.unlock_shared();
  }

 private:
  Mutex mutex_;
  LockRank rank_;
};

using RankedMutex = BasicRankedMutex<std::mutex, false>;
using RankedRecursiveMutex = BasicRankedMutex<std::recursive_mutex, true>;
using RankedSharedMutex = BasicRankedMutex<std::shared_mutex, false>;

// Waits on either kind of lock; the lock's rank stays held while waiting.
using ConditionVariable = std::condition_variable_any;

}  // namespace platform
