/*
 * Draws menus in child windows of two registered classes: a bar laid across the top of a top-level
 * window, and drop-down lists placed inside that window's client area. Each such window has a
 * MenuView holding its menu, the highlighted item and whether it is a bar; it is stored with
 * SetMenuView and read back with MenuViewOf. Painting, ItemAt and SetHighlight all re-read it. No
 * geometry is kept: LayOutBar and LayOutDropDown measure the texts in the UI font on every call,
 * so paint and hit-testing use the same rects for the same menu and width. A left click on a bar
 * item starts TrackMenuBar on the bar's parent.
 */
#include "user/menus/menu_windows.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "user/dialogs/dialogs.h"
#include "user/menus/menu_tracking.h"
#include "user/painting/ui_drawing.h"
#include "user/windows/window_zorder.h"

namespace platform::user {
namespace {

// Registered by EnsureMenuClasses. MenuBarOf finds the bar by its view's bar flag, not by this
// class name.
constexpr const char* kBarClass = "#menubar";
constexpr const char* kDropDownClass = "#menudropdown";
// Added on each side of a bar item's text: an item is its text width plus 16, and its text starts
// 8 in.
constexpr int kBarPadding = 8;
// The border around a drop-down's rows. Rows start at (3,3), and the window is 6 wider than its
// rows and 3 taller than the last row's bottom.
constexpr int kDropDownFrame = 3;
// Left of the label for the tick, and kept again on the right, where the accelerator ends and the
// sub-menu arrow sits.
constexpr int kCheckRoom = 18;
// Between the widest label and the accelerator column. It is added only when some item has an
// accelerator.
constexpr int kAcceleratorGap = 24;
// A separator row's height; its two-pixel line runs across the row's middle.
constexpr int kSeparatorHeight = 8;

// An item's text cut at its first tab: "&New game\tCtrl+N" gives "&New game" and "Ctrl+N".
struct ItemText {
  std::string label;        // before the tab
  std::string accelerator;  // after it
};

// Only the first tab splits, so later tabs stay in the accelerator. Text without a tab gives an
// empty accelerator, which adds no accelerator column.
ItemText Split(const std::string& text) {
  const std::size_t tab = text.find('\t');
  if (tab == std::string::npos) return {text, ""};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

// A DC to measure texts in the menu font.
class MeasuringDc {
 public:
  // If the DC cannot be made, dc_ stays null, nothing is selected, and the destructor does
  // nothing.
  MeasuringDc() : dc_(CreateCompatibleDC(nullptr)) {
    if (dc_ != nullptr) old_ = SelectObject(dc_, ui::UiFont());
  }
  ~MeasuringDc() {
    if (dc_ == nullptr) return;
    // The previous font goes back in before the DC is deleted, so the shared UI font is never left
    // selected in a deleted DC.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  // A copy would delete the same DC twice.
  MeasuringDc(const MeasuringDc&) = delete;
  MeasuringDc& operator=(const MeasuringDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// The font's height plus 4, but at least one less than the bar's height. With tmHeight 13 and
// SM_CYMENU 19: max(17, 18) = 18.
int ItemHeight(HDC dc) {
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  return std::max<int>(metrics.tmHeight + 4, GetSystemMetrics(SM_CYMENU) - 1);
}

// Grey or disabled wins over the highlight, so a greyed item under the highlight keeps grey text.
COLORREF TextColour(UINT flags, bool highlighted) {
  if ((flags & (MF_GRAYED | MF_DISABLED)) != 0) return GetSysColor(COLOR_GRAYTEXT);
  return GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
}

// Fills the whole client with the menu colour, then lays the items out again at the bar's current
// width. Each item is drawn in its rect; items with empty rects (past the right edge) are skipped.
// Without a view or readable items, the bar stays plain.
void PaintBar(HWND bar) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(bar, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(bar, &client);
  ui::Fill(dc, client, COLOR_MENU);
  const auto view = MenuViewOf(bar);
  const auto items = view ? MenuItemsOf(view->menu) : std::nullopt;
  if (items) {
    const MenuLayout layout = LayOutBar(view->menu, client.right);
    ui::UiTextScope scope(dc);
    for (std::size_t i = 0; i < items->size() && i < layout.items.size(); ++i) {
      const RECT& rect = layout.items[i];
      if (rect.right <= rect.left) continue;
      const bool highlighted = static_cast<int>(i) == view->highlight;
      if (highlighted) ui::Fill(dc, rect, COLOR_HIGHLIGHT);
      const SIZE size = ui::MeasureText(dc, (*items)[i].text);
      // Centres the text vertically: on a bar 19 high with text 13 high, y = (0 + 19 - 13) / 2 =
      // 3.
      ui::DrawMnemonicText(dc, rect.left + kBarPadding, (rect.top + rect.bottom - size.cy) / 2, (*items)[i].text,
                           TextColour((*items)[i].flags, highlighted));
    }
  }
  EndPaint(bar, &paint);
}

// Seven columns, each two pixels tall. At middle 10 the rows are 9, 10, 11, 10, 9, 8, 7.
void DrawCheck(HDC dc, int x, int middle, COLORREF colour) {
  // A tick: down two, then up four.
  for (int step = 0; step < 7; ++step) {
    const int y = step < 3 ? middle - 1 + step : middle + 1 - (step - 2);
    for (int thick = 0; thick < 2; ++thick) SetPixel(dc, x + step, y + thick, colour);
  }
}

// A right-pointing triangle in the four columns from right-8. Their heights are 7, 5, 3 and 1,
// centred on middle.
void DrawArrow(HDC dc, int right, int middle, COLORREF colour) {
  for (int column = 0; column < 4; ++column) {
    for (int y = middle - 3 + column; y <= middle + 3 - column; ++y) SetPixel(dc, right - 8 + column, y, colour);
  }
}

// Paints the background, a one-pixel outline, and a raised frame just inside it. Each row follows:
// a separator is a shadow line over a highlight line and is never highlighted. Other items get a
// tick when checked, the label at kCheckRoom, the accelerator right-aligned, and an arrow for a
// sub-menu.
void PaintDropDown(HWND dropDown) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dropDown, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(dropDown, &client);
  ui::Fill(dc, client, COLOR_MENU);
  ui::Outline(dc, client, COLOR_WINDOWFRAME);
  ui::RaisedFrame(dc, RECT{1, 1, client.right - 1, client.bottom - 1}, false);
  const auto view = MenuViewOf(dropDown);
  const auto items = view ? MenuItemsOf(view->menu) : std::nullopt;
  if (items) {
    const MenuLayout layout = LayOutDropDown(view->menu);
    ui::UiTextScope scope(dc);
    for (std::size_t i = 0; i < items->size() && i < layout.items.size(); ++i) {
      const MenuItem& item = (*items)[i];
      const RECT& rect = layout.items[i];
      const int middle = (rect.top + rect.bottom) / 2;
      if ((item.flags & MF_SEPARATOR) != 0) {
        ui::Fill(dc, RECT{rect.left + 1, middle - 1, rect.right - 1, middle}, COLOR_BTNSHADOW);
        ui::Fill(dc, RECT{rect.left + 1, middle, rect.right - 1, middle + 1}, COLOR_BTNHIGHLIGHT);
        continue;
      }
      const bool highlighted = static_cast<int>(i) == view->highlight;
      if (highlighted) ui::Fill(dc, rect, COLOR_HIGHLIGHT);
      const COLORREF colour = TextColour(item.flags, highlighted);
      if ((item.flags & MF_CHECKED) != 0) DrawCheck(dc, rect.left + 5, middle, colour);
      const ItemText text = Split(item.text);
      const SIZE size = ui::MeasureText(dc, text.label);
      ui::DrawMnemonicText(dc, rect.left + kCheckRoom, middle - size.cy / 2, text.label, colour);
      if (!text.accelerator.empty()) {
        SIZE accelerator{0, 0};
        GetTextExtentPoint32A(dc, text.accelerator.c_str(), static_cast<int>(text.accelerator.size()), &accelerator);
        // The accelerator is drawn with plain TextOutA, so its colour is set here, and '&' in it
        // is drawn as a literal character.
        SetTextColor(dc, colour);
        // Right-aligned to end kCheckRoom short of the row's right edge, leaving the space the
        // arrow uses.
        TextOutA(dc, rect.right - kCheckRoom - accelerator.cx, middle - size.cy / 2, text.accelerator.c_str(),
                 static_cast<int>(text.accelerator.size()));
      }
      if ((item.flags & MF_POPUP) != 0) DrawArrow(dc, rect.right, middle, colour);
    }
  }
  EndPaint(dropDown, &paint);
}

LRESULT BarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintBar(bar);
      return 0;
    case WM_ERASEBKGND:
      // WM_PAINT fills every pixel of the client itself, so the erase step is skipped.
      return 1;
    case WM_LBUTTONDOWN: {
      // Client coordinates are signed 16-bit values; going through SHORT keeps negative values
      // negative.
      const POINT point{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                        static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
      // A click on empty bar space, or on an item that did not fit, gives -1 and starts nothing.
      // An empty rect {0,0,0,0} contains no point.
      const int item = ItemAt(bar, point);
      if (item >= 0) TrackMenuBar(GetParent(bar), item, false);
      return 0;
    }
    case WM_NCDESTROY:
      // This is the last message the window gets; after it, no paint or click reads the view.
      ForgetMenuView(bar);
      return 0;
    default:
      return DefWindowProcA(bar, message, wParam, lParam);
  }
}

LRESULT DropDownProcedure(HWND dropDown, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintDropDown(dropDown);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCDESTROY:
      ForgetMenuView(dropDown);
      return 0;
    default:
      return DefWindowProcA(dropDown, message, wParam, lParam);
  }
}

// call_once registers both classes a single time, even if first callers race. It runs before every
// CreateWindowExA of these classes.
void EnsureMenuClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA bar{};
    bar.lpfnWndProc = BarProcedure;
    bar.lpszClassName = kBarClass;
    RegisterClassA(&bar);
    WNDCLASSA dropDown{};
    dropDown.lpfnWndProc = DropDownProcedure;
    dropDown.lpszClassName = kDropDownClass;
    RegisterClassA(&dropDown);
  });
}

}  // namespace

