// The application's menu bar: made from the menus library or from the
// program's own resources while the controller starts.
#include "app/application.h"
#include "menus/menu_bar.h"
#include "support/report_error.h"

namespace {

// A menu bar that failed to load goes: the program runs without one.
template <typename Load>
std::int16_t MakeMenuBar(TApplication* application, TMenuBar** kept, Load load) {
  auto* menuBar = new TMenuBar(application);
  *kept = menuBar;
  if (load(menuBar) != 0) {
    delete menuBar;  // clears *kept
    *kept = nullptr;
    return 1;
  }
  return 0;
}

}  // namespace

std::int16_t TApplication::CreateMenuBarFromLibrary(const char* library, std::int16_t menuId) {
  if (menuId == 0) return 0;
  delete menuBar_;
  return MakeMenuBar(this, &menuBar_, [&](TMenuBar* menuBar) {
    return menuBar->CreateMenuWindow(library, menuId, menuHeight_, mainWindow_);
  });
}

std::int16_t TApplication::CreateMenuBar(std::int16_t menuId) {
  if (menuId == 0) return 0;
  delete menuBar_;
  return MakeMenuBar(this, &menuBar_,
                     [&](TMenuBar* menuBar) { return menuBar->LoadMenu(menuId, menuHeight_, mainWindow_); });
}

void TApplication::EnableMenuItem(std::int32_t id) {
  if (menuBar_ != nullptr) menuBar_->EnableItem(id);
}
