// Accelerator tables: loading, making and translating key messages into
// commands.
#include <algorithm>
#include <cstring>

#include "user/menus/menu_table.h"
#include "user/resources/module_resource_table.h"
#include "user/resources/ui_resource_formats.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

constexpr BYTE kModifierFlags = FSHIFT | FCONTROL | FALT;
// Commands from here up are the window's system commands (SC_ values).
constexpr WORD kFirstSystemCommand = 0xF000;

BYTE ModifiersHeld() {
  BYTE held = 0;
  if (GetKeyState(VK_SHIFT) < 0) held |= FSHIFT;
  if (GetKeyState(VK_CONTROL) < 0) held |= FCONTROL;
  if (GetKeyState(VK_MENU) < 0) held |= FALT;
  return held;
}

bool Matches(const ACCEL& entry, const MSG& msg, BYTE held) {
  const bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  const bool character = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
  if (entry.key != (msg.wParam & 0xFFFF)) return false;
  if ((entry.fVirt & FVIRTKEY) != 0) return keyDown && (entry.fVirt & kModifierFlags) == held;
  // A character entry: Alt as the entry says (WM_SYSCHAR comes with Alt).
  return character && ((entry.fVirt & FALT) != 0) == (msg.message == WM_SYSCHAR);
}

// Whether the window's menu holds the command greyed or disabled.
bool CommandDisabled(HWND window, WORD command) {
  const HMENU menu = GetMenu(window);
  if (menu == nullptr) return false;
  const UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  return state != 0xFFFFFFFFu && (state & (MF_GRAYED | MF_DISABLED)) != 0;
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  const auto data = FindModuleResource(instance, name, kResourceAccelerators);
  if (!data) return nullptr;
  std::vector<ACCEL> entries;
  if (!ReadAcceleratorTable(*data, &entries)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return AddAcceleratorTable(std::move(entries));
}

HACCEL CreateAcceleratorTableA(ACCEL* entries, int count) {
  if (entries == nullptr || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AddAcceleratorTable(std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  if (RemoveAcceleratorTable(table)) return TRUE;
  SetLastError(ERROR_INVALID_ACCEL_HANDLE);
  return FALSE;
}

int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count) {
  const auto found = AcceleratorsOf(table);
  if (!found) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  if (entries == nullptr) return static_cast<int>(found->size());
  const int copied = std::min(std::max(count, 0), static_cast<int>(found->size()));
  std::copy_n(found->begin(), copied, entries);
  return copied;
}

int TranslateAcceleratorA(HWND window, HACCEL table, MSG* msg) {
  if (msg == nullptr) return 0;
  const auto entries = AcceleratorsOf(table);
  if (!entries) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  if (!IsWindow(window)) return 0;
  const BYTE held = ModifiersHeld();
  for (const ACCEL& entry : *entries) {
    if (!Matches(entry, *msg, held)) continue;
    if (entry.cmd >= kFirstSystemCommand) {
      SendMessageA(window, WM_SYSCOMMAND, entry.cmd, 0);
      return 1;
    }
    // The menu gets its chance to set its items' states first.
    if (const HMENU menu = GetMenu(window); menu != nullptr) {
      SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    }
    // A command its menu holds disabled is taken and goes nowhere.
    if (!CommandDisabled(window, entry.cmd)) {
      SendMessageA(window, WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(entry.cmd, 1))), 0);
    }
    return 1;
  }
  return 0;
}