// Items sit side by side from x = 0 at full bar height. Texts 40 and 60 wide give [0,56) and
// [56,132). x grows even for an item that does not fit. So once one item overflows, every later
// item gets an empty rect too. The size is always width by SM_CYMENU.
MenuLayout LayOutBar(HMENU menu, int width) {
  MenuLayout layout;
  const auto items = MenuItemsOf(menu);
  if (!items) return layout;
  MeasuringDc dc;
  const int height = GetSystemMetrics(SM_CYMENU);
  int x = 0;
  for (const MenuItem& item : *items) {
    const int itemWidth = ui::MeasureText(dc.get(), item.text).cx + 2 * kBarPadding;
    // Items that do not fit on the bar are not shown.
    if (x + itemWidth > width) layout.items.push_back(RECT{0, 0, 0, 0});
    else layout.items.push_back(RECT{x, 0, x + itemWidth, height});
    x += itemWidth;
  }
  layout.size = SIZE{width, height};
  return layout;
}

// Two passes: the first finds the widest label and the widest accelerator, the second stacks rows
// of one shared width. A label of 60 and an accelerator of 40 give 18+60+24+40+18 = 160, and the
// window is 166 wide. Rows of 18, 8 and 18 from y=3 give 3–21, 21–29 and 29–47, for a height of
// 50.
MenuLayout LayOutDropDown(HMENU menu) {
  MenuLayout layout;
  const auto items = MenuItemsOf(menu);
  // An unreadable menu gives no rows. OpenDropDown then refuses to open, as it does for a menu
  // with no items.
  if (!items) return layout;
  MeasuringDc dc;
  const int itemHeight = ItemHeight(dc.get());
  int labelWidth = 0;
  int acceleratorWidth = 0;
  for (const MenuItem& item : *items) {
    const ItemText text = Split(item.text);
    labelWidth = std::max<int>(labelWidth, ui::MeasureText(dc.get(), text.label).cx);
    if (!text.accelerator.empty()) {
      SIZE size{0, 0};
      GetTextExtentPoint32A(dc.get(), text.accelerator.c_str(), static_cast<int>(text.accelerator.size()), &size);
      acceleratorWidth = std::max<int>(acceleratorWidth, size.cx);
    }
  }
  const int width = kCheckRoom + labelWidth + (acceleratorWidth > 0 ? kAcceleratorGap + acceleratorWidth : 0) +
                    kCheckRoom;
  int y = kDropDownFrame;
  for (const MenuItem& item : *items) {
    const int height = (item.flags & MF_SEPARATOR) != 0 ? kSeparatorHeight : itemHeight;
    layout.items.push_back(RECT{kDropDownFrame, y, kDropDownFrame + width, y + height});
    y += height;
  }
  layout.size = SIZE{width + 2 * kDropDownFrame, y + kDropDownFrame};
  return layout;
}

