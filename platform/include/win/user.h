// USER32: windows, messages, hooks, timers, keyboard state and message boxes.
//
// Windows live in an in-process window manager; each visible top-level
// window is shown through one desktop window (an SDL window on a real
// desktop, an in-memory one headless), hidden and child windows exist only
// in the layer. Where the Linux behaviour differs, the declaration
// says so in one line.
#pragma once

#include "win/types.h"

// ---- Messages ----------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
// Linux: the session ends when the program gets SIGTERM (a desktop logging
// out, a service manager stopping it) or SIGHUP (the terminal it was started
// from went away): each top-level window of the thread that shows the
// desktop is asked with WM_QUERYENDSESSION until one answers FALSE, then
// those asked get WM_ENDSESSION (wParam TRUE when it ends). The layer does
// not end the program: it ends itself. A second SIGTERM that comes before
// the first was taken ends the program at once; a repeated SIGHUP does not.
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_FONTCHANGE = 0x001D;
// Sent to the window that holds the capture when a modal loop or another
// window takes the mouse: it lets the capture go and ends its drag.
inline constexpr UINT WM_CANCELMODE = 0x001F;
// Sent before each mouse message from the desktop while no window of the
// thread holds the capture. wParam: the window under the pointer; lParam:
// the hit-test code (HTCLIENT) in the low word, the mouse message in the
// high word. TRUE: the window set the cursor.
inline constexpr UINT WM_SETCURSOR = 0x0020;
// Sent before a button press from the desktop on a window whose top-level
// window is not the active one. wParam: the top-level window; lParam as for
// WM_SETCURSOR. The answer is one of the MA_ values.
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
// wParam: bits per pixel; lParam: width in the low word, height in the high.
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// A window that is about to get the focus may realise its palette; the
// answer is whether it changed the system palette.
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTEISCHANGING = 0x0310;
// wParam: the window that changed the system palette. Linux: the layer never
// sends it by itself (its system palette only changes through the program).
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_USER = 0x0400;

inline constexpr WORD HTCLIENT = 1;
inline constexpr LRESULT MA_ACTIVATE = 1;
inline constexpr LRESULT MA_ACTIVATEANDEAT = 2;  // the press is dropped
inline constexpr LRESULT MA_NOACTIVATE = 3;
inline constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// Low word of WM_ACTIVATE's wParam.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM WA_CLICKACTIVE = 2;

// Key and button state bits in wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
// The caller lets nothing else of its thread run during the look: see
// platform/queue_look.h.
inline constexpr UINT PM_NOYIELD = 0x0002;
// What MsgWaitForMultipleObjects wakes for: any input or message.
inline constexpr DWORD QS_ALLINPUT = 0x04FF;

WIN_CALLS_BEGIN
// Sent-message handling for other threads happens inside these, as on the
// original system; the WH_GETMESSAGE hooks see every message they return.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Returns 0 for WM_QUIT, -1 for an invalid window filter.
BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// Linux: no keyboard layout services; WM_KEYDOWN gives WM_CHAR through ToAscii.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Re-entrant; a message for a window of another thread waits until that
// thread retrieves messages, handling messages sent to the caller meanwhile.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// True while the calling thread handles a message sent from another thread.
BOOL InSendMessage();
// Blocks until the calling thread's queue has something new.
BOOL WaitMessage();
// As WaitMessage, for at most that long (INFINITE: no limit): WAIT_OBJECT_0
// when something arrived, WAIT_TIMEOUT when the time ran out. The program
// waits for its messages only: count must be 0 (else WAIT_FAILED).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
DWORD GetMessageTime();
// Linux: a name maps to one number from 0xC000 up for the life of the process.
UINT RegisterWindowMessageA(LPCSTR name);
WIN_CALLS_END

// ---- Window classes and windows ----------------------------------------
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
// Drawing through the window's DCs leaves its visible children alone.
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

