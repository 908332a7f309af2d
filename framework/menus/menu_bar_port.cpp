// Moving the frame window's port out from under a shown popup menu, and
// back, and telling the items that draw on the screen.
#include "app/application.h"
#include "items/window_item.h"
#include "lists/lists.h"
#include "menus/menu_bar.h"
#include "pages/port_scope.h"
#include "window/window.h"

void TMenuBar::AdjustPortForMenu() {
  TWindow* window = MainWindow();
  TApplication* application = TApplication::Get();
  if (window == nullptr || application == nullptr) return;
  const PortScope scope(window->GetPort());
  if (!scope.Ready()) return;
  const bool shown = IsShown() != 0;
  Rect rect = window->GetPortRect();
  if (shown) rectOffset(&rect, 0, static_cast<std::int16_t>(-menuHeight_));
  gfxSetPortRect(&rect);
  const auto shift = static_cast<std::int16_t>(shown ? -2 * menuHeight_ : menuHeight_);
  TList* clients = application->GetRedrawClients();
  for (std::uint32_t i = 0; clients != nullptr && i < clients->Count(); ++i) {
    if (auto* item = dynamic_cast<TWindowItem*>(ListPointer<TEntity>(clients->GetAt(i)))) item->OnMenuShift(0, shift, 1);
  }
}
