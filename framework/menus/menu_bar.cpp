// Loading the menu bar's menu and making its popup window; the items'
// states.
#include "menus/menu_bar.h"

#include "app/application.h"
#include "items/window_item.h"
#include "support/report_error.h"
#include "win/kernel.h"
#include "win/user.h"
#include "window/window.h"

namespace {

// Size of the title buffer; GetWindowTextA is given sizeof title, so a longer frame title is cut
// short.
constexpr int kTitleSize = 144;

// What CreateMenuWindow has made so far, given back unless it is kept.
struct MenuWindowParts {
  HMODULE library = nullptr;
  HMENU menu = nullptr;
  HACCEL accelerators = nullptr;
  bool classRegistered = false;
  // Set only once the popup exists; from then the menu bar's members own everything and the
  // destructor gives nothing back.
  bool kept = false;
  // Gives back in reverse order of making, the library last, after the menu and accelerators
  // loaded from it.
  ~MenuWindowParts() {
    if (kept) return;
    if (classRegistered) UnregisterClassA(kMenuWindowClass, GetModuleHandleA(nullptr));
    if (accelerators != nullptr) DestroyAcceleratorTable(accelerators);
    if (menu != nullptr) DestroyMenu(menu);
    if (library != nullptr) FreeLibrary(library);
  }
};

}  // namespace

TMenuBar::TMenuBar(TEntity* parent) : TEntity(parent) { type_ = kEntityTypeMenuBar; }

TMenuBar::~TMenuBar() {
  if (popup_ != nullptr) {
    // The window's word must not lead back to a menu bar that is gone.
    SetWindowLongPtrA(popup_, 0, 0);
    // The popup was made with the menu: the menu goes with it.
    DestroyWindow(popup_);
    popup_ = nullptr;
    // Cleared so that ReleaseMenu below does not destroy the menu a second time; the accelerators
    // and library are still given back there.
    menu_ = nullptr;
  }
  menuWindow_ = nullptr;
  ReleaseMenu();
  // Only after the popup is gone: Win32 does not unregister a class while a window of it exists.
  if (classRegistered_) UnregisterClassA(kMenuWindowClass, GetModuleHandleA(nullptr));
  if (TApplication* application = TApplication::Get()) {
    // The application's menu bar is cleared only while it still points at this one.
    if (application->GetMenuBar() == this) application->SetMenuBar(nullptr);
  }
}

void TMenuBar::ReleaseMenu() {
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  if (menu_ != nullptr) DestroyMenu(menu_);
  if (library_ != nullptr) FreeLibrary(library_);
  accelerators_ = nullptr;
  menu_ = nullptr;
  library_ = nullptr;
}

HWND TMenuBar::OwnerWin32Window() const { return owner_ != nullptr ? owner_->GetWin32Window() : nullptr; }

std::int16_t TMenuBar::CreateMenuWindow(const char* library, std::int16_t menuId, std::int16_t menuHeight,
                                        TWindow* owner) {
  constexpr const char* kPlace = "TMenubar::CreateMenuWindow";
  // One menu of this kind per menu bar.
  if (popup_ != nullptr || menu_ != nullptr) return 1;
  // Every early return below gives back what parts holds.
  MenuWindowParts parts;
  parts.library = LoadLibraryA(library);
  if (parts.library == nullptr) {
    ReportError(kPlace, 0, 0, "Failed to load the menus library");
    return 1;
  }
  parts.menu = LoadMenuA(parts.library, MAKEINTRESOURCEA(menuId));
  if (parts.menu == nullptr) {
    ReportError(kPlace, 0, 0, "Failed to load menu");
    return 1;
  }
  // A null accelerator table is not a failure: the menu works without one.
  parts.accelerators = LoadAcceleratorsA(parts.library, MAKEINTRESOURCEA(menuId));

  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = MenuWndProc;
  windowClass.cbWndExtra = sizeof(void*);  // the menu bar
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_MENU));
  windowClass.lpszClassName = kMenuWindowClass;
  // A class already registered means another menu bar of this kind exists.
  if (RegisterClassA(&windowClass) == 0) {
    ReportError(kPlace, 0, 0, "Failed to register window class");
    return 1;
  }
  // From here a failed window creation also unregisters the class.
  parts.classRegistered = true;

  // Used as is when there is no frame window; otherwise replaced by the frame window's title.
  char title[kTitleSize] = "ReDodiv Application";
  if (TWindow* window = MainWindow(); window != nullptr && window->GetWin32Window() != nullptr) {
    GetWindowTextA(window->GetWin32Window(), title, sizeof title);
  }
  // The owner and height are kept only once everything is made: a failure
  // leaves the menu bar as it was.
  const HWND ownerWindow = owner != nullptr ? owner->GetWin32Window() : nullptr;
  // At the screen's top-left, the screen's width and GetHeight high; passing the menu as the
  // window's menu attaches it to the popup.
  const HWND popup =
      CreateWindowExA(WS_EX_APPWINDOW, kMenuWindowClass, title, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                      GetHeight(), ownerWindow, parts.menu, instance, nullptr);
  if (popup == nullptr) {
    ReportError(kPlace, 0, 0, "Failed to create new window");
    return 1;
  }
  parts.kept = true;
  menuHeight_ = menuHeight;
  owner_ = owner;
  library_ = parts.library;
  menu_ = parts.menu;
  accelerators_ = parts.accelerators;
  classRegistered_ = true;
  popup_ = popup;
  menuWindow_ = popup;
  bounds_ = Rect{0, 0, static_cast<std::int16_t>(GetSystemMetrics(SM_CXSCREEN)), GetHeight()};
  // The popup's extra word, sized by cbWndExtra, leads back to this menu bar; the destructor
  // zeroes it before destroying the window.
  SetWindowLongPtrA(popup, 0, reinterpret_cast<LONG_PTR>(this));
  SetId(menuId);
  return 0;
}

