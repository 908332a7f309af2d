// Menu tracking: the modal loop that runs while a menu bar item or a
// TrackPopupMenu menu is open, on the thread's message pump. The mouse
// picks items (hover opens, a release chooses, a click outside ends); the
// keyboard moves with the arrows, Enter chooses, Escape backs out, a
// letter takes the item it marks, Alt or F10 ends. The chosen command goes
// to the window that owns the menu as WM_COMMAND.
#pragma once

#include "win/user.h"

namespace platform::user {

// Tracks the window's menu bar with the item open (or, from the keyboard
// with item -1, only the first item highlighted). Nothing on a cooperative
// thread or without a bar.
void TrackMenuBar(HWND window, int item, bool keyboard);

// DefWindowProcA's share: SC_KEYMENU (the bar from the keyboard, lParam
// the mnemonic), SC_CLOSE, and a lone Alt, F10 or Alt+letter becoming
// SC_KEYMENU for a window with a menu bar. True when it took the message.
bool DefaultMenuMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace platform::user
