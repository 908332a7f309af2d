// Engine event codes the application and its frame window use.
#pragma once

#include <cstdint>

inline constexpr std::int16_t kEventMouseDown = 102;
inline constexpr std::int16_t kEventMouseUp = 103;
inline constexpr std::int16_t kEventMouseDoubleClick = 104;
inline constexpr std::int16_t kEventSetCursor = 105;
inline constexpr std::int16_t kEventKeyDown = 108;
inline constexpr std::int16_t kEventKeyUp = 109;
inline constexpr std::int16_t kEventKeyRepeat = 110;
inline constexpr std::int16_t kEventUpdate = 111;
inline constexpr std::int16_t kEventMenuCommand = 113;
inline constexpr std::int16_t kEventResume = 118;
inline constexpr std::int16_t kEventSuspend = 119;
inline constexpr std::int16_t kEventQuitApp = 123;
inline constexpr std::int16_t kEventCloseWindow = 136;
inline constexpr std::int16_t kEventNull = 144;
inline constexpr std::int16_t kEventMouseMoved = 145;
inline constexpr std::int16_t kEventDeactivate = 164;
inline constexpr std::int16_t kEventActivate = 165;

// The menu command that asks the controller to quit.
inline constexpr std::int16_t kCommandQuit = 123;