WIN_CALLS_BEGIN
// Returns the class atom; a class name is unique per instance handle.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// The class registered under that name with that instance (a null instance
// finds the classes registered without one). Fills the style, procedure,
// instance, cursor, background brush and name; the other fields are 0.
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* info);
// WM_NCCREATE and WM_CREATE are sent before it returns; a window procedure
// that answers -1 to WM_CREATE makes it fail. The calling thread owns it.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
WIN_CALLS_END
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance,
                         param);
}
WIN_CALLS_BEGIN
// Sends WM_DESTROY then WM_NCDESTROY, children first; a window's pending
// posted messages and timers go with it.
BOOL DestroyWindow(HWND window);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
WIN_CALLS_END

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
WIN_CALLS_BEGIN
// Linux: showing a top-level window opens its desktop window; hiding closes it.
// The minimising and maximising commands set the window's state (IsIconic,
// IsZoomed; SW_SHOWNORMAL clears it), while the desktop window stays as shown.
BOOL ShowWindow(HWND window, int command);
BOOL SetWindowTextA(HWND window, LPCSTR text);
// Copies at most size - 1 characters and a zero; returns the count copied.
int GetWindowTextA(HWND window, LPSTR text, int size);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND GetParent(HWND window);
// The child moves into the new parent: its position, as numbers, is kept in
// the new parent's client area, it lies above its new siblings, and what it
// covered in the old parent and its own pixels in the new one are painted
// again. Answers the previous parent; null (and the error) when the window
// or the new parent is gone or the new parent lies within the child.
// Linux: only WS_CHILD windows move, and only into another window (a null
// new parent, making the window top-level, is refused).
HWND SetParent(HWND child, HWND newParent);
// True when the child is a WS_CHILD window somewhere below the parent.
BOOL IsChild(HWND parent, HWND child);
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// A client-area point to the screen and back (the client area is the
// whole window; children add their parents' positions).
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
// The mouse messages of the calling thread's windows go to the window
// (a window of the calling thread) until ReleaseCapture; the previous one.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
WIN_CALLS_END
// SetWindowPos flags; the z-order arguments are accepted and ignored (the
// desktop orders the windows).
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
WIN_CALLS_BEGIN
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
WIN_CALLS_END

inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_USERDATA = -21;
WIN_CALLS_BEGIN
// Pointer-sized on this platform: the 32-bit calls cannot carry a procedure.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
WIN_CALLS_END

// The class of the window: only its procedure (GCLP_WNDPROC, the same
// index as GCL_WNDPROC), which windows made afterwards start with.
inline constexpr int GCLP_WNDPROC = -24;
inline constexpr int GCL_WNDPROC = GCLP_WNDPROC;
WIN_CALLS_BEGIN
ULONG_PTR GetClassLongPtrA(HWND window, int index);
ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value);
WIN_CALLS_END

using WNDENUMPROC = BOOL (*)(HWND window, LPARAM param);
WIN_CALLS_BEGIN
// Top-level windows of the thread, in creation order.
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM param);
// Top-level windows of every thread of the process, in creation order.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM param);
// Whether ShowWindow last minimised or maximised the window.
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
WIN_CALLS_END

// ---- Hooks -------------------------------------------------------------
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
inline constexpr int WH_GETMESSAGE = 3;
inline constexpr int WH_CALLWNDPROC = 4;
inline constexpr int HC_ACTION = 0;

// What a WH_CALLWNDPROC hook is handed (through lParam).
struct CWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};

WIN_CALLS_BEGIN
// WH_GETMESSAGE and WH_CALLWNDPROC on a thread of this process, each type
// its own chain; the newest hook is called first. A WH_GETMESSAGE hook sees
// each message PeekMessageA or GetMessageA returns (wParam is the remove
// flag, lParam the MSG, which the hook may change). A WH_CALLWNDPROC hook
// sees each message sent (SendMessageA, also the layer's own sends) to a
// window of its thread, before the window procedure does (wParam: non-zero
// when the sender is that thread; lParam a CWPSTRUCT, a copy: changing it
// changes nothing). A thread's hooks go when the thread ends.
HHOOK SetWindowsHookExA(int idHook, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
WIN_CALLS_END

// ---- Timers ------------------------------------------------------------
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);
inline constexpr UINT USER_TIMER_MINIMUM = 10;
WIN_CALLS_BEGIN
// Elapses below 10 ms become 10 ms. WM_TIMER is made when the queue has no
// posted message, at most one pending per timer.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);
WIN_CALLS_END

