// Menus: making, loading, changing and reading them.
#include <algorithm>
#include <cstring>

#include "user/menus/menu_table.h"
#include "user/resources/module_resource_table.h"
#include "user/resources/ui_resource_formats.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

// The bits an item keeps; the rest only say how a call names the item.
constexpr UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK |
                            MF_SEPARATOR | MF_HILITE;

// Sets ERROR_INVALID_MENU_HANDLE and yields false, which converts to FALSE, so a BOOL call can
// fail in one return.
bool FailMenu() {
  SetLastError(ERROR_INVALID_MENU_HANDLE);
  return false;
}

// Whether `target` is `menu` or lies below it. A menu placed inside itself
// would make every walk over its items endless.
bool Reaches(HMENU menu, HMENU target, int depth = 0) {
  // Past 16 levels the answer is true, so a chain too deep to check is refused just as a loop
  // would be.
  constexpr int kDeepest = 16;
  if (menu == target || depth > kDeepest) return true;
  const auto items = MenuItemsOf(menu);
  // A handle that names no menu holds nothing, so it cannot reach the target.
  if (!items) return false;
  for (const MenuItem& item : *items)
    if (item.subMenu != nullptr && Reaches(item.subMenu, target, depth + 1)) return true;
  return false;
}

// The item a call on `target` describes; false for a sub-menu that is not a
// menu, or that holds `target` (ERROR_INVALID_PARAMETER).
bool MakeItem(HMENU target, UINT flags, UINT_PTR item, LPCSTR text, MenuItem* out) {
  // Only state and kind bits are stored; MF_BYPOSITION and similar bits only say how the call
  // addresses the item.
  out->flags = flags & kItemFlags;
  out->text = (flags & MF_SEPARATOR) == 0 && text != nullptr ? text : "";
  if ((flags & MF_POPUP) != 0) {
    out->subMenu = reinterpret_cast<HMENU>(item);
    out->id = 0;
    // The loop check runs only for a live handle; a dead one falls through to WithMenu, which
    // fails and gives ERROR_INVALID_MENU_HANDLE.
    if (IsMenu(out->subMenu) && Reaches(out->subMenu, target)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    // The sub-menu is marked a popup as soon as it is attached, even one made with CreateMenu.
    if (!WithMenu(out->subMenu, [](Menu& sub) { sub.popup = true; })) return FailMenu();
  } else {
    out->subMenu = nullptr;
    // Command ids keep 16 bits: 0x12345 is stored as 0x2345. Separators get id 0.
    out->id = (flags & MF_SEPARATOR) != 0 ? 0 : static_cast<UINT>(item & 0xFFFF);
  }
  return true;
}

// The menus a template describes; null (and nothing left behind) when one
// cannot be made.
HMENU BuildMenu(const std::vector<MenuTemplateItem>& items, bool popup) {
  // The template's top menu is made as a bar menu and every nested one as a popup; a popup entry's
  // id is dropped because that item is reached through its sub-menu, not by command.
  HMENU menu = AddMenu(popup);
  for (const MenuTemplateItem& entry : items) {
    MenuItem item;
    item.flags = entry.flags;
    item.id = entry.id;
    item.text = entry.text;
    if ((entry.flags & MF_POPUP) != 0) {
      item.id = 0;
      item.subMenu = BuildMenu(entry.children, true);
    }
    WithMenu(menu, [&](Menu& record) { record.items.push_back(item); });
  }
  return menu;
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

HMENU CreateMenu() { return AddMenu(false); }

HMENU CreatePopupMenu() { return AddMenu(true); }

// Removes the menu and every sub-menu below it; fails for a handle that names no menu.
BOOL DestroyMenu(HMENU menu) { return RemoveMenuTree(menu) ? TRUE : FailMenu(); }

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  const auto data = FindModuleResource(instance, name, kResourceMenu);
  std::vector<MenuTemplateItem> items;
  if (!data) return nullptr;
  if (!ReadMenuTemplate(*data, &items)) {
    // A damaged menu resource is as good as none.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return BuildMenu(items, false);
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text) {
  MenuItem made;
  if (!IsMenu(menu)) return FailMenu();
  // The item is built and any sub-menu checked before the menu is touched, so a refused sub-menu
  // leaves the menu unchanged.
  if (!MakeItem(menu, flags, item, text, &made)) return FALSE;
  return WithMenu(menu, [&](Menu& record) { record.items.push_back(made); }) ? TRUE : FailMenu();
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
  MenuItem made;
  if (!IsMenu(menu)) return FailMenu();
  if (!MakeItem(menu, flags, item, text, &made)) return FALSE;
  // By position, -1 or a position past the end appends.
  if ((flags & MF_BYPOSITION) != 0) {
    return WithMenu(menu,
                    [&](Menu& record) {
                      // Example: position 2 in a three-item menu inserts before the third item;
                      // position 0xFFFFFFFF is clamped to 3 and appends.
                      const std::size_t at = std::min<std::size_t>(position, record.items.size());
                      record.items.insert(record.items.begin() + static_cast<std::ptrdiff_t>(at), made);
                    })
               ? TRUE
               : FailMenu();
  }
  // By command, the new item goes before the matching one, inside whichever sub-menu holds it.
  const bool found = WithMenuItem(menu, position, flags, [&](Menu& record, std::size_t index) {
    record.items.insert(record.items.begin() + static_cast<std::ptrdiff_t>(index), made);
  });
  if (!found) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return found ? TRUE : FALSE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
  MenuItem made;
  if (!IsMenu(menu)) return FailMenu();
  if (!MakeItem(menu, flags, item, text, &made)) return FALSE;
  HMENU replaced = nullptr;
  const bool found = WithMenuItem(menu, position, flags, [&](Menu& record, std::size_t index) {
    MenuItem& old = record.items[index];
    // Only a sub-menu that is really swapped out is recorded; putting the same sub-menu back keeps
    // it alive.
    if ((old.flags & MF_POPUP) != 0 && old.subMenu != made.subMenu) replaced = old.subMenu;
    old = made;
  });
  if (!found) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // A sub-menu replaced by something else goes, as the menu owned it.
  if (replaced != nullptr) RemoveMenuTree(replaced);
  return TRUE;
}

namespace {

BOOL TakeItemAway(HMENU menu, UINT position, UINT flags, bool destroySubMenu) {
  if (!IsMenu(menu)) return FailMenu();
  HMENU subMenu = nullptr;
  const bool found = WithMenuItem(menu, position, flags, [&](Menu& record, std::size_t index) {
    subMenu = record.items[index].subMenu;
    record.items.erase(record.items.begin() + static_cast<std::ptrdiff_t>(index));
  });
  if (!found) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // DeleteMenu destroys the detached sub-menu tree; RemoveMenu leaves that handle alive for the
  // caller to reuse or destroy.
  if (destroySubMenu && subMenu != nullptr) RemoveMenuTree(subMenu);
  return TRUE;
}

}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return TakeItemAway(menu, position, flags, true); }

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return TakeItemAway(menu, position, flags, false); }

