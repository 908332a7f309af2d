// Single-line edit fields: typed characters go in at the caret,
// Backspace and Delete take them out, Left, Right, Home and End move the
// caret; every change tells the parent EN_CHANGE. The whole text may be
// selected (as the dialog selects a field it moves to), and stays so while
// the field is without the focus: typing then replaces it, Backspace and
// Delete clear it.
#include <algorithm>

#include "user/dialogs/controls.h"
#include "user/painting/ui_drawing.h"

namespace platform::user {
namespace {

// GWL_USERDATA: the caret in the low 16 bits, the length limit above
// (0: the default limit), and whether the whole text is selected.
constexpr std::size_t kDefaultLimit = 30000;
constexpr LONG_PTR kAllSelected = static_cast<LONG_PTR>(1) << 32;

LONG_PTR Data(HWND edit) { return GetWindowLongPtrA(edit, GWL_USERDATA); }
std::size_t Caret(HWND edit) { return static_cast<std::size_t>(Data(edit) & 0xFFFF); }
bool AllSelected(HWND edit) { return (Data(edit) & kAllSelected) != 0; }
std::size_t Limit(HWND edit) {
  const auto limit = static_cast<std::size_t>((Data(edit) >> 16) & 0xFFFF);
  return limit == 0 ? kDefaultLimit : limit;
}
void Store(HWND edit, std::size_t caret, std::size_t limit, bool allSelected) {
  const std::size_t storedLimit = limit >= kDefaultLimit || limit > 0xFFFF ? 0 : limit;
  SetWindowLongPtrA(edit, GWL_USERDATA,
                    static_cast<LONG_PTR>((storedLimit << 16) | std::min<std::size_t>(caret, 0xFFFF)) |
                        (allSelected ? kAllSelected : 0));
  InvalidateRect(edit, nullptr, FALSE);
}
void SetCaretAndLimit(HWND edit, std::size_t caret, std::size_t limit) { Store(edit, caret, limit, AllSelected(edit)); }
// Moving the caret ends the selection.
void MoveCaret(HWND edit, std::size_t caret) {
  const std::size_t limit = Limit(edit);
  Store(edit, std::min(caret, ControlText(edit).size()), limit == kDefaultLimit ? 0 : limit, false);
}
void SelectAll(HWND edit) {
  const std::size_t limit = Limit(edit);
  const std::size_t length = ControlText(edit).size();
  Store(edit, length, limit == kDefaultLimit ? 0 : limit, length > 0);
}

void Replace(HWND edit, const std::string& text, std::size_t caret) {
  SetWindowTextA(edit, text.c_str());
  MoveCaret(edit, caret);
  NotifyParent(edit, EN_CHANGE);
}

void Paint(HWND edit) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(edit, &paint);
  if (dc == nullptr) return;
  RECT rect{};
  GetClientRect(edit, &rect);
  ui::Fill(dc, rect, IsWindowEnabled(edit) ? COLOR_WINDOW : COLOR_BTNFACE);
  ui::SunkenFrame(dc, rect);
  ui::UiTextScope scope(dc);
  const std::string text = ControlText(edit);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const int y = (rect.bottom - metrics.tmHeight) / 2;
  SetTextColor(dc, GetSysColor(IsWindowEnabled(edit) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  // Scrolled so that the caret stays in view.
  const std::size_t caret = std::min(Caret(edit), text.size());
  SIZE before{0, 0};
  if (caret > 0) GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(caret), &before);
  const int room = rect.right - 6;
  const int scroll = std::max(0, static_cast<int>(before.cx) - room);
  const bool selected = AllSelected(edit) && GetFocus() == edit && !text.empty();
  if (selected) {
    SIZE all{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &all);
    ui::Fill(dc, RECT{3 - scroll, y, 3 - scroll + all.cx, y + metrics.tmHeight}, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  if (!text.empty()) TextOutA(dc, 3 - scroll, y, text.c_str(), static_cast<int>(text.size()));
  if (GetFocus() == edit && !selected) {
    const RECT caretRect{3 + before.cx - scroll, y, 4 + before.cx - scroll, y + metrics.tmHeight};
    ui::Fill(dc, caretRect, COLOR_WINDOWTEXT);
  }
  EndPaint(edit, &paint);
}

void KeyDown(HWND edit, WPARAM key) {
  std::string text = ControlText(edit);
  const std::size_t caret = std::min(Caret(edit), text.size());
  switch (key) {
    case VK_LEFT:
      MoveCaret(edit, caret > 0 ? caret - 1 : 0);
      break;
    case VK_RIGHT:
      MoveCaret(edit, caret + 1);
      break;
    case VK_HOME:
      MoveCaret(edit, 0);
      break;
    case VK_END:
      MoveCaret(edit, text.size());
      break;
    case VK_DELETE:
      if (AllSelected(edit)) Replace(edit, "", 0);
      else if (caret < text.size()) Replace(edit, text.erase(caret, 1), caret);
      break;
    default:
      break;
  }
}

void Character(HWND edit, char character) {
  if (AllSelected(edit) && (character == '\b' || static_cast<unsigned char>(character) >= 0x20)) {
    // The selection goes: Backspace only clears it, a character takes its place.
    Replace(edit, "", 0);
    if (character == '\b') return;
  }
  std::string text = ControlText(edit);
  const std::size_t caret = std::min(Caret(edit), text.size());
  if (character == '\b') {
    if (caret > 0) Replace(edit, text.erase(caret - 1, 1), caret - 1);
    return;
  }
  if (static_cast<unsigned char>(character) < 0x20 || text.size() >= Limit(edit)) return;
  Replace(edit, text.insert(caret, 1, character), caret + 1);
}

}  // namespace

LRESULT EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(edit);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      // A click puts the caret at the end of the text.
      if (GetFocus() != edit) SetFocus(edit);
      MoveCaret(edit, ControlText(edit).size());
      return 0;
    case WM_KEYDOWN:
      KeyDown(edit, wParam);
      return 0;
    case WM_CHAR:
      Character(edit, static_cast<char>(wParam));
      return 0;
    case WM_SETFOCUS:
      // The field shows again the selection or the caret it had: one that
      // gets the focus back (its window coming back from behind another)
      // takes what is typed as it would have before.
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(edit, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcA(edit, message, wParam, lParam);
      MoveCaret(edit, Caret(edit));
      return result;
    }
    case EM_GETSEL: {
      const auto caret = static_cast<DWORD>(Caret(edit));
      const DWORD start = AllSelected(edit) ? 0 : caret;
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = caret;
      return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(caret));
    }
    case EM_SETSEL:
      // The whole text, or none with the caret at the end of the range.
      if (wParam == 0 && (lParam < 0 || static_cast<std::size_t>(lParam) >= ControlText(edit).size())) SelectAll(edit);
      else MoveCaret(edit, lParam < 0 ? ControlText(edit).size() : static_cast<std::size_t>(lParam));
      return 0;
    case EM_LIMITTEXT:
      SetCaretAndLimit(edit, Caret(edit), static_cast<std::size_t>(wParam));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    default:
      return DefWindowProcA(edit, message, wParam, lParam);
  }
}

}  // namespace platform::user
