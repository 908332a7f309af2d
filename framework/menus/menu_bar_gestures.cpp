// The gestures that show and hide the menu bar's popup: a click on the
// frame window's top pixel row, a lone Alt, Ctrl+space; and the messages
// that tell the menu target.
#include "app/application.h"
#include "app/event_codes.h"
#include "controllers/main_controller.h"
#include "menus/menu_bar.h"
#include "messages/message_queue.h"
#include "os/input/key_event.h"
#include "win/user.h"

namespace {

// The engine's code for a mouse message, 0 for other messages.
std::int16_t MouseCode(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return kEventMouseDown;
    case WM_MOUSEMOVE:
      return kEventMouseMoved;
    default:
      return 0;
  }
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

}  // namespace

void TMenuBar::HidePopupWindow() {
  // The frame window takes the keyboard back first: the program must not be
  // left without an active window (that would read as being switched away
  // from).
  const HWND frame = OwnerWin32Window();
  if (frame != nullptr && frame != menuWindow_ && GetActiveWindow() == menuWindow_) SetFocus(frame);
  ShowWindow(menuWindow_, SW_HIDE);
}

std::int16_t TMenuBar::ShowPopup(std::int16_t show) {
  if (menuWindow_ == nullptr) return 0;
  if ((show != 0) == (shown_ != 0)) return 0;
  if (show != 0) {
    shown_ = 1;
    ShowWindow(menuWindow_, SW_SHOW);
    TApplication* application = TApplication::Get();
    // In the background the menus are not set up: the target hears of the
    // menu once the program is active again.
    if (application != nullptr && application->IsSuspended() != 0) return 1;
    menuOpen_ = 1;
    PostSetupMenus(kEventMenusShown);
  } else {
    shown_ = 0;
    HidePopupWindow();
    menuOpen_ = 0;
    PostSetupMenus(kEventMenusHidden);
  }
  return 1;
}

void TMenuBar::PostSetupMenus(std::int16_t code) {
  TApplication* application = TApplication::Get();
  if (application == nullptr) return;
  TEntity* target = application->GetMenuTarget();
  if (target == nullptr) target = application->GetController();
  if (target == nullptr) return;
  TMessage message;
  message.code = code;
  message.sender = this;
  message.target = target;
  target->HandleMessage(&message);
}

void TMenuBar::Show() {
  if (menuWindow_ != nullptr && shown_ == 0) {
    shown_ = 1;
    ShowWindow(menuWindow_, SW_SHOW);
  }
  menuOpen_ = 1;
  modeFlags_ &= ~kMenuBarAutoShow;
}

void TMenuBar::SetAutoShow(std::int16_t showCode, std::int16_t hideCode, std::int32_t flags) {
  if (menuWindow_ == nullptr) return;
  menuOpen_ = 0;
  modeFlags_ |= kMenuBarAutoShow | flags;
  showCode_ = showCode;
  hideCode_ = hideCode;
  if (shown_ != 0) {
    shown_ = 0;
    HidePopupWindow();
  }
  PostSetupMenus(kEventMenusHidden);
}

std::int32_t TMenuBar::TrackMouse(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  if ((modeFlags_ & kMenuBarAutoShow) == 0) return 0;
  const std::int16_t code = MouseCode(message);
  // Mouse moves count only while the show or the hide gesture is unset (0).
  if (message == WM_MOUSEMOVE && showCode_ != 0 && hideCode_ != 0) return 0;
  if (code != 0) {
    if (menuOpen_ != 0) {
      if (code == hideCode_) return ShowPopup(0);
    } else if (code == showCode_ && static_cast<std::int16_t>(HIWORD(lparam)) == 0) {
      // The top pixel row of the frame window's client area.
      return ShowPopup(1);
    }
  }
  if ((modeFlags_ & kMenuBarKeyGestures) != 0 && IsKeyMessage(message)) {
    const KeyEvent key = KeyEvent::Translate(static_cast<UINT>(wparam), lparam);
    const bool loneAlt = message == WM_SYSKEYUP && key.virtualKey == 0;
    const bool ctrlSpace = key.virtualKey == VK_SPACE && key.modifiers == kKeyModCtrl;
    if (loneAlt || ctrlSpace) return ShowPopup(menuOpen_ != 0 ? 0 : 1);
  }
  return 0;
}
