// The standard controls' window procedures ("BUTTON", "STATIC", "EDIT", "LISTBOX"),
// drawn by the layer in the dialog colours. Each keeps its state in its
// GWL_USERDATA value.
#pragma once

#include <string>

#include "win/user.h"

namespace platform::user {

LRESULT ButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// Tells the control's parent: WM_COMMAND with the control's id and the code.
void NotifyParent(HWND control, WORD code);

// The control's text as its window holds it.
std::string ControlText(HWND control);

}  // namespace platform::user