// ---- System metrics ----------------------------------------------------
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_MOUSEPRESENT = 19;
inline constexpr int SM_DEBUG = 22;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
WIN_CALLS_BEGIN
// Linux: the screen is the emulated display; SM_DEBUG is 0.
int GetSystemMetrics(int index);
// Milliseconds between the clicks of a double click (500).
UINT GetDoubleClickTime();
WIN_CALLS_END

inline constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;
WIN_CALLS_BEGIN
// SPI_GETKEYBOARDDELAY: the key-repeat delay setting, 0 (250 ms) to 3
// (1 s), into the int `value` points to; 1, as a standard desktop has it.
// Other actions fail.
BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT winIni);
WIN_CALLS_END

struct HDESK__;
using HDESK = HDESK__*;
WIN_CALLS_BEGIN
// The one desktop for a thread of the process that is running (a number
// GetCurrentThreadId gave and whose thread has not ended); NULL otherwise.
HDESK GetThreadDesktop(DWORD threadId);
WIN_CALLS_END

// ---- Keyboard ----------------------------------------------------------
inline constexpr BYTE VK_LBUTTON = 0x01;
inline constexpr BYTE VK_RBUTTON = 0x02;
inline constexpr BYTE VK_MBUTTON = 0x04;
inline constexpr BYTE VK_BACK = 0x08;
inline constexpr BYTE VK_TAB = 0x09;
inline constexpr BYTE VK_RETURN = 0x0D;
inline constexpr BYTE VK_SHIFT = 0x10;
inline constexpr BYTE VK_CONTROL = 0x11;
inline constexpr BYTE VK_MENU = 0x12;
inline constexpr BYTE VK_PAUSE = 0x13;
inline constexpr BYTE VK_CAPITAL = 0x14;
inline constexpr BYTE VK_ESCAPE = 0x1B;
inline constexpr BYTE VK_SPACE = 0x20;
inline constexpr BYTE VK_PRIOR = 0x21;
inline constexpr BYTE VK_NEXT = 0x22;
inline constexpr BYTE VK_END = 0x23;
inline constexpr BYTE VK_HOME = 0x24;
inline constexpr BYTE VK_LEFT = 0x25;
inline constexpr BYTE VK_UP = 0x26;
inline constexpr BYTE VK_RIGHT = 0x27;
inline constexpr BYTE VK_DOWN = 0x28;
inline constexpr BYTE VK_SNAPSHOT = 0x2C;
inline constexpr BYTE VK_INSERT = 0x2D;
inline constexpr BYTE VK_DELETE = 0x2E;
inline constexpr BYTE VK_NUMPAD0 = 0x60;
inline constexpr BYTE VK_MULTIPLY = 0x6A;
inline constexpr BYTE VK_ADD = 0x6B;
inline constexpr BYTE VK_SUBTRACT = 0x6D;
inline constexpr BYTE VK_DECIMAL = 0x6E;
inline constexpr BYTE VK_DIVIDE = 0x6F;
inline constexpr BYTE VK_F1 = 0x70;
inline constexpr BYTE VK_F10 = 0x79;
inline constexpr BYTE VK_F12 = 0x7B;
inline constexpr BYTE VK_NUMLOCK = 0x90;
inline constexpr BYTE VK_SCROLL = 0x91;
inline constexpr BYTE VK_LSHIFT = 0xA0;
inline constexpr BYTE VK_RSHIFT = 0xA1;
inline constexpr BYTE VK_LCONTROL = 0xA2;
inline constexpr BYTE VK_RCONTROL = 0xA3;
inline constexpr BYTE VK_LMENU = 0xA4;
inline constexpr BYTE VK_RMENU = 0xA5;
inline constexpr BYTE VK_OEM_1 = 0xBA;
inline constexpr BYTE VK_OEM_PLUS = 0xBB;
inline constexpr BYTE VK_OEM_COMMA = 0xBC;
inline constexpr BYTE VK_OEM_MINUS = 0xBD;
inline constexpr BYTE VK_OEM_PERIOD = 0xBE;
inline constexpr BYTE VK_OEM_2 = 0xBF;
inline constexpr BYTE VK_OEM_3 = 0xC0;
inline constexpr BYTE VK_OEM_4 = 0xDB;
inline constexpr BYTE VK_OEM_5 = 0xDC;
inline constexpr BYTE VK_OEM_6 = 0xDD;
inline constexpr BYTE VK_OEM_7 = 0xDE;
inline constexpr BYTE VK_OEM_102 = 0xE2;

