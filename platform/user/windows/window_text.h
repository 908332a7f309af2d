// The text (title) each window keeps, behind WM_SETTEXT and WM_GETTEXT.
#pragma once

#include "win/user.h"

namespace platform::user {

void StoreWindowText(HWND window, LPCSTR text);
// Copies at most size - 1 characters and a terminating zero; the count copied.
int CopyWindowText(HWND window, LPSTR buffer, int size);
int WindowTextLength(HWND window);

}  // namespace platform::user
