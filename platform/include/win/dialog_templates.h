// USER32's dialogs from templates the caller holds in memory (apart from
// win/user.h, which every part of the program includes).
#pragma once

#include "win/user.h"

// A dialog template in memory. Linux: the bytes are the form module
// resource tables hold: big-endian 32-bit style, x, y, width, height
// (signed 16-bit dialog units), caption (16-bit length, then its bytes),
// 16-bit item count, then per item 32-bit style, 16-bit id, x, y, width,
// height, 16-bit kind (DLGITEM_*) and text; given with their size.
struct DLGTEMPLATE {
  DWORD cbTemplate;
  const BYTE* bytes;
};
inline constexpr WORD DLGITEM_BUTTON = 1;
inline constexpr WORD DLGITEM_EDIT = 2;
inline constexpr WORD DLGITEM_STATIC = 3;
inline constexpr WORD DLGITEM_LISTBOX = 4;

WIN_CALLS_BEGIN
// A modeless dialog from a template in memory; null when it is damaged.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param);
WIN_CALLS_END
