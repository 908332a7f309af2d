#include "window/window.h"

#include "app/application.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

TWindow::TWindow(TEntity* parent) : TEntity(parent) { type_ = kEntityTypeWindow; }

TWindow::~TWindow() {
  if (window_ != nullptr && IsWindow(window_)) {
    // The procedure must not reach an object that is going away.
    SetWindowLongPtrA(window_, GWL_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (TApplication* application = TApplication::Get()) application->ForgetWindow(this);
}

std::int16_t TWindow::InitWindow(TApplication* application, std::int32_t id, std::int16_t height, std::int16_t width,
                                 std::uint32_t, std::int16_t) {
  if (application == nullptr || constructionFailed_ != 0) return 1;
  SetId(id);
  width_ = width;
  height_ = height;
  window_ =
      CreateWindowExA(0, application->GetClassName(), "", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
                      0, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window_ == nullptr) return 1;
  SetWindowLongPtrA(window_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return 0;
}

TWindow* TWindow::FromWin32Window(HWND window) {
  return window == nullptr ? nullptr : reinterpret_cast<TWindow*>(GetWindowLongPtrA(window, GWL_USERDATA));
}

void TWindow::SetVisible(std::int16_t visible) {
  if (window_ == nullptr) return;
  ShowWindow(window_, visible != 0 ? SW_SHOWNORMAL : SW_HIDE);
  if (visible != 0) UpdateWindow(window_);
}

void TWindow::CenterOnScreen(std::int16_t across, std::int16_t down) {
  if (window_ == nullptr) return;
  RECT rect{};
  GetWindowRect(window_, &rect);
  const int x = across != 0 ? (GetSystemMetrics(SM_CXSCREEN) - width_) / 2 : rect.left;
  const int y = down != 0 ? (GetSystemMetrics(SM_CYSCREEN) - height_) / 2 : rect.top;
  MoveWindow(window_, x < 0 ? 0 : x, y < 0 ? 0 : y, width_, height_, TRUE);
}

std::int16_t TWindow::Hide() {
  if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
  return 1;
}

void TWindow::Redraw(const Rect& area) {
  if (window_ == nullptr) return;
  // Until pages draw into it, the window shows black.
  const RECT rect{area.left, area.top, area.right, area.bottom};
  if (HDC dc = GetDC(window_)) {
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window_, dc);
  }
}
