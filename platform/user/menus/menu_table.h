// Menus and accelerator tables: process-wide objects behind
// generation-checked handles, guarded by one leaf lock. Nothing else is
// called while it is held; drawing and tracking work on copies.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win/user.h"

namespace platform::user {

struct MenuItem {
  UINT flags = 0;  // MF_ state and kind bits, without MF_BYPOSITION
  UINT id = 0;     // command id; 0 for separators and sub-menus
  std::string text;
  HMENU subMenu = nullptr;  // with MF_POPUP
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

// Runs change on the menu under the lock; false for a bad handle.
bool WithMenu(HMENU menu, const std::function<void(Menu&)>& change);

// The item that position names: by command (searched depth first through
// the sub-menus) or, with MF_BYPOSITION, by index. Runs use on it and its
// menu under the lock; false when there is no such item.
bool WithMenuItem(HMENU menu, UINT position, UINT flags, const std::function<void(Menu&, std::size_t)>& use);

HMENU AddMenu(bool popup);
// Removes the menu and, recursively, the sub-menus it holds.
bool RemoveMenuTree(HMENU menu);

// A copy of the menu's items, for drawing and tracking; nothing for a bad
// handle.
std::optional<std::vector<MenuItem>> MenuItemsOf(HMENU menu);
bool IsMenu(HMENU menu);

// What a menu bar or drop-down window shows: its menu and the item drawn
// highlighted (-1 for none).
struct MenuView {
  HMENU menu = nullptr;
  int highlight = -1;
  bool bar = false;  // a window's menu bar, else a drop-down
};
void SetMenuView(HWND window, const MenuView& view);
std::optional<MenuView> MenuViewOf(HWND window);
void ForgetMenuView(HWND window);

HACCEL AddAcceleratorTable(std::vector<ACCEL> entries);
bool RemoveAcceleratorTable(HACCEL table);
std::optional<std::vector<ACCEL>> AcceleratorsOf(HACCEL table);

}  // namespace platform::user
