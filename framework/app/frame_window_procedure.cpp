// The frame window's procedure: Win32 messages become engine events posted
// to the application at input priority (paints are handled at once), close
// requests go to the controller, and activation suspends and resumes the
// program.
#include "app/application.h"
#include "app/close_on_signal.h"
#include "app/event_codes.h"
#include "controllers/main_controller.h"
#include "gfx/gfx.h"
#include "lists/lists.h"
#include "menus/menu_bar.h"
#include "messages/message_queue.h"
#include "movies/cinevo_list.h"
#include "os/os.h"
#include "pages/port_scope.h"
#include "timed/timer.h"
#include "win/gdi.h"
#include "win/user.h"
#include "window/window.h"

namespace {

std::uint8_t MouseModifiers(WPARAM wparam) {
  std::uint8_t bits = 0;
  if ((wparam & MK_SHIFT) != 0) bits |= kKeyModShift;
  if ((wparam & MK_CONTROL) != 0) bits |= kKeyModCtrl;
  return bits;
}

constexpr LPARAM kKeyWasDown = 1 << 30;
// The key data of an Alt release, as the desktop gives it.
constexpr LPARAM kAltReleaseData = static_cast<LPARAM>(0xC0380001u);

bool IsCtrlSpace(const KeyEvent& key) { return key.virtualKey == VK_SPACE && key.modifiers == kKeyModCtrl; }

}  // namespace

LRESULT TApplication::PostInput(const TMessage& record) {
  if (gMessageQueue != nullptr) {
    gMessageQueue->Post(this, this, record.code, record.parameter, record.shortParameter, record.point,
                        record.modifiers, record.character, kPriorityInput, record.extraValue, record.extraShort,
                        record.virtualKey);
  }
  return 0;
}

LRESULT TApplication::RealizeWindowPalette() {
  if (active_ == 0 || mainWindow_ == nullptr || mainWindow_->GetPalette() == nullptr) return 0;
  const PortScope port(mainWindow_->GetPort());
  if (!port.Ready()) return 0;
  const std::uint16_t result = gfxRealizePalette(mainWindow_->GetPalette(), 1);
  return result == kGfxFailed ? 0 : result;
}

LRESULT FrameWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  TApplication* application = TApplication::Get();
  if (application == nullptr) return 1;
  return application->DispatchWin32Message(window, message, wparam, lparam);
}

