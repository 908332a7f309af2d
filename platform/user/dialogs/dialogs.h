// The dialog machinery the dialog calls, message boxes and tests share.
#pragma once

#include <vector>

#include "user/resources/ui_resource_formats.h"
#include "win/user.h"

namespace platform::user {

enum class TemplateUnits { kDialogUnits, kPixels };

// Makes the dialog and its controls, sends WM_INITDIALOG and shows it.
// With an owner the dialog is a child window laid over the owner's
// top-level window (placed in its client area: centred with DS_CENTER,
// kept inside it); without one it is a top-level window of its own. Null
// (and nothing left behind) when the owner is not a window of the calling
// thread or a control cannot be made.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, TemplateUnits units, HWND owner,
                              DLGPROC procedure, LPARAM param, bool modal);

// Runs the modal loop until the dialog ends, then destroys it: the
// EndDialog value, IDCANCEL when the dialog went another way (destroyed,
// or the loop got WM_QUIT, which is posted again).
INT_PTR RunModalDialog(HWND dialog, HWND owner);

// Gives a dialog's control the focus as the dialog moves it there: an edit
// field's whole text selected, so that what is typed takes its place.
void FocusDialogControl(HWND control);

// The dialog's child windows in the order they were made.
std::vector<HWND> DialogChildren(HWND dialog);
// Whether window lies inside ancestor (a child, or a child's child...).
bool IsWithin(HWND window, HWND ancestor);

}  // namespace platform::user
