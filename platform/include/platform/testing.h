// Hooks for tests and headless runs: replace the clock, answer message
// boxes, read what the layer recorded. Production code never calls these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::testing {

// ---- Clock -------------------------------------------------------------
// Replaces timeGetTime's clock with one that only moves when told to.
// Starting it near 2^32 tests wrap-around.
void UseManualClock(std::uint32_t startMs);
void AdvanceClock(std::uint32_t ms);
void SetClock(std::uint32_t nowMs);
// Back to the monotonic clock (continuing from the manual clock's value).
void UseRealClock();
bool IsManualClock();

// ---- Message boxes -----------------------------------------------------
struct MessageBoxRecord {
  std::string text;
  std::string caption;
  unsigned type;
};
// The answer the next headless message boxes give; 0 restores the default
// (the first button of the box).
void SetMessageBoxAnswer(int answer);
const std::vector<MessageBoxRecord>& MessageBoxesShown();
void ClearMessageBoxesShown();

// ---- Headless ----------------------------------------------------------
// True when no real desktop is used: VELMOR_HEADLESS=1, SDL_VIDEODRIVER=dummy,
// or no display to open.
bool IsHeadless();

}  // namespace platform::testing

namespace platform::testing {

// ---- System facts ------------------------------------------------------
// What GetVersion reports (0 restores NT 4.0), to exercise older systems.
void SetReportedVersion(std::uint32_t versionWord);

}  // namespace platform::testing

namespace platform::testing {

// ---- Files and volumes -------------------------------------------------
// Reads the volume table from this INI file in place of "volumes.ini" beside
// the program ("" goes back to that); the current directories start afresh.
void UseVolumeTable(const std::string& iniPath);
// Files the program creates or changes in programFolder land in overlayFolder;
// "" for both restores the program's folder and $XDG_DATA_HOME/velmor.
void UseFileOverlay(const std::string& programFolder, const std::string& overlayFolder);
// Puts the disc in folder (its label and serial) into a CD-ROM drive, in
// place of what was there; an empty folder leaves the drive empty. The
// windows get the removal and arrival notices. False when the letter names
// no CD-ROM drive or its medium is locked.
bool ChangeDisc(char letter, const std::string& folder, const std::string& label, std::uint32_t serial);

}  // namespace platform::testing

namespace platform::testing {

// ---- Emulated display --------------------------------------------------
// Switches the emulated display (8, 15, 16, 24 or 32 bits at 640 x 480,
// 800 x 600 or 1024 x 768; 15 and 16 bits are both laid out 5-5-5); false
// for a mode it does not offer. Like ChangeDisplaySettingsA, the change is
// recorded.
bool SetDisplayMode(int width, int height, int bitsPerPixel);
struct DisplayModeChange {
  int width;
  int height;
  int bitsPerPixel;
};
const std::vector<DisplayModeChange>& DisplayModeChanges();
void ClearDisplayModeChanges();
// The next ChangeDisplaySettingsA that would switch modes fails with
// DISP_CHANGE_FAILED, as a display driver may refuse a listed mode.
void RefuseNextDisplayChange();

}  // namespace platform::testing

namespace platform::testing {

// ---- Multimedia timers ---------------------------------------------------
// Returns once every multimedia timer due at the clock's current time has
// fired and no timer callback is running. With the manual clock this makes
// AdvanceClock followed by WaitForDueTimers deterministic. Never call it from
// a timer callback.
void WaitForDueTimers();

}  // namespace platform::testing

struct HWND__;

namespace platform::testing {

// ---- Presented frames ----------------------------------------------------
// What a window's desktop window shows: its whole area, the window's pixels
// scaled to fit with black bars around, as 0x00RRGGBB values, top row first.
struct PresentedFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
// False when the window has not been presented (it is hidden, was never
// drawn, or belongs to a thread without the desktop).
bool LastPresentedFrame(HWND__* window, PresentedFrame* out);

}  // namespace platform::testing