WIN_CALLS_BEGIN
// The calling thread's key state as of the last key message it retrieved:
// bit 7 down, bit 0 toggled.
BOOL GetKeyboardState(PBYTE keyState);
BOOL SetKeyboardState(const BYTE* keyState);
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
// Linux: characters come from the text the desktop typed for that key,
// learnt from the desktop's text input, with a US layout where none was seen yet.
// Returns 1 with one character, 0 for none.
int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWORD character, UINT flags);
WIN_CALLS_END

// ---- Message boxes -----------------------------------------------------
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_ICONERROR = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONWARNING = 0x0030;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

WIN_CALLS_BEGIN
// Drawn by the layer as a dialog inside the owner's top-level window (in a
// window of its own without an owner) and run modally on the thread's
// message pump: Enter is the first button, Escape and closing give Cancel
// (No for Yes/No, Abort for Abort/Retry/Ignore, OK for OK). On a
// cooperative thread, or when the owner is another thread's window, the
// desktop's own box stands in. Headless, the null desktop records the box
// and returns the answer tests set (default: the box's first button)
// unless tests have it answered by input.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
WIN_CALLS_END

// ---- Painting ------------------------------------------------------------
// Device context and region handles, as gdi.h declares them.
struct HDC__;
using HDC = HDC__*;
struct HRGN__;
using HRGN = HRGN__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;

inline constexpr UINT WM_ERASEBKGND = 0x0014;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // true when WM_ERASEBKGND left the background to the painter
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;

WIN_CALLS_BEGIN
// A window's update region is kept in client coordinates, clipped to the
// client area. WM_PAINT is made when the thread's queue holds no posted
// message for the window, before WM_TIMER, and again until the update
// region is validated. A NULL rect or region means the whole client area;
// a NULL window means every top-level window.
// Linux: children are invalidated with their parent only through
// RDW_ALLCHILDREN (no implicit WS_CLIPCHILDREN rules).
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL ValidateRgn(HWND window, HRGN region);
// Non-zero when the update region is not empty; erase sends WM_ERASEBKGND
// when the region was invalidated with erasing.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Copies the update region into region; returns its complexity.
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
// Sends WM_PAINT at once when the update region is not empty.
BOOL UpdateWindow(HWND window);
// rect and region are in client coordinates; region wins when both given.
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
// The window's DC clipped to the update region, which becomes valid;
// WM_ERASEBKGND is sent first when the update asked for erasing.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
// Linux: a top-level window's pixels are presented on the desktop here.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
WIN_CALLS_END

// ---- Cursors ---------------------------------------------------------------
inline constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(id)); }
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCEA(32512);
inline LPCSTR const IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCEA(32514);
inline LPCSTR const IDC_CROSS = MAKEINTRESOURCEA(32515);
inline LPCSTR const IDC_UPARROW = MAKEINTRESOURCEA(32516);
inline LPCSTR const IDC_SIZENWSE = MAKEINTRESOURCEA(32642);
inline LPCSTR const IDC_SIZENESW = MAKEINTRESOURCEA(32643);
inline LPCSTR const IDC_SIZEWE = MAKEINTRESOURCEA(32644);
inline LPCSTR const IDC_SIZENS = MAKEINTRESOURCEA(32645);
inline LPCSTR const IDC_SIZEALL = MAKEINTRESOURCEA(32646);
inline LPCSTR const IDC_NO = MAKEINTRESOURCEA(32648);
inline LPCSTR const IDC_HAND = MAKEINTRESOURCEA(32649);
inline LPCSTR const IDC_APPSTARTING = MAKEINTRESOURCEA(32650);

inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCEA(32512);

