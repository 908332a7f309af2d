/*
 * TWindow is a page backed by a Win32 pop-up that covers the screen, with the program's picture
 * drawn through a graphics port placed inside it. CreatePort makes the native window and stores
 * this in its user data so FromWin32Window can map back. It then registers a DirectDraw handler,
 * switches the display mode and creates the port over bounds_. InitWindow initialises the page
 * under its parent, makes a screen region and clears the port to black. CenterOnScreen moves
 * portRect_ to the middle of the client area, and the ItemTo methods use that offset to turn item
 * coordinates into window coordinates. The destructor undoes the setup: the application forgets
 * the window first, and the native window is destroyed last.
 */
#include "window/window.h"

#include <cstring>

#include "app/application.h"
#include "controllers/main_controller.h"
#include "os/os.h"
#include "pages/port_scope.h"
#include "support/rect_utils.h"
#include "support/report_error.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

TWindow::TWindow(TEntity* parent) : TPage(parent, nullptr) {
  type_ = kEntityTypeWindow;
  // Sets bit 0x2 only for a window made directly under a non-null gApplication.
  if (parent == gApplication && parent != nullptr) flags_ |= 0x2;
}

TWindow::~TWindow() {
  // Nothing may draw into a window on its way out.
  if (TApplication* application = TApplication::Get()) application->ForgetWindow(this);
  if (directDrawHandler_ != nullptr) {
    gfxDisposeDirectDrawHandler(directDrawHandler_);
    directDrawHandler_ = nullptr;
  }
  DeleteChildren();
  DropPort();
  if (screenRegion_ != 0) {
    rgnDispose(screenRegion_);
    screenRegion_ = 0;
  }
  // Capture is released only when this window holds it, so another window's capture is left alone.
  if (window_ != nullptr && GetCapture() == window_) ReleaseCapture();
  if (window_ != nullptr && IsWindow(window_)) {
    // The procedure must not reach an object that is going away.
    SetWindowLongPtrA(window_, GWL_USERDATA, 0);
    DestroyWindow(window_);
  }
  window_ = nullptr;
}

std::int16_t TWindow::InitWindow(TApplication* application, std::int32_t id, std::int16_t height, std::int16_t width,
                                 std::uint32_t styleBits, std::int16_t depth) {
  // Fails with 1 when there is no application or the constructor recorded a failure. styleBits are
  // added to any bits already set.
  if (application == nullptr || constructionFailed_ != 0) return 1;
  styleBits_ |= styleBits;
  paletteSaved_ = 0;
  const Rect bounds{0, 0, width, height};
  // The window stays the child of whoever made it (the controller): it goes
  // with it at shutdown.
  if (Init(parent_ != nullptr ? parent_ : application, &bounds, depth) != 0) return 1;
  SetId(id);
  // The region is made only once. If rgnNew gives 0, the window goes on without one.
  if (screenRegion_ == 0) {
    screenRegion_ = rgnNew();
    if (screenRegion_ != 0) rgnSetRect(screenRegion_, &bounds_);
  }
  PortScope scope(port_);
  // The fill to black happens only when the scope reports ready.
  if (scope.Ready()) {
    GfxColor black;
    black.SetRGB(0);
    gfxFillRect(&bounds_, black, kGfxModeCopy);
  }
  return 0;
}

std::int16_t TWindow::CreatePort(std::int16_t height, std::int16_t width, std::int16_t) {
  TApplication* application = TApplication::Get();
  if (application == nullptr) return 1;
  bounds_ = Rect{0, 0, width, height};
  char title[145] = "";
  // A negative titleId_, or a resource string that loads no characters, falls back to the default
  // title. LoadStringA truncates to the 145-byte buffer.
  if (titleId_ < 0 || LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(titleId_), title, sizeof title) == 0) {
    std::strcpy(title, kDefaultWindowTitle);
  }
  // A pop-up without caption or border over the whole screen: the program
  // has the screen to itself, its picture centred on black (CenterOnScreen),
  // and the window's top pixel row is the screen's top edge, where a pointer
  // pushed upward stops (the menu bar's gesture).
  DWORD style = WS_POPUP | WS_VISIBLE | WS_MAXIMIZE;
  if (application->GetDisplayKind() == 2) style |= WS_SYSMENU;
  window_ =
      CreateWindowExA(WS_EX_APPWINDOW, application->GetClassName(), title, style, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                      GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window_ == nullptr) {
    ReportError("TWindow::CreatePort", 0, 0, "Failed to create new window");
    return 1;
  }
  // Links the native window to this object for FromWin32Window. The destructor zeroes it again.
  SetWindowLongPtrA(window_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  osSetMainWindow(window_);
  // Null without DirectDraw: then no surface is ever lost.
  directDrawHandler_ = gfxNewDirectDrawHandler(
      [](const GfxDirectDrawEvent* event, std::uintptr_t user) {
        // The user value is this, passed at registration, so each event reaches the window that
        // registered.
        reinterpret_cast<TWindow*>(user)->DirectDrawEvent(event, user);
      },
      reinterpret_cast<std::uintptr_t>(this));
  // On a failed mode change the controller is told before the error is reported, and no port is
  // made.
  if (application->ApplyDisplayMode(1) != 0) {
    if (TMController* controller = application->GetController()) controller->HandleDisplayChangeFailure();
    ReportError("TWindow::CreatePort", 0, 0, "DirectDraw failed to change display mode");
    return 1;
  }
  // The display's size may have changed with its mode.
  CoverScreen();
  // Paints the client area black through GDI before the port exists, so nothing stale shows around
  // the picture.
  if (HDC dc = GetDC(window_)) {
    RECT client{};
    GetClientRect(window_, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window_, dc);
  }
  SetPosition(bounds_.left, bounds_.top);
  // portRect_ starts at the origin with bounds_'s size. CenterOnScreen moves it later.
  portRect_ = bounds_;
  port_ = gfxCreateWindowPort(&bounds_, window_, nullptr);
  if (port_ == nullptr) {
    ReportError("TWindow::Init", gfxGetError(), 0, "Failed gfxCreateWindowPort");
    return 1;
  }
  portKind_ = kPortWindow;
  GfxDisplayMode mode{};
  gfxGetDisplayMode(&mode);
  colourCount_ = static_cast<std::int16_t>(static_cast<std::uint16_t>(mode.colors));
  return 0;
}

