// The event codes of the program, in one table: the engine's own (100 to
// 165, which the application, its frame window, the controllers and the
// menu bar post) and the game's (the tick and the controller's requests).
#pragma once

#include <cstdint>

inline constexpr std::int16_t kEventMouseDown = 102;
inline constexpr std::int16_t kEventMouseUp = 103;
inline constexpr std::int16_t kEventMouseDoubleClick = 104;
inline constexpr std::int16_t kEventSetCursor = 105;
inline constexpr std::int16_t kEventKeyAuto = 107;
inline constexpr std::int16_t kEventKeyDown = 108;
inline constexpr std::int16_t kEventKeyUp = 109;
inline constexpr std::int16_t kEventKeyRepeat = 110;
inline constexpr std::int16_t kEventUpdate = 111;
inline constexpr std::int16_t kEventMenuCommand = 113;
inline constexpr std::int16_t kEventResume = 118;
inline constexpr std::int16_t kEventSuspend = 119;
inline constexpr std::int16_t kEventReplaceController = 121;
inline constexpr std::int16_t kEventStoreValue = 122;
inline constexpr std::int16_t kEventQuitApp = 123;
inline constexpr std::int16_t kEventCloseWindow = 136;
inline constexpr std::int16_t kEventError = 139;
inline constexpr std::int16_t kEventNull = 144;
inline constexpr std::int16_t kEventMouseMoved = 145;
// Posted by a page controller to itself once its page is on the screen.
inline constexpr std::int16_t kEventPageShown = 146;
// Sent to the menu target as the menu bar's popup hides and shows.
inline constexpr std::int16_t kEventMenusHidden = 160;
inline constexpr std::int16_t kEventMenusShown = 161;
inline constexpr std::int16_t kEventDeactivate = 164;
inline constexpr std::int16_t kEventActivate = 165;

// The menu command that asks the controller to quit.
inline constexpr std::int16_t kCommandQuit = 123;

// ---- The game's events ----
// Start a new game (the stacks post it after an ending).
inline constexpr std::int16_t kEventNewGame = 996;
// Taken and dropped.
inline constexpr std::int16_t kEventIgnored = 997;
// Open the saved game the message carries, or start a new game without one
// (the controller posts it to itself as the game starts).
inline constexpr std::int16_t kEventStartupGame = 999;
// The cluster's tick, every 25 ms.
inline constexpr std::int16_t kEventGameTick = 0x4000;