HMENU GetSubMenu(HMENU menu, int position) {
  HMENU subMenu = nullptr;
  // Negative or out-of-range positions, bad handles and command items all give null.
  if (position < 0) return nullptr;
  WithMenu(menu, [&](Menu& record) {
    if (static_cast<std::size_t>(position) < record.items.size()) subMenu = record.items[position].subMenu;
  });
  return subMenu;
}

int GetMenuItemCount(HMENU menu) {
  int count = -1;
  // A bad handle gives -1 with ERROR_INVALID_MENU_HANDLE.
  if (!WithMenu(menu, [&](Menu& record) { count = static_cast<int>(record.items.size()); })) FailMenu();
  return count;
}

UINT GetMenuItemID(HMENU menu, int position) {
  UINT id = 0xFFFFFFFFu;
  if (position < 0) return id;
  WithMenu(menu, [&](Menu& record) {
    if (static_cast<std::size_t>(position) >= record.items.size()) return;
    const MenuItem& item = record.items[position];
    // An item that opens a sub-menu has no command id and reports 0xFFFFFFFF, as a missing item
    // does.
    if ((item.flags & MF_POPUP) == 0) id = item.id;
  });
  return id;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  UINT state = 0xFFFFFFFFu;
  HMENU subMenu = nullptr;
  if (!WithMenuItem(menu, id, flags, [&](Menu& record, std::size_t index) {
        const MenuItem& item = record.items[index];
        state = item.flags;
        subMenu = (item.flags & MF_POPUP) != 0 ? item.subMenu : nullptr;
      })) {
    return 0xFFFFFFFFu;
  }
  // For a sub-menu item the low byte of its flags is kept and the sub-menu's item count goes above
  // it: flags 0x10 with five items give 0x510.
  if (subMenu != nullptr) state = (state & 0xFF) | (static_cast<UINT>(std::max(GetMenuItemCount(subMenu), 0)) << 8);
  return state;
}

int GetMenuStringA(HMENU menu, UINT id, LPSTR text, int size, UINT flags) {
  std::string found;
  if (!WithMenuItem(menu, id, flags, [&](Menu& record, std::size_t index) { found = record.items[index].text; })) {
    return 0;
  }
  // With no buffer the full text length, without terminator, is returned so the caller can size
  // one.
  if (text == nullptr || size <= 0) return static_cast<int>(found.size());
  // One byte is kept for the terminator: size 4 with text "File" copies "Fil" and returns 3.
  const std::size_t copied = std::min(found.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(text, found.data(), copied);
  text[copied] = '\0';
  return static_cast<int>(copied);
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
  DWORD previous = 0xFFFFFFFFu;
  // The check argument also carries MF_BYPOSITION, so it picks how id is looked up as well as the
  // new check bit.
  WithMenuItem(menu, id, check, [&](Menu& record, std::size_t index) {
    MenuItem& item = record.items[index];
    // The result is the old MF_CHECKED bit or 0, and stays 0xFFFFFFFF when no item matched.
    previous = item.flags & MF_CHECKED;
    item.flags = (item.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  });
  return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable) {
  BOOL previous = -1;
  WithMenuItem(menu, id, enable, [&](Menu& record, std::size_t index) {
    MenuItem& item = record.items[index];
    // Returns the old grey and disabled bits, or -1 when no item matched; all other flags keep
    // their values.
    previous = static_cast<BOOL>(item.flags & (MF_GRAYED | MF_DISABLED));
    item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  });
  return previous;
}