WIN_CALLS_BEGIN
// The system cursors (instance NULL and an IDC_ value; each call gives the
// same shared handle), or a cursor of the module's resource table (ids
// only; a new handle each call).
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// The same for icons: IDI_APPLICATION, or an icon of the module's table.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// String resource id of the module: at most size - 1 characters and a
// zero; the count copied, 0 when there is no such string.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
// A bitmap of the module's table (ids only): a new DIB section of 32 bits.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
// Draws the icon with its top-left at (x, y): its AND plane masks what is
// there, its XOR plane is laid over it (white pixels inverting what the
// mask kept).
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// As DestroyCursor.
BOOL DestroyIcon(HICON icon);
// Monochrome AND and XOR planes, rows padded to 16 bits, top row first.
// Fails when a size is not 1 to 256 or the hotspot lies outside the cursor.
HCURSOR CreateCursor(HINSTANCE instance, int xHotSpot, int yHotSpot, int width, int height,
                     const void* andPlane, const void* xorPlane);
// Fails for the cursor in use (ERROR_ACCESS_DENIED); system cursors are
// shared and stay.
BOOL DestroyCursor(HCURSOR cursor);
// Returns the previous cursor; NULL hides the pointer.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display counter: the pointer is shown while it is 0 or more.
int ShowCursor(BOOL show);
// Linux: screen coordinates are those of the emulated display.
BOOL GetCursorPos(POINT* point);
// Clamped to the emulated display; the pointer moves when the point lies
// over a window shown on the desktop.
BOOL SetCursorPos(int x, int y);
WIN_CALLS_END

// ---- Commands, menus and accelerators ------------------------------------
struct HACCEL__;
using HACCEL = HACCEL__*;

// wParam: the command id in the low word; the high word 1 for an
// accelerator, 0 for a menu; control notifications carry the code there and
// the control in lParam.
inline constexpr UINT WM_COMMAND = 0x0111;
// wParam: SC_ value; for SC_KEYMENU lParam holds the mnemonic character (0
// for a lone Alt or F10).
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_SCREENSAVE = 0xF140;
// WM_ENTERIDLE's wParam: what the modal loop waiting is.
inline constexpr WPARAM MSGF_DIALOGBOX = 0;
inline constexpr WPARAM MSGF_MENU = 2;

inline constexpr UINT MF_INSERT = 0x0000;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_MENUBARBREAK = 0x0020;
inline constexpr UINT MF_MENUBREAK = 0x0040;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
// TrackPopupMenu: the chosen command is returned instead of sent.
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;
inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;
inline constexpr DWORD ERROR_INVALID_ACCEL_HANDLE = 1403;

WIN_CALLS_BEGIN
// Menus are process-wide objects behind generation-checked handles; a
// destroyed menu's handle fails every call. A menu with sub-menus owns them:
// destroying it destroys them.
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
// A menu of the module's resource table, by id (a new menu each call).
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
// item: the command id, or the sub-menu (cast) with MF_POPUP.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text);
// position: by command (searched through the sub-menus too) or, with
// MF_BYPOSITION, an index (-1: at the end).
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text);
// DeleteMenu destroys a sub-menu it takes away; RemoveMenu keeps it.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
// -1 for a bad menu.
int GetMenuItemCount(HMENU menu);
// 0xFFFFFFFF for a sub-menu or no such item.
UINT GetMenuItemID(HMENU menu, int position);
// The item's MF_ flags (a sub-menu: its item count in the high byte, with
// MF_POPUP); 0xFFFFFFFF when there is no such item.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
// The item's text without its zero; at most size - 1 characters and a zero.
int GetMenuStringA(HMENU menu, UINT id, LPSTR text, int size, UINT flags);
// The previous MF_CHECKED state; 0xFFFFFFFF when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
// The previous MF_GRAYED and MF_DISABLED state; -1 when there is no such item.
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);
// The menu bar of a top-level window. Linux: the bar is drawn by the layer
// over the top SM_CYMENU rows of the window (it has no frame of its own).
HMENU GetMenu(HWND window);
BOOL SetMenu(HWND window, HMENU menu);
BOOL DrawMenuBar(HWND window);
// Shows the menu at a screen point inside the owner's window and tracks it
// in a modal loop on the calling thread's message pump; the chosen command
// goes to the window as WM_COMMAND, or is returned with TPM_RETURNCMD (0
// when nothing was chosen). Fails on a thread running on a stack that is
// not its own (a cooperative thread).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* rect);
// Ends the menu tracking in progress on the calling thread.
BOOL EndMenu();
WIN_CALLS_END

