// COMDLG32: the open and save file dialogs.
#pragma once

#include "win/types.h"
#include "win/user.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of a description and a pattern ("*.vlm", several separated by
  // ';'), each ended by a NUL, the list by a second NUL.
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  // 1 for the first pair (0 is taken as 1).
  DWORD nFilterIndex;
  // In: the name the field starts with (a pattern there filters the list);
  // out: the chosen file's full path.
  LPSTR lpstrFile;
  DWORD nMaxFile;
  // Out, when given: the chosen file's name alone.
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  // Out: where the name and its extension begin in lpstrFile.
  WORD nFileOffset;
  WORD nFileExtension;
  // Added (after a '.') to a name typed without an extension.
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// CommDlgExtendedError's answers.
inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

WIN_CALLS_BEGIN
// The dialogs are drawn by the layer inside the owner's window (or in a
// window of their own without one) and run modally on the calling thread's
// message pump: a list of the folder's files that match the chosen
// pattern, a list of its folders ("[..]" the one above, "[name]" those
// inside, "[-c-]" the drives), the name field, OK and Cancel. The keyboard
// works as in every dialog (Tab, Enter, Escape, Alt and the underlined
// letter); in the lists the arrows, Home, End and the pages move, a letter
// finds the next line that starts with it, and Enter in the folder list
// opens the folder. A pattern typed in the name field filters the list; a
// folder's name goes into that folder. TRUE when the player chose a file
// (its path in lpstrFile); FALSE for Cancel or a failure
// (CommDlgExtendedError says which; 0 for Cancel). The current directory
// is the chosen file's folder afterwards, unless OFN_NOCHANGEDIR.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
// The same dialog for a file to write: a name typed that does not exist is
// taken (unless OFN_FILEMUSTEXIST); with OFN_OVERWRITEPROMPT an existing
// one is asked about first.
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
DWORD CommDlgExtendedError();
WIN_CALLS_END
