// The windows the layer draws menus in: a window's menu bar (a child laid
// over the top SM_CYMENU rows of a top-level window that has a menu) and
// the drop-down menus opened from it or by TrackPopupMenu (children of the
// top-level window, over everything in it, kept inside it).
#pragma once

#include <vector>

#include "user/menus/menu_table.h"
#include "win/gdi.h"
#include "win/user.h"

namespace platform::user {

// Makes, updates or (without a menu) removes the bar of the window.
void UpdateMenuBar(HWND window);
// The window's bar; null without one.
HWND MenuBarOf(HWND window);

// Where each item lies in a bar or drop-down window of that menu (empty
// rects for a bar's items that do not fit), and the drop-down's size.
struct MenuLayout {
  std::vector<RECT> items;
  SIZE size{0, 0};
};
MenuLayout LayOutBar(HMENU menu, int width);
MenuLayout LayOutDropDown(HMENU menu);

// A drop-down window for the menu with its top-left corner at the point
// of the top-level window's client area (moved to stay inside it).
HWND OpenDropDown(HWND topLevel, HMENU menu, POINT at);
void CloseDropDown(HWND dropDown);

// The item of a bar or drop-down window under a point of its client area;
// -1 for none.
int ItemAt(HWND menuWindow, POINT point);
void SetHighlight(HWND menuWindow, int item);

}  // namespace platform::user