LRESULT TApplication::DispatchWin32Message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (controller_ != nullptr) {
    LRESULT result = 0;
    if (controller_->PreviewWin32Message(window, message, wparam, lparam, &result) == 0) return result;
  }
  if (TCinevoList* movies = MovieList(); movies != nullptr && movies->PreviewMessage(window, message, wparam, lparam) != 0) {
    return 0;
  }
  // A fresh record for each message: nothing of one message (its modifier
  // keys, its character) may carry over into the next, and a message that
  // re-enters the procedure gets its own.
  TMessage record;
  record.parameter = static_cast<std::int32_t>(lparam);
  record.shortParameter = static_cast<std::int16_t>(wparam);
  record.point = Point{static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)};
  record.target = TWindow::FromWin32Window(window);
  record.code = kEventNull;

  auto post = [&] { return PostInput(record); };
  auto askController = [&] {
    gMessageQueue->Post(this, controller_, kEventQuitApp, 0, 0, Point{0, 0}, 0, 0, kPriorityRequest, 0, 0, 0);
  };

  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_PAINT: {
      RECT update{};
      const bool dirty = GetUpdateRect(window, &update, FALSE) != 0;
      ValidateRect(window, nullptr);
      if (!dirty) return post();
      // While the popup menu covers the top of the screen the whole window
      // is drawn again.
      if (takeWindowRect_ != 0 || (menuBar_ != nullptr && menuBar_->IsShown() != 0)) {
        takeWindowRect_ = 0;
        GetClientRect(window, &update);
      }
      paintRect_ = Rect{static_cast<std::int16_t>(update.left), static_cast<std::int16_t>(update.top),
                        static_cast<std::int16_t>(update.right), static_cast<std::int16_t>(update.bottom)};
      record.code = kEventUpdate;
      HandleMessage(&record);
      return 0;
    }
    case WM_CLOSE:
      if (quitting_ == 0 && controller_ != nullptr && gMessageQueue != nullptr) {
        askController();
        return 0;
      }
      closing_ = 1;
      osSetActive(0);
      if (GetStartupOptions().displayChangesAllowed != 0) {
        inDisplayChange_ = 1;
        ApplyDisplayMode(0);
        inDisplayChange_ = 0;
      }
      DestroyWindow(window);
      return 0;
    case WM_QUERYENDSESSION:
      // With no controller there is no game to keep: the session may end.
      return controller_ != nullptr ? controller_->CanQuit() : TRUE;
    case WM_ENDSESSION:
      if (wparam == FALSE) return 0;
      ++sessionEnds_;
      if (quitting_ == 0 && controller_ != nullptr && gMessageQueue != nullptr) {
        askController();
      } else if (mainWindow_ != nullptr) {
        delete mainWindow_;  // clears mainWindow_; its window's end ends the run loop
      }
      return 0;
    case WM_ENTERIDLE: {
      // A box over the frame window waits for its answer, and the program
      // was asked to end meanwhile (Ctrl+C, or the session's end agreed
      // to): the box goes as with Escape, so that the request is taken;
      // before the run loop, the start ends there. The boxes its answer
      // brings (a question that follows a cancelled one) are the
      // player's: sent away too, they could bring each other forever.
      const auto box = reinterpret_cast<HWND>(lparam);
      const bool interrupted = CloseSignalPending();
      const std::uint32_t signals = CloseSignalsSoFar();
      if (wparam == MSGF_DIALOGBOX &&
          ((interrupted && signals != closeSignalsTaken_) || sessionEnds_ != sessionEndsTaken_)) {
        closeSignalsTaken_ = signals;
        sessionEndsTaken_ = sessionEnds_;
        PostMessageA(box, WM_COMMAND, IDCANCEL | (WPARAM{BN_CLICKED} << 16), 0);
      }
      return 0;
    }
    case WM_SETCURSOR: {
      if (mainWindow_ == nullptr) return 1;
      HWND frame = mainWindow_->GetWin32Window();
      const auto over = reinterpret_cast<HWND>(wparam);
      if ((over == frame && GetActiveWindow() == frame) || (frame != nullptr && IsChild(frame, over))) {
        record.code = kEventSetCursor;
        return post();
      }
      return 1;
    }
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    case WM_ACTIVATEAPP:
      return ChangeActivation(window, wparam != 0, &record);
    case WM_DISPLAYCHANGE:
      // The user changed the display: that mode is the one to go back to.
      // A change the program makes itself is no such choice.
      if (inDisplayChange_ == 0) gfxGetDisplayMode(&savedMode_);
      return 0;
    case WM_KEYDOWN: {
      const KeyEvent key = KeyEvent::Translate(static_cast<UINT>(wparam), lparam);
      if (key.virtualKey == 0) return 0;
      if (menuBar_ != nullptr && IsCtrlSpace(key)) {
        menuBar_->TrackMouse(window, message, wparam, lparam);
        return 0;
      }
      record.code = (lparam & kKeyWasDown) != 0 ? kEventKeyRepeat : kEventKeyDown;
      record.character = key.character;
      record.modifiers = key.modifiers;
      record.virtualKey = key.virtualKey;
      return post();
    }
    case WM_KEYUP: {
      const KeyEvent key = KeyEvent::Translate(static_cast<UINT>(wparam), lparam);
      if (key.virtualKey == 0) return 0;
      record.code = kEventKeyUp;
      record.character = key.character;
      record.modifiers = key.modifiers;
      record.virtualKey = key.virtualKey;
      return post();
    }
    case WM_SYSKEYDOWN: {
      // Alt and a key stay the desktop's: they reach the engine as Null Events.
      if (wparam == VK_SPACE) return 0;
      if ((lparam & kKeyWasDown) != 0) {
        const LRESULT result = DefWindowProcA(window, message, wparam, lparam);
        post();
        return result;
      }
      if (wparam == VK_TAB || wparam == VK_ESCAPE) return DefWindowProcA(window, message, wparam, lparam);
      return post();
    }
    case WM_SYSKEYUP:
      // A lone Alt shows or hides the popup menu and lets the menu take the
      // keyboard.
      if (active_ != 0 && menuBar_ != nullptr &&
          KeyEvent::Translate(static_cast<UINT>(wparam), lparam).virtualKey == 0) {
        menuBar_->TrackMouse(window, message, wparam, lparam);
        const HWND menuWindow = menuBar_->GetMenuWindow();
        if (menuWindow != nullptr && menuWindow != window) SendMessageA(menuWindow, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return DefWindowProcA(window, message, wparam, lparam);
    case WM_COMMAND:
      // A control's notification is no command.
      if (LOWORD(static_cast<DWORD_PTR>(lparam)) != 0) return DefWindowProcA(window, message, wparam, lparam);
      record.code = kEventMenuCommand;
      record.shortParameter = static_cast<std::int16_t>(LOWORD(wparam));
      return post();
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_MOVE:
          return 0;  // the frame window stays where it is
        case SC_SCREENSAVE:
          screenSaver_ = 1;
          break;
        case SC_KEYMENU:
          if (menuBar_ == nullptr) break;
          if (menuBar_->IsShown() == 0) menuBar_->TrackMouse(window, WM_SYSKEYUP, VK_MENU, kAltReleaseData);
          // The menu window takes the keyboard; a menu of the frame window's
          // own is left to the desktop.
          if (menuBar_->GetMenuWindow() != nullptr && menuBar_->GetMenuWindow() != window) {
            SendMessageA(menuBar_->GetMenuWindow(), message, wparam, lparam);
            return 0;
          }
          break;
        default:
          break;
      }
      return DefWindowProcA(window, message, wparam, lparam);
    case WM_MOUSEMOVE:
      if (active_ == 0) return post();
      if (menuBar_ != nullptr && menuBar_->TrackMouse(window, message, wparam, lparam) != 0) return 0;
      if ((flags_ & kEntityMouseTracking) != 0 || (watchers_ != nullptr && watchers_->Count() != 0)) {
        record.code = kEventMouseMoved;
      }
      record.modifiers = MouseModifiers(wparam);
      return post();
    case WM_LBUTTONDOWN:
      // A press reaches the engine with or without a menu bar.
      if (mainWindow_ == nullptr) return DefWindowProcA(window, message, wparam, lparam);
      // A press while another window of ours is active (a dialog, a message
      // box) is not the game's.
      if (const HWND active = GetActiveWindow();
          active != mainWindow_->GetWin32Window() && (menuBar_ == nullptr || active != menuBar_->GetMenuWindow())) {
        return DefWindowProcA(window, message, wparam, lparam);
      }
      if (menuBar_ != nullptr && menuBar_->TrackMouse(window, message, wparam, lparam) != 0) {
        // The press showed or hid the popup: the release belongs to it too.
        const HWND menuWindow = menuBar_->IsShown() != 0 ? menuBar_->GetMenuWindow() : nullptr;
        SetCapture(menuWindow != nullptr ? menuWindow : mainWindow_->GetWin32Window());
        return 0;
      }
      record.code = kEventMouseDown;
      record.modifiers = MouseModifiers(wparam);
      // A drag that leaves the window still ends in it.
      if (mainWindow_->GetWin32Window() != nullptr) SetCapture(mainWindow_->GetWin32Window());
      return post();
    case WM_LBUTTONUP:
      ReleaseCapture();
      record.code = kEventMouseUp;
      record.modifiers = MouseModifiers(wparam);
      return post();
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
      // Another window may have taken the system palette; in 8-bit modes the
      // game's colours come back only with its own palette realised again.
      if (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wparam) == window) return 0;
      return RealizeWindowPalette();
    case WM_LBUTTONDBLCLK:
      if (mainWindow_ != nullptr && GetActiveWindow() != mainWindow_->GetWin32Window()) {
        return DefWindowProcA(window, message, wparam, lparam);
      }
      if (menuBar_ != nullptr && menuBar_->TrackMouse(window, message, wparam, lparam) != 0) return 0;
      record.code = kEventMouseDoubleClick;
      record.modifiers = MouseModifiers(wparam);
      return post();
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}
