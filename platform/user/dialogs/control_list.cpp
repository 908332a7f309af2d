// List boxes: a column of text lines, one of them selected. Up, Down,
// Home, End, Page Up and Page Down move the selection, a typed letter goes
// to the next line that starts with it, a click selects the line under the
// pointer and a double click tells the parent LBN_DBLCLK. The list scrolls
// so that the selection stays in view.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "user/dialogs/controls.h"
#include "user/painting/ui_drawing.h"

namespace platform::user {
namespace {

// The gap in pixels between the frame and the lines, on every side.
constexpr int kInset = 2;

// Items are kept in display order; selected is -1 when no line is selected, and top is the index
// of the first line drawn.
struct ListState {
  std::vector<std::string> items;
  int selected = -1;
  int top = 0;
};

// The list's lines live in a record its GWL_USERDATA points to, made at
// WM_NCCREATE and freed at WM_NCDESTROY.
ListState* StateOf(HWND list) { return reinterpret_cast<ListState*>(GetWindowLongPtrA(list, GWL_USERDATA)); }

// Taken from the UI font's metrics, at least 1, and 16 when no DC is had; the scope closes before
// ReleaseDC so the DC is handed back as it was.
int LineHeight(HWND list) {
  HDC dc = GetDC(list);
  int height = 16;
  if (dc != nullptr) {
    {
      ui::UiTextScope scope(dc);
      TEXTMETRICA metrics{};
      if (GetTextMetricsA(dc, &metrics)) height = std::max<int>(metrics.tmHeight, 1);
    }
    ReleaseDC(list, dc);
  }
  return height;
}

int VisibleLines(HWND list) {
  RECT client{};
  GetClientRect(list, &client);
  return std::max(1, static_cast<int>(client.bottom - 2 * kInset) / LineHeight(list));
}

void KeepInView(HWND list, ListState& state) {
  const int lines = VisibleLines(list);
  if (state.selected >= 0) {
    // Scrolls up to the selection, or down so that it becomes the last visible line: with top 0, 6
    // lines and selection 8, top becomes 3.
    if (state.selected < state.top) state.top = state.selected;
    if (state.selected >= state.top + lines) state.top = state.selected - lines + 1;
  }
  // Top stays between 0 and the start of the last full page: with 4 items and 6 lines it is 0.
  state.top = std::max(0, std::min(state.top, static_cast<int>(state.items.size()) - lines));
}

// Moves the selection; the parent hears of it when the player moved it.
void Select(HWND list, int index, bool byPlayer) {
  ListState* state = StateOf(list);
  if (state == nullptr) return;
  const int count = static_cast<int>(state->items.size());
  // The index is clamped to the list: in 5 items 10 becomes 4 and -3 becomes 0; with no items the
  // selection goes to -1.
  index = count == 0 ? -1 : std::max(0, std::min(index, count - 1));
  const bool changed = index != state->selected;
  state->selected = index;
  KeepInView(list, *state);
  InvalidateRect(list, nullptr, FALSE);
  // Only a change made by the player in a list styled LBS_NOTIFY is reported; LB_SETCURSEL never
  // reports one.
  if (changed && byPlayer && (GetWindowLongPtrA(list, GWL_STYLE) & LBS_NOTIFY) != 0) NotifyParent(list, LBN_SELCHANGE);
}

void Paint(HWND list) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(list, &paint);
  if (dc == nullptr) return;
  RECT rect{};
  GetClientRect(list, &rect);
  ui::Fill(dc, rect, IsWindowEnabled(list) ? COLOR_WINDOW : COLOR_BTNFACE);
  ui::SunkenFrame(dc, rect);
  const ListState* state = StateOf(list);
  if (state != nullptr) {
    ui::UiTextScope scope(dc);
    const int height = LineHeight(list);
    const int lines = VisibleLines(list);
    // At most one page is drawn from top, stopping after the last item; the rows below keep the
    // background fill.
    for (int line = 0; line < lines; ++line) {
      const int index = state->top + line;
      if (index >= static_cast<int>(state->items.size())) break;
      const RECT row{kInset, kInset + line * height, rect.right - kInset, kInset + (line + 1) * height};
      const bool selected = index == state->selected;
      if (selected) ui::Fill(dc, row, COLOR_HIGHLIGHT);
      SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      const std::string& text = state->items[static_cast<std::size_t>(index)];
      TextOutA(dc, row.left + 2, row.top, text.c_str(), static_cast<int>(text.size()));
      // The focus rectangle marks the selected line only while the list has the focus.
      if (selected && GetFocus() == list) ui::FocusRect(dc, row);
    }
  }
  EndPaint(list, &paint);
}

int IndexAt(HWND list, LPARAM lParam) {
  const ListState* state = StateOf(list);
  if (state == nullptr) return -1;
  const int y = static_cast<short>(HIWORD(static_cast<DWORD>(lParam)));
  const int index = state->top + (y - kInset) / LineHeight(list);
  return y >= kInset && index < static_cast<int>(state->items.size()) ? index : -1;
}

void KeyDown(HWND list, WPARAM key) {
  const ListState* state = StateOf(list);
  if (state == nullptr || state->items.empty()) return;
  const int page = VisibleLines(list);
  const int at = state->selected;
  switch (key) {
    case VK_UP:
      Select(list, at < 0 ? 0 : at - 1, true);
      break;
    case VK_DOWN:
      Select(list, at + 1, true);
      break;
    case VK_HOME:
      Select(list, 0, true);
      break;
    case VK_END:
      Select(list, static_cast<int>(state->items.size()) - 1, true);
      break;
    case VK_PRIOR:
      // Paging moves one line less than a page: with 6 visible lines it goes from 10 to 5. A list
      // that shows only one line does not move on Page Up or Page Down.
      Select(list, at - page + 1, true);
      break;
    case VK_NEXT:
      Select(list, at + page - 1, true);
      break;
    default:
      break;
  }
}

// The next line after the selection (round to the top) that starts with
// the letter, without regard to case.
void Letter(HWND list, char letter) {
  const ListState* state = StateOf(list);
  if (state == nullptr || state->items.empty()) return;
  const int count = static_cast<int>(state->items.size());
  // Converted through unsigned char so that characters above 0x7F are valid input to tolower.
  const int wanted = std::tolower(static_cast<unsigned char>(letter));
  for (int step = 1; step <= count; ++step) {
    const int index = (state->selected + step + count) % count;
    const std::string& text = state->items[static_cast<std::size_t>(index)];
    if (!text.empty() && std::tolower(static_cast<unsigned char>(text[0])) == wanted) {
      Select(list, index, true);
      return;
    }
  }
}

LRESULT Add(HWND list, const char* text) {
  ListState* state = StateOf(list);
  if (state == nullptr || text == nullptr) return LB_ERR;
  std::string item(text);
  auto at = state->items.end();
  if ((GetWindowLongPtrA(list, GWL_STYLE) & LBS_SORT) != 0) {
    // A sorted list inserts a new line after every line equal to it without regard to case, so
    // equal lines keep the order they were added in; otherwise it goes at the end.
    at = std::upper_bound(state->items.begin(), state->items.end(), item, [](const std::string& a, const std::string& b) {
      return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
  }
  const auto index = at - state->items.begin();
  state->items.insert(at, std::move(item));
  // A line added at or before the selection pushes it down one, so it still names the same line.
  if (state->selected >= index) ++state->selected;
  InvalidateRect(list, nullptr, FALSE);
  // The position the line went in, which differs from the count in a sorted list.
  return index;
}

}  // namespace

LRESULT ListBoxProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  ListState* state = StateOf(list);
  // With no record the count is 0, so every index check below fails before the record is used.
  const auto count = static_cast<LRESULT>(state != nullptr ? state->items.size() : 0);
  const auto index = static_cast<LRESULT>(wParam);
  switch (message) {
    case WM_NCCREATE:
      // The record exists before the default creation handling runs and lasts until WM_NCDESTROY.
      SetWindowLongPtrA(list, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new ListState));
      return DefWindowProcA(list, message, wParam, lParam);
    case WM_NCDESTROY:
      // GWL_USERDATA is cleared before the delete, so StateOf gives null from then on, not the
      // freed record.
      SetWindowLongPtrA(list, GWL_USERDATA, 0);
      delete state;
      return DefWindowProcA(list, message, wParam, lParam);
    case WM_PAINT:
      Paint(list);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      if (GetFocus() != list) SetFocus(list);
      if (const int at = IndexAt(list, lParam); at >= 0) Select(list, at, true);
      return 0;
    case WM_LBUTTONDBLCLK:
      // A double click is reported only over a line and only in a list styled LBS_NOTIFY.
      if (IndexAt(list, lParam) >= 0 && (GetWindowLongPtrA(list, GWL_STYLE) & LBS_NOTIFY) != 0)
        NotifyParent(list, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN:
      KeyDown(list, wParam);
      return 0;
    case WM_CHAR:
      // Only characters 0x21 to 0x7F look up a line; space and control characters are ignored.
      if (wParam > 0x20 && wParam < 0x80) Letter(list, static_cast<char>(wParam));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(list, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
      return Add(list, reinterpret_cast<const char*>(lParam));
    case LB_RESETCONTENT:
      // Clears the lines and puts the selection back to -1 and top to 0.
      if (state != nullptr) *state = ListState{};
      InvalidateRect(list, nullptr, FALSE);
      return 0;
    case LB_SETCURSEL:
      // Returns the index it was given; the parent is not told of the change.
      if (state == nullptr || index < -1 || index >= count) return LB_ERR;
      Select(list, static_cast<int>(index), false);
      return index;
    case LB_GETCURSEL:
      // LB_ERR also stands for no selection.
      return state != nullptr && state->selected >= 0 ? state->selected : LB_ERR;
    case LB_GETCOUNT:
      return count;
    case LB_GETTOPINDEX:
      return state != nullptr ? state->top : 0;
    case LB_GETTEXTLEN:
      if (index < 0 || index >= count) return LB_ERR;
      return static_cast<LRESULT>(state->items[static_cast<std::size_t>(index)].size());
    case LB_GETTEXT: {
      // The caller's buffer holds the text and its terminator, as the
      // length it asked for says.
      if (index < 0 || index >= count || lParam == 0) return LB_ERR;
      const std::string& text = state->items[static_cast<std::size_t>(index)];
      std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    case LB_FINDSTRING: {
      // The first line after wParam (round to the top) starting with the
      // text, without regard to case.
      const char* prefix = reinterpret_cast<const char*>(lParam);
      if (state == nullptr || prefix == nullptr || count == 0) return LB_ERR;
      const std::size_t length = std::strlen(prefix);
      for (LRESULT step = 1; step <= count; ++step) {
        // A negative wParam starts the search at the top; with 4 items and wParam 2 it tries 3, 0,
        // 1, then 2. Only the prefix's length is compared, so an empty prefix matches the first
        // line tried.
        const LRESULT at = ((index < 0 ? -1 : index) + step + count) % count;
        if (strncasecmp(state->items[static_cast<std::size_t>(at)].c_str(), prefix, length) == 0) return at;
      }
      return LB_ERR;
    }
    default:
      // Every other message gets the default window handling.
      return DefWindowProcA(list, message, wParam, lParam);
  }
}

}  // namespace platform::user