// Matches on the view's bar flag, so a drop-down child, whose flag is false, is never taken for
// the bar.
HWND MenuBarOf(HWND window) {
  for (HWND child : DialogChildren(window)) {
    if (const auto view = MenuViewOf(child); view && view->bar) return child;
  }
  return nullptr;
}

// Without a menu the bar is destroyed. With one, the bar is made once, at the window's client
// width and SM_CYMENU high. Every call then rebinds the bar to the current menu and repaints it.
void UpdateMenuBar(HWND window) {
  const HMENU menu = GetMenu(window);
  HWND bar = MenuBarOf(window);
  if (menu == nullptr) {
    if (bar != nullptr) DestroyWindow(bar);
    return;
  }
  if (bar == nullptr) {
    EnsureMenuClasses();
    RECT client{};
    GetClientRect(window, &client);
    bar = CreateWindowExA(0, kBarClass, "", WS_CHILD, 0, 0, client.right, GetSystemMetrics(SM_CYMENU), window,
                          nullptr, nullptr, nullptr);
    if (bar == nullptr) return;
    ShowWindow(bar, SW_SHOW);
  }
  // Each call resets the highlight to -1, so a highlighted item is dropped.
  SetMenuView(bar, MenuView{menu, -1, true});
  InvalidateRect(bar, nullptr, FALSE);
}

