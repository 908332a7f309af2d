// TMenuBar: the program's menu and its accelerators. Loaded from the
// program's own resources, the menu belongs to the frame window; loaded
// from the separate menus library, it is shown in a popup window one
// menu-bar high across the top of the screen that appears only while the
// user wants it: a click on the frame window's top pixel row, a lone Alt or
// Ctrl+space show it, and the same gestures hide it. Showing and hiding
// tell the menu target (events 161 and 160) so that it can set the items'
// states; the menu's commands reach the engine as event 113 through the
// frame window.
#pragma once

#include <cstdint>

#include "app/event_codes.h"
#include "entity/entity.h"
#include "gfx/rect.h"
#include "win/types.h"
#include "win/user.h"

class TWindow;

inline constexpr std::int16_t kEntityTypeMenuBar = 9;
inline constexpr const char* kMenuWindowClass = "menuWndProc";

// Mode flags.
inline constexpr std::int32_t kMenuBarEnabled = 0x1;
inline constexpr std::int32_t kMenuBarKeyGestures = 0x2;
inline constexpr std::int32_t kMenuBarAutoShow = 0x8;

class TMenuBar : public TEntity {
 public:
  explicit TMenuBar(TEntity* parent);
  // Destroys the popup window and the menu, frees the menus library and
  // leaves the application.
  ~TMenuBar() override;

  // Loads the menu and accelerators under menuId from the library and
  // makes the popup window for them. 0 on success; 1 on any failure, with
  // everything made so far given back.
  virtual std::int16_t CreateMenuWindow(const char* library, std::int16_t menuId, std::int16_t menuHeight,
                                        TWindow* owner);
  // The menu and accelerators under menuId from the program's resources;
  // the owner's window shows it. 0, or 1 without such a menu.
  virtual std::int16_t LoadMenu(std::int16_t menuId, std::int16_t menuHeight, TWindow* owner);
  // The popup's height: a menu bar and its border.
  virtual std::int16_t GetHeight() const;
  // 1 while the popup is shown over a frame window.
  virtual std::int16_t IsShown() const;
  // The gestures: non-zero when the message showed or hid the popup.
  virtual std::int32_t TrackMouse(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  virtual std::int32_t GetFlags() const { return modeFlags_; }
  // Bit 1 from enabled; bits above 0xF set and cleared as given. The
  // previous flags.
  virtual std::int32_t SetFlags(std::int16_t enabled, std::int32_t set, std::int32_t clear);
  virtual TWindow* GetOwner() const { return owner_; }
  virtual void SetOwner(TWindow* window);
  virtual const Rect& GetBounds() const { return bounds_; }
  // The item's state before (MF_ bits), or -1 without a menu or such item.
  virtual std::int32_t EnableItem(std::int32_t id);
  // 1 when the item was enabled, 0 when it was grey, -1 without a menu or
  // such item.
  virtual std::int32_t DisableItem(std::int32_t id);
  // 1 when the item was checked, 0 when not, -1 without a menu or such item.
  virtual std::int32_t CheckItem(std::int32_t id, std::int16_t check);
  // Shows the popup and leaves auto-show mode.
  virtual void Show();
  // From now on the gestures show and hide the popup: the popup hides and
  // the menu target hears 160.
  virtual void SetAutoShow(std::int16_t showCode, std::int16_t hideCode, std::int32_t flags);
  virtual std::int32_t Enable(std::int32_t id) { return EnableItem(id); }

  // Shows or hides the popup; 1 when it changed.
  std::int16_t ShowPopup(std::int16_t show);
  // Hands the menu target (else the controller) a message with the code.
  void PostSetupMenus(std::int16_t code);
  void InsertItem(std::int32_t subMenu, std::int32_t id, std::int32_t position, const char* text);
  void DeleteItem(std::int32_t position);
  void SetItemText(std::int32_t position, const char* text);
  // With the frame window's port current: its port rect moves up by the
  // menu's height while the popup is shown (back down when not), and the
  // redraw clients hear of the shift.
  void AdjustPortForMenu();
  HWND GetMenuWindow() const { return menuWindow_; }
  HMENU GetMenu() const { return menu_; }
  HACCEL GetAccelerators() const { return accelerators_; }
  std::int16_t IsMenuOpen() const { return menuOpen_; }

 private:
  void HidePopupWindow();
  // Gives back the menu, accelerators and library.
  void ReleaseMenu();
  HWND OwnerWin32Window() const;

  HMENU menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HMODULE library_ = nullptr;
  std::int16_t showCode_ = 102;
  std::int16_t hideCode_ = 102;
  std::int32_t modeFlags_ = kMenuBarEnabled;
  std::int16_t shown_ = 0;
  std::int16_t menuHeight_ = 0;
  Rect bounds_{0, 0, 0, 0};
  TWindow* owner_ = nullptr;
  std::int16_t menuOpen_ = 0;
  HWND menuWindow_ = nullptr;
  HWND popup_ = nullptr;  // the popup this menu bar made, which it destroys
  bool classRegistered_ = false;
};

// The popup window class's procedure.
LRESULT MenuWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
