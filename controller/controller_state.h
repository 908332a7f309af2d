// A controller's state: one per controller instance, made with its bar's
// window and kept as the instance's storage and as window data of the bar
// and the fader.
#pragma once

#include <cstdint>

#include "cinbar/controller_calls.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace cinbar {

// Display flags.
inline constexpr std::uint32_t kDisplayTopLeft = 1;
inline constexpr std::uint32_t kDisplayFill = 2;
inline constexpr std::uint32_t kDisplayBadge = 4;
inline constexpr std::uint32_t kDisplayHidden = 8;

// State flags.
inline constexpr std::uint32_t kAttached = 1;
inline constexpr std::uint32_t kKeysEnabled = 2;
inline constexpr std::uint32_t kEveryFrame = 4;
inline constexpr std::uint32_t kPlaySelection = 8;
inline constexpr std::uint32_t kExtending = 0x10;
inline constexpr std::uint32_t kActive = 0x20;
inline constexpr std::uint32_t kSliderDrag = 0x40;
inline constexpr std::uint32_t kGrowDrag = 0x80;
inline constexpr std::uint32_t kGrowLeft = 0x100;
inline constexpr std::uint32_t kGrowRight = 0x200;
inline constexpr std::uint32_t kBinding = 0x400;

// The sound state of a movie without any sound, and of one whose sound has
// no output.
inline constexpr std::int32_t kNoSound = -2055;
inline constexpr std::int32_t kNoSoundOutput = -2150;
inline constexpr std::int32_t kNoTrack = -2009;

struct ControllerState {
  CinMovie movie = 0;
  CinMCActionCallback callback = nullptr;
  // Bitmaps: slider without and with its groove, the fader's background.
  HBITMAP sliderPlain = nullptr;
  HBITMAP faderBackground = nullptr;
  HBITMAP sliderGroove = nullptr;
  // Icons: slider thumb normal, pressed, inactive; the fader's knob.
  HICON thumbNormal = nullptr;
  HICON thumbPressed = nullptr;
  HICON thumbInactive = nullptr;
  HICON faderKnob = nullptr;
  HRGN badge = nullptr;
  HWND fader = nullptr;
  HWND growBox = nullptr;
  HWND bar = nullptr;
  HWND play = nullptr;
  HWND slider = nullptr;
  HWND stepBack = nullptr;
  HWND stepForward = nullptr;
  HWND volume = nullptr;
  std::uint8_t videoDescription[86] = {};
  int thumbX = 0;
  CinFixed savedRate = 0;    // play every frame: the rate the controller plays at
  CinFixed restoreRate = 0;  // after a slider drag
  bool restoring = false;    // a slider drag keeps a rate to restore
  std::uintptr_t userValue = 0;
  std::uint32_t flags = 0;      // CinMCFlags
  std::uint32_t playState = 0;  // CinMCStateFlags
  std::uint32_t display = 0;
  std::uint32_t state = 0;
  int trackLength = 0;
  std::int32_t noMusic = 0;
  std::int32_t soundState = 0;
  std::int32_t videoResult = 0;
  std::int32_t spare = 0;
  std::int32_t noMpeg = 0;
  RECT movieBox{};
  RECT growLimits{};
  RECT minimumBar{};
  std::int16_t faderVolumeAtPress = 0;
  std::int16_t faderVolume = 0;
  int partWidth = 18;
  int partHeight = 18;
  std::int32_t frameTime = 0;    // play every frame: the movie time shown
  std::uint32_t nextStepMs = 0;  // ... and when the next one is due
  std::int32_t selectionBegin = -1;
  std::int32_t selectionDuration = 0;
  std::int32_t selectionAnchor = 0;
  std::int32_t timeAtPress = 0;
  std::int32_t duration = 0;
  std::int32_t lastShown = 0;
  RECT thumbRect{};
  POINT lastClick{};
  std::uint32_t lastClickTime = 0;
  HBITMAP sliderBuffer = nullptr;
  RECT sliderBufferRect{};
  ComponentInstance self = 0;
  // Fader metrics.
  int faderKnobHalf = 8;
  int faderTrackTop = 15;
  int faderTrackLength = 66;
  // Slider metrics.
  int thumbWidth = 10;
  int trackInset = 5;
  int trackTop = 4;
  int trackHeight = 8;
  // The grow box's drag.
  POINT growPress{};
  POINT growLast{};
  UINT growLastKeys = 0;
  RECT growOutline{};
  RECT growReference{};
  RECT growBounds{};
  RECT growMinimum[3]{};
  bool growIgnoreKeys = false;
  HBRUSH growBrush = nullptr;
  bool outlineShown = false;
  // The bar is being moved or sized before the movie has its new place.
  bool placingBar = false;
};

}  // namespace cinbar