// Accelerators: fVirt's flags; key is a virtual key with FVIRTKEY, else a
// character.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};

WIN_CALLS_BEGIN
// The accelerator table of the module's resource table, by id.
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
HACCEL CreateAcceleratorTableA(ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies at most count entries (all when entries is null: the count).
int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count);
// A key message that matches an entry (Ctrl, Shift and Alt exactly as the
// entry says) is sent to the window as WM_COMMAND (WM_SYSCOMMAND for an SC_
// command) with 1 in the high word, unless the window's menu holds the
// command greyed or disabled; non-zero when the message was an accelerator.
int TranslateAcceleratorA(HWND window, HACCEL table, MSG* msg);
WIN_CALLS_END

// ---- Dialogs and controls ----------------------------------------------------
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
inline constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;

// wParam: the control that gets the focus; lParam: the caller's value. A
// dialog procedure answering non-zero lets the dialog give the focus itself.
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
// DM_GETDEFID's answer carries this in its high word.
inline constexpr WORD DC_HASDEFID = 0x534B;

inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_SETFOREGROUND = 0x0200;
inline constexpr DWORD DS_CENTER = 0x0800;

// Buttons ("BUTTON"): BN_CLICKED comes to the parent as WM_COMMAND.
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WORD BN_CLICKED = 0;
// Static controls ("STATIC"): text left, centred or right; SS_ICON shows
// the icon its text names ("#128" or the resource id as text).
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
// The text shows '&' as it is.
inline constexpr DWORD SS_NOPREFIX = 0x0080;
inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
// Single-line edit fields ("EDIT"): EN_CHANGE after each change.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr WORD EN_CHANGE = 0x0300;
// List boxes ("LISTBOX"): one line per item, one selected; with
// LBS_NOTIFY the parent hears LBN_SELCHANGE when the player moves the
// selection and LBN_DBLCLK on a double click (or Enter's equivalent the
// dialog gives it).
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;

WIN_CALLS_BEGIN
// The template is a dialog of the module's resource table, by id. The
// dialog is drawn by the layer: inside its owner's top-level window (a
// child window over it) or, without an owner, as a window of its own. The
// modal loop runs on the calling thread's message pump (message hooks, idle
// work and timers keep running) with the owner disabled; it ends with
// EndDialog, or with IDCANCEL when the dialog is closed from outside.
// Returns the EndDialog value, -1 when the template is missing or damaged,
// the owner is not a window, or the caller runs on a stack that is not its
// thread's own (a cooperative thread): a modal loop there would stop every
// other cooperative thread.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param);
// A modeless dialog; null when the template is missing or damaged.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param);
// A modal dialog ends when its procedure returns to the loop; a modeless
// one is only hidden (DestroyWindow ends it).
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Tab, Shift+Tab, Enter, Escape, arrow keys and Alt+letter mnemonics for a
// dialog, and the mouse inside it; non-zero when it took the message.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// Dialog units to pixels for the dialog's font.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// A disabled window gets no mouse or key input.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
WIN_CALLS_END
inline INT_PTR DialogBoxA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure) {
  return DialogBoxParamA(instance, name, owner, procedure, 0);
}
inline HWND CreateDialogA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure) {
  return CreateDialogParamA(instance, name, owner, procedure, 0);
}

// ---- Clipboard ----------------------------------------------------------
// One clipboard for the process. It is open for one thread at a time;
// data set while it is open belongs to it (global blocks are freed,
// bitmaps and palettes deleted, when replaced or emptied).
inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_PALETTE = 9;

WIN_CALLS_BEGIN
// Fails while another thread has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees what it holds; the window that opened it becomes its owner.
BOOL EmptyClipboard();
// Null unless the calling thread has it open.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
WIN_CALLS_END