namespace platform::testing {

// ---- Sound devices -------------------------------------------------------
// Replaces the desktop's sound outputs in the wave device list (the null
// device still follows them); UseDesktopWaveOutputs lists the desktop's again.
void UseWaveOutputs(const std::vector<std::string>& names);
void UseDesktopWaveOutputs();

}  // namespace platform::testing

namespace platform::testing {

// ---- DirectDraw ------------------------------------------------------------
// The built-in DirectDraw driver's reports and misbehaviour, so that callers'
// fallback paths can run. ResetDirectDraw puts back the default driver:
// certified, blits from system memory, no alignment demands, no blit queue,
// a vertical blank, nothing failing, nothing busy.
struct DirectDrawDriverCaps {
  std::uint32_t caps;   // DDCAPS.dwCaps
  std::uint32_t caps2;  // DDCAPS.dwCaps2
  // Alignment demands in pixels (0: none). A demand is reported with its
  // DDCAPS_ALIGN* bit, and a blit that breaks it fails with DDERR_XALIGN.
  std::uint32_t alignBoundaryDest;
  std::uint32_t alignSizeDest;
  std::uint32_t alignBoundarySrc;
  std::uint32_t alignSizeSrc;
};
DirectDrawDriverCaps DefaultDirectDrawDriverCaps();
void SetDirectDrawDriverCaps(const DirectDrawDriverCaps& caps);
// The next `count` calls of the named method ("DirectDrawCreate",
// "QueryInterface", "GetCaps", "SetCooperativeLevel", "SetDisplayMode",
// "CreateSurface", "CreateClipper", "Blt", "Lock", "Unlock", "GetDC",
// "Restore", "SetClipper", "GetVerticalBlankStatus", "WaitForVerticalBlank")
// return `result` (an HRESULT) and do nothing else.
void FailNextDirectDrawCalls(const std::string& method, std::int32_t result, int count = 1);
// The next `count` Blt or Lock calls made without DDBLT_WAIT / DDLOCK_WAIT
// answer DDERR_WASSTILLDRAWING; calls that wait are not refused.
void SetDirectDrawBusy(int count);
// Every DirectDraw surface becomes lost, as when another program took the
// display without changing the mode; Restore brings each back.
void LoseDirectDrawSurfaces();
// Without a vertical blank, GetVerticalBlankStatus and WaitForVerticalBlank
// answer E_NOTIMPL. With one, the blank begins every 1/60 s on the layer's
// clock (the manual clock when one is in use) and lasts a millisecond.
void SetVerticalBlankAvailable(bool available);
// The last SetCooperativeLevel that succeeded; a null window and 0 when none.
struct DirectDrawCooperativeLevel {
  HWND__* window;
  std::uint32_t flags;
};
DirectDrawCooperativeLevel LastDirectDrawCooperativeLevel();
void ResetDirectDraw();

}  // namespace platform::testing

namespace platform::testing {

// ---- Sound output ----------------------------------------------------------
// The null wave device (the last in the list; DirectSound's last device too)
// mixes 16-bit stereo frames at this rate (44100 by default) into memory.
// While anything plays on it, a thread of its own keeps it level with the
// layer's clock; under the manual clock it moves only when the clock does,
// or by RenderNullAudio.
void SetNullAudioRate(std::uint32_t framesPerSecond);
// Mixes exactly that many frames of the null device now, on the calling thread.
void RenderNullAudio(std::uint32_t frames);
// Mixes what the clock says is due, on the calling thread.
void CatchUpNullAudio();
// Starts keeping the frames the null device mixes (true), or stops; either drops what was kept.
void CaptureNullAudio(bool on);
// The kept frames (left and right interleaved), emptying the store.
std::vector<std::int16_t> TakeNullAudio();
// Returns once every wave callback message posted so far has been delivered.
// Never call it from a wave callback.
void WaitForWaveCallbacks();

}  // namespace platform::testing