// A null HWND, or one whose user data the destructor has cleared, gives nullptr.
TWindow* TWindow::FromWin32Window(HWND window) {
  return window == nullptr ? nullptr : reinterpret_cast<TWindow*>(GetWindowLongPtrA(window, GWL_USERDATA));
}

std::int16_t TWindow::SetVisible(std::int16_t visible) {
  const std::int16_t previous = TPage::SetVisible(visible);
  if (window_ == nullptr) return previous;
  // Shows the window maximised, matching the WS_MAXIMIZE it was made with.
  ShowWindow(window_, visible != 0 ? SW_SHOWMAXIMIZED : SW_HIDE);
  if (visible != 0) UpdateWindow(window_);
  return previous;
}

std::int16_t TWindow::Hide() {
  SetVisible(0);
  return 1;
}

void TWindow::CoverScreen() {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  RECT rect{};
  GetWindowRect(window_, &rect);
  // The window is moved only when it differs from the screen, which avoids a needless move and
  // repaint.
  if (rect.left != 0 || rect.top != 0 || rect.right != width || rect.bottom != height) {
    MoveWindow(window_, 0, 0, width, height, TRUE);
  }
}

void TWindow::CenterOnScreen(std::int16_t horizontal, std::int16_t vertical) {
  if (window_ == nullptr || port_ == nullptr) return;
  // A maximised window follows the screen when its size changed.
  CoverScreen();
  RECT rect{};
  GetClientRect(window_, &rect);
  const Rect client{0, 0, static_cast<std::int16_t>(rect.right), static_cast<std::int16_t>(rect.bottom)};
  Rect centred = portRect_;
  // CenterRect keeps the port's size. A 640x480 client with a 608x436 port gives {16,22,624,458}.
  CenterRect(&client, &centred, horizontal, vertical);
  portRect_ = centred;
  PortScope scope(port_);
  // portRect_ is updated even when the scope is not ready. The port itself is changed only when
  // the scope reports ready.
  if (scope.Ready()) gfxSetPortRect(&portRect_);
}

void TWindow::ForgetItem(TVisibleEntity* item) {
  // Clears whichever of the two pointers names the item, so neither points at an item that is
  // going away.
  if (pressedItem_ == item) pressedItem_ = nullptr;
  if (capturedItem_ == item) capturedItem_ = nullptr;
}

TWindowItem* TWindow::SetPressedItem(TWindowItem* item) {
  // Returns the previous item, so the caller can put it back.
  TWindowItem* previous = pressedItem_;
  pressedItem_ = item;
  return previous;
}

TWindowItem* TWindow::SetCapturedItem(TWindowItem* item) {
  TWindowItem* previous = capturedItem_;
  capturedItem_ = item;
  return previous;
}

void TWindow::ItemToWindowRect(Rect* rect, TPage* page) {
  // Walks up the page chain, converting through each page's LocalToGlobal, until it reaches this
  // window or a null page. It then adds the port's offset. For page == this, the loop does
  // nothing, and with portRect_ at (16,22) a rect at (5,5) moves to (21,27).
  for (TPage* p = page; p != nullptr && p != this; p = p->GetPage()) p->LocalToGlobalRect(rect);
  rectOffset(rect, portRect_.left, portRect_.top);
}

void TWindow::ItemToWindowPoint(Point* point, TPage* page) {
  for (TPage* p = page; p != nullptr && p != this; p = p->GetPage()) p->LocalToGlobalPoint(point);
  // The same offset as ItemToWindowRect, applied to a point and cast back to 16 bits.
  point->x = static_cast<std::int16_t>(point->x + portRect_.left);
  point->y = static_cast<std::int16_t>(point->y + portRect_.top);
}
