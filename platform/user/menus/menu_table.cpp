/*
 * Keeps every menu, accelerator table and window menu view in one process-wide state object,
 * reached through TheMenus and guarded by its single ranked mutex. Each exported call takes that
 * lock itself and looks the handle up in its table. It then either runs the caller's callback on
 * the live record or returns a copy, so nothing outside keeps a pointer into the tables once the
 * lock is released. Menus form trees through their items' sub-menu handles. Command lookup and
 * tree removal walk those trees recursively and stop past 16 levels.
 */
#include "user/menus/menu_table.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/lock_order.h"
#include "platform/handle_table.h"

namespace platform::user {
namespace {

struct AcceleratorTable {
  std::vector<ACCEL> entries;
};

struct MenuState {
  RankedMutex mutex{LockRank::kMenus};
  // Marked, so that no pointer and no other handle looks like one of these.
  HandleTable<Menu, 0x4D4E> menus;
  HandleTable<AcceleratorTable, 0x4143> accelerators;
  std::unordered_map<HWND, MenuView> views;
};

MenuState& TheMenus() {
  // Allocated on first use and never freed; the initialization of a function-local static is
  // thread-safe.
  static auto* state = new MenuState;
  return *state;
}

// The handle's bits are the table key, so converting either way keeps the value unchanged.
std::uint64_t KeyOf(HMENU menu) { return reinterpret_cast<std::uintptr_t>(menu); }
HMENU ToHmenu(std::uint64_t key) { return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(key)); }
std::uint64_t KeyOf(HACCEL table) { return reinterpret_cast<std::uintptr_t>(table); }

// With the lock held: the menu holding the command, and its index; depth
// bounds a damaged tree (a menu that holds itself).
bool FindCommand(MenuState& state, HMENU menu, UINT command, int depth, HMENU* holder, std::size_t* index) {
  Menu* record = state.menus.Find(KeyOf(menu));
  if (record == nullptr || depth > 16) return false;
  for (std::size_t i = 0; i < record->items.size(); ++i) {
    const MenuItem& item = record->items[i];
    // Sub-menu items carry id 0, so the search goes into them instead of comparing their id;
    // separators are never matched.
    if ((item.flags & MF_POPUP) != 0) {
      if (FindCommand(state, item.subMenu, command, depth + 1, holder, index)) return true;
    } else if ((item.flags & MF_SEPARATOR) == 0 && item.id == command) {
      *holder = menu;
      *index = i;
      return true;
    }
  }
  return false;
}

void RemoveTree(MenuState& state, HMENU menu, int depth) {
  // The record is taken out before its items are walked, so a menu reached a second time is no
  // longer found; the unique_ptr frees the record when this call returns.
  std::unique_ptr<Menu> record = state.menus.Remove(KeyOf(menu));
  if (record == nullptr || depth > 16) return;
  for (const MenuItem& item : record->items) {
    if ((item.flags & MF_POPUP) != 0) RemoveTree(state, item.subMenu, depth + 1);
  }
}

}  // namespace

bool WithMenu(HMENU menu, const std::function<void(Menu&)>& change) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  Menu* record = state.menus.Find(KeyOf(menu));
  if (record == nullptr) return false;
  change(*record);
  return true;
}

bool WithMenuItem(HMENU menu, UINT position, UINT flags, const std::function<void(Menu&, std::size_t)>& use) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  HMENU holder = menu;
  std::size_t index = 0;
  if ((flags & MF_BYPOSITION) != 0) {
    const Menu* record = state.menus.Find(KeyOf(menu));
    // By position only the given menu is used, and the index must lie inside it.
    if (record == nullptr || position >= record->items.size()) return false;
    index = position;
  } else if (!FindCommand(state, menu, position, 0, &holder, &index)) {
    return false;
  }
  // The holder was found under this same lock, so the lookup succeeds; when the command sat in a
  // sub-menu, use receives that sub-menu's record and index, not menu's.
  use(*state.menus.Find(KeyOf(holder)), index);
  return true;
}

HMENU AddMenu(bool popup) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  auto record = std::make_unique<Menu>();
  record->popup = popup;
  return ToHmenu(state.menus.Add(std::move(record)));
}

bool RemoveMenuTree(HMENU menu) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  if (state.menus.Find(KeyOf(menu)) == nullptr) return false;
  RemoveTree(state, menu, 0);
  return true;
}

std::optional<std::vector<MenuItem>> MenuItemsOf(HMENU menu) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  const Menu* record = state.menus.Find(KeyOf(menu));
  if (record == nullptr) return std::nullopt;
  // A copy is returned so callers can read the items without holding the lock.
  return record->items;
}

bool IsMenu(HMENU menu) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  return state.menus.Find(KeyOf(menu)) != nullptr;
}

void SetMenuView(HWND window, const MenuView& view) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  // Replaces any view stored earlier for the window.
  state.views[window] = view;
}

std::optional<MenuView> MenuViewOf(HWND window) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  const auto found = state.views.find(window);
  if (found == state.views.end()) return std::nullopt;
  return found->second;
}

void ForgetMenuView(HWND window) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  state.views.erase(window);
}

HACCEL AddAcceleratorTable(std::vector<ACCEL> entries) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  auto record = std::make_unique<AcceleratorTable>();
  record->entries = std::move(entries);
  // The entries are moved into the new record, so the table owns its own vector.
  return reinterpret_cast<HACCEL>(static_cast<std::uintptr_t>(state.accelerators.Add(std::move(record))));
}

bool RemoveAcceleratorTable(HACCEL table) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  return state.accelerators.Remove(KeyOf(table)) != nullptr;
}

std::optional<std::vector<ACCEL>> AcceleratorsOf(HACCEL table) {
  MenuState& state = TheMenus();
  std::lock_guard lock(state.mutex);
  const AcceleratorTable* record = state.accelerators.Find(KeyOf(table));
  if (record == nullptr) return std::nullopt;
  // A copy, so translating keys does not hold the lock while messages are sent.
  return record->entries;
}

}  // namespace platform::user