std::int16_t TMenuBar::LoadMenu(std::int16_t menuId, std::int16_t menuHeight, TWindow* owner) {
  if (menu_ != nullptr) return 1;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  // From the program's own module: no library is loaded, so library_ stays null.
  menu_ = LoadMenuA(instance, MAKEINTRESOURCEA(menuId));
  if (menu_ == nullptr) {
    ReportError("TMenuBar::LoadMenu", 0, 0, "Failed to load menu");
    return 1;
  }
  accelerators_ = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(menuId));
  menuHeight_ = menuHeight;
  owner_ = owner;
  // The owner's frame window shows the menu; null without an owner until SetOwner supplies one.
  menuWindow_ = OwnerWin32Window();
  SetId(menuId);
  return 0;
}

std::int16_t TMenuBar::GetHeight() const {
  return static_cast<std::int16_t>(GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER) - 1);
}

std::int16_t TMenuBar::IsShown() const {
  TWindow* window = MainWindow();
  // 0 without a frame window, whatever shown_ says.
  return window != nullptr && window->GetWin32Window() != nullptr ? shown_ : 0;
}

std::int32_t TMenuBar::SetFlags(std::int16_t enabled, std::int32_t set, std::int32_t clear) {
  // Callers may change only bits above 0xF. SetFlags(0, 0x13, 0) on flags 0x1 clears bit 0x1 and
  // sets 0x10 alone, giving 0x10; the 0x3 in set is dropped.
  constexpr std::int32_t kCallerBits = ~0xF;
  const std::int32_t previous = modeFlags_;
  if (enabled != 0) modeFlags_ |= kMenuBarEnabled;
  else modeFlags_ &= ~kMenuBarEnabled;
  modeFlags_ |= set & kCallerBits;
  modeFlags_ &= ~(clear & kCallerBits);
  return previous;
}

void TMenuBar::SetOwner(TWindow* window) {
  owner_ = window;
  // A popup of its own stays the menu window: only a menu that lives in the
  // frame window moves with the owner.
  if (popup_ == nullptr) menuWindow_ = OwnerWin32Window();
}

std::int32_t TMenuBar::EnableItem(std::int32_t id) {
  if (menu_ == nullptr) return -1;
  // EnableMenuItem's answer passes through: the previous MF_ state bits, or -1 when the item does
  // not exist.
  return EnableMenuItem(menu_, static_cast<UINT>(id), MF_BYCOMMAND | MF_ENABLED);
}

std::int32_t TMenuBar::DisableItem(std::int32_t id) {
  if (menu_ == nullptr) return -1;
  const int previous = EnableMenuItem(menu_, static_cast<UINT>(id), MF_BYCOMMAND | MF_GRAYED);
  if (previous == -1) return -1;
  // Previous state bits with MF_GRAYED give 0, any others 1.
  return (previous & MF_GRAYED) != 0 ? 0 : 1;
}

std::int32_t TMenuBar::CheckItem(std::int32_t id, std::int16_t check) {
  if (menu_ == nullptr) return -1;
  const DWORD previous =
      CheckMenuItem(menu_, static_cast<UINT>(id), MF_BYCOMMAND | (check != 0 ? MF_CHECKED : MF_UNCHECKED));
  // CheckMenuItem answers -1 as a DWORD for a missing item.
  if (previous == static_cast<DWORD>(-1)) return -1;
  return (previous & MF_CHECKED) != 0 ? 1 : 0;
}

namespace {

// The frame window's own menu (a menu loaded from the program's resources).
HMENU FrameMenu() {
  TWindow* window = MainWindow();
  // Null when there is no frame window or it has no menu.
  return window != nullptr && window->GetWin32Window() != nullptr ? ::GetMenu(window->GetWin32Window()) : nullptr;
}

void RedrawFrameMenu() {
  if (TWindow* window = MainWindow(); window != nullptr && window->GetWin32Window() != nullptr) {
    // Win32 does not repaint a window's menu bar after it changes until DrawMenuBar is called.
    DrawMenuBar(window->GetWin32Window());
  }
}

}  // namespace

// Works on the frame window's menu, never on menu_, so a menu in the popup is not changed.
void TMenuBar::InsertItem(std::int32_t subMenu, std::int32_t id, std::int32_t position, const char* text) {
  const HMENU menu = FrameMenu();
  if (menu == nullptr || GetSubMenu(menu, subMenu) == nullptr) return;
  // -1 with MF_BYPOSITION appends the item at the end; any other position is the command id of the
  // item it goes before.
  const UINT how = position == -1 ? MF_BYPOSITION : MF_BYCOMMAND;
  InsertMenuA(menu, static_cast<UINT>(position), how | MF_STRING, static_cast<UINT_PTR>(id), text);
  RedrawFrameMenu();
}

void TMenuBar::DeleteItem(std::int32_t position) {
  const HMENU menu = FrameMenu();
  if (menu == nullptr) return;
  // position is read as a command id, not an index.
  DeleteMenu(menu, static_cast<UINT>(position), MF_BYCOMMAND);
  RedrawFrameMenu();
}

void TMenuBar::SetItemText(std::int32_t position, const char* text) {
  const HMENU menu = FrameMenu();
  if (menu == nullptr) return;
  // The item keeps position as its command id.
  ModifyMenuA(menu, static_cast<UINT>(position), MF_BYCOMMAND | MF_STRING, static_cast<UINT_PTR>(position), text);
  RedrawFrameMenu();
}