// Clamps the drop-down to stay inside the client area. In a client 400 wide, a drop-down 166 wide
// asked for at x=300 goes to min(300, 234) = 234. When the drop-down is wider or taller than the
// client, the clamp gives 0, and it runs past the right or bottom edge.
HWND OpenDropDown(HWND topLevel, HMENU menu, POINT at) {
  EnsureMenuClasses();
  const MenuLayout layout = LayOutDropDown(menu);
  if (layout.items.empty()) return nullptr;
  RECT client{};
  GetClientRect(topLevel, &client);
  const int x = std::max(0, std::min<int>(at.x, client.right - layout.size.cx));
  const int y = std::max(0, std::min<int>(at.y, client.bottom - layout.size.cy));
  HWND dropDown = CreateWindowExA(0, kDropDownClass, "", WS_CHILD, x, y, layout.size.cx, layout.size.cy, topLevel,
                                  nullptr, nullptr, nullptr);
  if (dropDown == nullptr) return nullptr;
  // Nothing is highlighted until a highlight is set.
  SetMenuView(dropDown, MenuView{menu, -1, false});
  // Over everything else in the window.
  RaiseChild(dropDown);
  ShowWindow(dropDown, SW_SHOW);
  return dropDown;
}

void CloseDropDown(HWND dropDown) {
  if (dropDown != nullptr) DestroyWindow(dropDown);
}

// Lays the menu out again: for a bar at its current client width, matching what PaintBar drew.
// Rects are half-open, so with [0,56) and [56,132), x=56 hits item 1. Flags are not read, so a
// separator's index is returned too.
int ItemAt(HWND menuWindow, POINT point) {
  const auto view = MenuViewOf(menuWindow);
  if (!view) return -1;
  RECT client{};
  GetClientRect(menuWindow, &client);
  const MenuLayout layout = view->bar ? LayOutBar(view->menu, client.right) : LayOutDropDown(view->menu);
  for (std::size_t i = 0; i < layout.items.size(); ++i) {
    const RECT& rect = layout.items[i];
    if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The same highlight returns early with no repaint. Otherwise the new value is stored with
// SetMenuView and the whole window is invalidated without an erase. -1 clears the highlight.
void SetHighlight(HWND menuWindow, int item) {
  auto view = MenuViewOf(menuWindow);
  if (!view || view->highlight == item) return;
  view->highlight = item;
  SetMenuView(menuWindow, *view);
  InvalidateRect(menuWindow, nullptr, FALSE);
}

}  // namespace platform::user
