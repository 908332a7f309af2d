// The layer's locks and the one order they are taken in.
//
// Every mutex of the layer is a RankedMutex (or RankedRecursiveMutex) with
// a rank from this table. A thread may only take a lock whose rank is above
// every rank it holds: a lock further down the table, never one above or
// beside. Debug and sanitizer builds check it on every lock: a thread that
// takes a lock out of order, or one it already holds (unless the lock is
// recursive), stops the program naming both locks. The order holds across
// calls: GDI, holding its lock, may ask the window manager where a window
// lies; the window manager never draws while holding its own.
//
// Not here: the program's critical sections (EnterCriticalSection), whose
// order is the program's own, and SDL's internal locks.
#pragma once

#include <condition_variable>
#include <mutex>

namespace platform {

enum class LockRank : int {
  // ---- Taken first -------------------------------------------------------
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
  // ---- Taken last --------------------------------------------------------
};

const char* LockRankName(LockRank rank);

// True where this build checks the order.
bool LockOrderChecked();

class RankedMutex {
 public:
  explicit constexpr RankedMutex(LockRank rank) : rank_(rank) {}
  RankedMutex(const RankedMutex&) = delete;
  RankedMutex& operator=(const RankedMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

 private:
  std::mutex mutex_;
  LockRank rank_;
};

class RankedRecursiveMutex {
 public:
  explicit constexpr RankedRecursiveMutex(LockRank rank) : rank_(rank) {}
  RankedRecursiveMutex(const RankedRecursiveMutex&) = delete;
  RankedRecursiveMutex& operator=(const RankedRecursiveMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

 private:
  std::recursive_mutex mutex_;
  LockRank rank_;
};

// Waits on either kind of lock; the lock's rank stays held while waiting.
using ConditionVariable = std::condition_variable_any;

}  // namespace platform
