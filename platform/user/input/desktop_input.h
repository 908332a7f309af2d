// What the desktop feeds into the window manager: input messages,
// activation changes and the characters the desktop typed. Call these on
// the thread that owns the windows, without the window manager's lock.
#pragma once

#include "win/user.h"

namespace platform::user {

// Queues an input message (time: now) behind what is already posted.
// lockToggles: Caps Lock, Num Lock, Scroll Lock toggled (bits 0..2) at the
// time of the key press, or -1 when not known.
void PostInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint,
                      int lockToggles);
// The window that gets the keys typed into a top-level window: its focus
// window when that lies inside it, otherwise the top-level window itself.
HWND KeyboardTargetWithin(HWND topLevel);
UINT ClassStyleOf(HWND window);
// The cursor the window's class was registered with (null: none).
HCURSOR ClassCursorOf(HWND window);
// Where a mouse message at a point of the top-level window goes: the window
// that holds the capture on its thread, else the deepest visible child
// under the point (the window itself over none of them); null when that
// window is disabled (the message is dropped).
HWND MouseTargetFor(HWND window, POINT clientPoint);
// Screen position of the window's client area.
POINT ClientOriginOf(HWND window);

// The desktop gave the window the input focus, or took it away. The
// application stays active while one of its windows is active; call
// DeactivateApplicationIfNoneActive once a batch of desktop events is done.
void ActivateWindow(HWND window);
void DeactivateWindow(HWND window);
void DeactivateApplicationIfNoneActive();
// Whether the desktop's focus is on a window of the program (given) or went
// to another program's: while it is elsewhere and no window of the program
// is active, SetFocus does not bring the program to the front.
void NoteDesktopFocus(bool onProgram);

// The desktop wants the thread to look at its messages (something it
// noticed outside its events): its wait ends as when a message arrives.
void WakeThreadQueue(DWORD threadId);

// The session ends: each top-level window of the calling thread is asked
// with WM_QUERYENDSESSION until one refuses; those asked then get
// WM_ENDSESSION, saying whether the session ends.
void EndSession();

// The desktop typed character for the key under that Shift and Caps Lock
// state (with neither Ctrl nor Alt down).
void LearnKeyCharacter(BYTE virtualKey, bool shift, bool capsLock, BYTE character);

}  // namespace platform::user
